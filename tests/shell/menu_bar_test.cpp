/*
 * Checks the menu bar on a drawn main screen. MenuBar blocks: it takes the point of the opening
 * click, tracks the pointer over titles and lists, and returns after a command or a close, so the
 * script is queued before the call and looks at open lists through callbacks. Comparing the screen
 * before and after shows that a menu restored what it covered. Several switch items are tested
 * through MenuCommand alone, which runs an item by menu and item number without any tracking.
 */
#include "shell/menu_commands.h"
#include "shell/menu_tracker.h"

#include "view/main_frame.h"
#include "support/shell_fixture.h"

namespace tavo {
namespace {

struct MenuTest : ShellFixture {
  int32_t ih = 0;
  void SetUp() override {
    // The base has to run first: it provides app, whose screen then has to be drawn before pixels
    // can be compared.
    ShellFixture::SetUp();
    ShowMainScreen(*app);
    ih = ItemHeight(*app);
  }
  // y in the middle of item k.
  int32_t itemY(int k) { return app->geometry.AreaTop + (k - 1) * ih + ih / 2; }
  // The outline of an open list box is teal (draw colour 3) at its left edge.
  bool listOpen(int menu) { return GetPixel(app->dev, 120 * menu - 119, itemY(1)) == 0x008080u; }
};

TEST_F(MenuTest, StartUpTextsAndCounts) {
  EXPECT_EQ(MenuItemCount(*app, 1), 8);
  EXPECT_EQ(MenuItemCount(*app, 2), 2);
  EXPECT_EQ(MenuItemCount(*app, 3), 10);
  EXPECT_EQ(MenuItemCount(*app, 4), 4);
  EXPECT_EQ(MenuItemText(*app, 1, 3), std::string(12, ' '));
  EXPECT_EQ(MenuItemText(*app, 3, 5), "L\xE4nge Zeitachse");
  EXPECT_EQ(MenuItemText(*app, 4, 4), "Hz (--> rad/s) ");
  EXPECT_EQ(MenuItemText(*app, 5, 1), "");
}

TEST_F(MenuTest, BarIsInReverseVideo) {
  EXPECT_EQ(GetPixel(*&app->dev, 600, 12), 0x000000u);  // inverted background
  EXPECT_EQ(GetPixel(app->dev, 10, 10), 0x000000u);
  EXPECT_EQ(GetPixel(app->dev, 1, 5), 0xFFFFFFu);  // the quit box's outline, inverted
  EXPECT_EQ(GetPixel(app->dev, 2, 5), 0x000000u);
}

TEST_F(MenuTest, MovingSidewaysSwitchesMenusAndAClickBelowClosesWithoutCommand) {
  bool dateiOpen = false, ausgabeOpen = false, dateiClosed = false;
  QImage before = screen();
  // The list box is drawn within a few dozen event rounds; the tracker then polls.
  host.idle(60).call([&] { dateiOpen = listOpen(1); });
  // Lists start every 120 pixels, at x 1, 121, 241 and 361, so x 300 belongs to menu 3.
  host.move(300, itemY(3)).idle(60).call([&] {
    ausgabeOpen = listOpen(3);
    dateiClosed = !listOpen(1);
  });
  // Menu 3 has ten items, so three item heights below the tenth is outside the list.
  host.click(300, itemY(10) + 3 * ih);
  MenuBar(*app, 30, 10);
  EXPECT_TRUE(dateiOpen);
  EXPECT_TRUE(ausgabeOpen);
  EXPECT_TRUE(dateiClosed);
  EXPECT_EQ(screen(), before);  // nothing ran, the menu left no trace
  EXPECT_FALSE(app->shell.PointerKeysRestricted);
  EXPECT_FALSE(app->dev.st.region.present);
}

// Escape, and the window's close box, close an open menu without a command.
TEST_F(MenuTest, EscapeOrTheCloseBoxClosesTheMenuWithoutCommand) {
  struct Case {
    const char* name;
    bool closeBox;
  } const cases[] = {{"Escape", false}, {"close box", true}};
  for (const Case& c : cases) {
    QImage before = screen();
    bool opened = false;
    host.idle(60).call([&] { opened = listOpen(1); });
    if (c.closeBox) host.closeBox();
    else host.typeChar(27);
    MenuBar(*app, 30, 10);  // returns: a menu that ignored them would wait for a click forever
    EXPECT_TRUE(opened) << c.name;
    EXPECT_EQ(screen(), before) << c.name;
    EXPECT_FALSE(app->shell.PointerKeysRestricted) << c.name;
    EXPECT_FALSE(app->dev.st.region.present) << c.name;
    // Cleared by hand, since no main loop runs here that would take the request.
    app->dev.input.closeRequested = false;
  }
}

TEST_F(MenuTest, EditierenShowsOnlyItsTwoItems) {
  int32_t listBottom = 0;
  host.move(150, 10).idle(60).call([&] {
    // Column 121 is the left edge of the list box of menu 2, so the last teal pixel in it marks
    // the box's bottom.
    for (int32_t y = app->geometry.AreaTop; y < 400; ++y)
      if (GetPixel(app->dev, 121, y) == 0x008080u) listBottom = y;
  });
  host.click(150, 600);
  MenuBar(*app, 150, 10);
  EXPECT_GT(listBottom, app->geometry.AreaTop + 2 * ih);
  EXPECT_LT(listBottom, app->geometry.AreaTop + 3 * ih);
}

TEST_F(MenuTest, BlankDateiItemDoesNothing) {
  QImage before = screen();
  host.idle(3).move(40, itemY(3)).idle(3).click(40, itemY(3));
  MenuBar(*app, 30, 10);
  EXPECT_EQ(screen(), before);
  EXPECT_EQ(app->shell.QuitCode, 0);
}

// The quit question says first when the diagram has changed since its last save.
TEST_F(MenuTest, QuitQuestionWarnsOfAnUnsavedDiagram) {
  // The unchanged case must come first, because the element set for the second one stays in the
  // diagram.
  const struct {
    bool changed;
    bool warned;
  } cases[] = {{false, false}, {true, true}};
  const int32_t c = MaxX(app->dev) / 2;
  for (const auto& k : cases) {
    if (k.changed) Element(app->diagram, 2, 3).kind = KindPT1;
    bool lineAboveTheQuestion = false, question = false;
    // QuitCommand blocks until it is answered, so the box is examined by a callback while it is
    // up; the right click below then declines.
    host.idle(100).call([&] {
      // White text on the inverted box: the first line above the question's row.
      for (int32_t x = c - 118; x < c + 118; ++x) {
        for (int32_t y = 56; y <= 68; ++y) lineAboveTheQuestion |= GetPixel(app->dev, x, y) == 0xFFFFFFu;
        for (int32_t y = 75; y <= 85; ++y) question |= GetPixel(app->dev, x, y) == 0xFFFFFFu;
      }
    });
    host.rightClick(600, 600);
    QuitCommand(*app);
    EXPECT_EQ(app->shell.QuitCode, 1) << k.changed;
    EXPECT_TRUE(question) << k.changed;
    EXPECT_EQ(lineAboveTheQuestion, k.warned) << k.changed;
  }
}

TEST_F(MenuTest, NetzToggleRewritesItsTextAndRedrawsTheView) {
  // Counts the black pixels along the top edge of a cell, where a grid line runs when the grid is
  // on.
  auto gridPixels = [&] {
    const PixelRect r = CellRect(app->geometry, app->view, 2, 2);
    int n = 0;
    for (int x = r.left; x < r.right; ++x) n += GetPixel(app->dev, x, r.top) == 0;
    return n;
  };
  ASSERT_GT(gridPixels(), 10);
  // The text names what the next click will do: An while the grid is off, Aus while it is on.
  const char* texts[] = {"Netz      An", "Netz     Aus"};
  for (int i = 0; i < 2; ++i) {
    host.idle(3).move(400, itemY(2)).idle(3).click(400, itemY(2));
    MenuBar(*app, 400, 10);
    EXPECT_EQ(MenuItemText(*app, 4, 2), texts[i]);
    EXPECT_EQ(app->options.ShowGrid, i == 0 ? 0 : 1);
    if (i == 0) {
      EXPECT_EQ(gridPixels(), 0);
    }
    else EXPECT_GT(gridPixels(), 10);
  }
}

TEST_F(MenuTest, FrequencyUnitToggle) {
  MenuCommand(*app, 4, 4);
  EXPECT_EQ(app->options.FrequencyUnitFactor, 1.0f);
  EXPECT_EQ(MenuItemText(*app, 4, 4), "rad/s (--> Hz)");
  MenuCommand(*app, 4, 4);
  EXPECT_EQ(app->options.FrequencyUnitFactor, 6.2831855f);
  EXPECT_EQ(MenuItemText(*app, 4, 4), "Hz (--> rad/s)");  // without the start-up text's blank
  // The switch does not insist on 2 pi to go back: an unexpected factor such as 3 also goes to 1.
  app->options.FrequencyUnitFactor = 3.0f;
  MenuCommand(*app, 4, 4);
  EXPECT_EQ(app->options.FrequencyUnitFactor, 1.0f);
}

TEST_F(MenuTest, OtherSwitchesNameStateOrNextAction) {
  struct Case {
    int menu, item;
    const char* first;
    const char* second;
  } cases[] = {{3, 6, "standard off", "standard  on"}, {3, 8, "ACAD.SCR  on", "ACAD.SCR off"},
               {4, 1, "Schnell  Aus", "Schnell   An"}};
  for (const Case& c : cases) {
    MenuCommand(*app, c.menu, c.item);
    EXPECT_EQ(MenuItemText(*app, c.menu, c.item), c.first);
    MenuCommand(*app, c.menu, c.item);
    EXPECT_EQ(MenuItemText(*app, c.menu, c.item), c.second);
  }
  // The third switch brings back the state after the first, whose text was "ACAD.SCR  on": this
  // item names its state, unlike the grid item.
  MenuCommand(*app, 3, 8);
  EXPECT_TRUE(app->options.acadRecording);
  EXPECT_TRUE(app->options.acadCompanion);
}

TEST_F(MenuTest, CommandKeepsViewportTextAndLineSettings) {
  SetViewPort(app->dev, 10, 20, 300, 400, true);
  SetTextJustify(app->dev, 1, 2);
  SetTextStyle(app->dev, 2, 0, 14);
  SetLineStyle(app->dev, 3, 0, 3);
  // Runs menu 2 item 1, then menu 4 item 2; after both, the settings made above must still hold.
  for (int item : {1, 2}) MenuCommand(*app, item == 1 ? 2 : 4, item == 1 ? 1 : 2);
  Viewport vp = GetViewSettings(app->dev);
  EXPECT_EQ(vp.x1, 10);
  EXPECT_EQ(vp.y2, 400);
  EXPECT_TRUE(vp.clip);
  TextSettings t = GetTextSettings(app->dev);
  EXPECT_EQ(t.horizontal, 1);
  EXPECT_EQ(t.vertical, 2);
  EXPECT_EQ(t.size, 14);
  int style, pattern, thickness;
  GetLineSettings(app->dev, style, pattern, thickness);
  EXPECT_EQ(style, 3);
  EXPECT_EQ(thickness, 3);
}

TEST_F(MenuTest, ClickOnATitleWhileOpenRunsItemOneOfThatMenu) {
  // Options item 1 is the fast-redraw switch.
  host.idle(3).move(400, 10).idle(3).click(400, 10);
  // MenuBar opens menu 1 at x 30; the move to x 400 switches to menu 4, whose title the click then
  // hits.
  MenuBar(*app, 30, 10);
  EXPECT_EQ(app->options.FastRedraw, 1);
}

}  // namespace
}  // namespace tavo

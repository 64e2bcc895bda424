/*
 * Checks how extent, zoom factor and thumb position determine the visible part of the diagram.
 * Commands and drags change one of these, RedrawView derives thumb lengths and scroll offsets from
 * them, and the tests compare the results with numbers worked out for the 1024 x 768 screen.
 * ZoomInput and the drag functions read their own events until they are done, so those tests queue
 * the whole script before the call. Anything to be seen halfway, such as a message, is captured by
 * a callback inside the script.
 */
#include "editor/view_controls.h"
#include "view/diagram_view.h"

#include "device/input_state.h"
#include "diagram/diagram_model.h"
#include "support/shell_fixture.h"

namespace tavo {
namespace {

// On 1024 x 768: area x 103..997 (894 wide), y 21..737 (716 high); pitch 195 x 148.
struct ViewTest : ShellFixture {
  ViewState& v() { return app->view; }
  ShellState& s() { return app->shell; }
  void place(int col, int row) { Element(app->diagram, col, row).kind = KindP; }
};

TEST_F(ViewTest, StartUpThumbsEndJustBeforeTheAreaEdge) {
  RedrawView(*app, 0);
  // The thumb starts at 103 + 2 = 105, and 105 + 891 = 996 is one pixel short of AreaRight.
  EXPECT_EQ(s().ThumbLengthX, 894 - 3);
  EXPECT_EQ(s().ThumbLengthY, 716 - 3);
  EXPECT_EQ(v().ScrollX, 2);  // derived from the thumb at AreaLeft + 2
  EXPECT_EQ(v().ScrollY, 2);
  ZoomFit(*app);
  EXPECT_EQ(v().ZoomFactor, 1.0);
}

TEST_F(ViewTest, ThumbsAndOffsetsFollowExtentZoomAndThumbPosition) {
  place(20, 15);
  FitToBlocks(*app);
  // The extent grows from the area's size in whole pitches until the block fits: column 20 ends at
  // 20 * 195 = 3900, 15 pitches give 3819 and 16 give 4014.
  EXPECT_EQ(v().ExtentWidth, 894 + 16 * 195);
  EXPECT_EQ(v().ExtentHeight, 716 + 11 * 148);
  EXPECT_EQ(s().ThumbLengthX, 198);  // nearest(894 * 894 / 4014) - 1
  EXPECT_EQ(s().ThumbLengthY, 218);  // nearest(716 * 716 / 2344) - 1
  // The thumb's 2 pixels of offset now stand for more of the diagram: 2 / 894 * 4014 = 8.98,
  // rounded to 9.
  EXPECT_EQ(v().ScrollX, 9);
  v().ThumbX = 103 + 300;
  RedrawView(*app, 0);
  EXPECT_EQ(v().ScrollX, 1347);  // nearest(300 / 894 * 4014)
  ZoomFit(*app);
  // The larger ratio decides: the width needs 4014 / 894 = 4.49, the height only 2344 / 716 =
  // 3.27.
  EXPECT_DOUBLE_EQ(v().ZoomFactor, 4014.0 / 894.0);
  EXPECT_EQ(v().ThumbX, 105);
  EXPECT_EQ(s().ThumbLengthX, 891);  // capped by the area edge
  ZoomOne(*app);
  EXPECT_EQ(v().ZoomFactor, 1.0);
  EXPECT_EQ(s().ThumbLengthX, 198);
}

TEST_F(ViewTest, ExtentCommandsStopAtTheirLimits) {
  // More calls than the limit allows, so the surplus ones must change nothing.
  for (int i = 0; i < 30; ++i) ExtentColumnMore(*app);
  EXPECT_EQ(v().ExtentWidth, 894 + 16 * 195);  // first value at or above 20 pitches
  for (int i = 0; i < 30; ++i) ExtentRowMore(*app);
  EXPECT_EQ(v().ExtentHeight, 716 + 11 * 148);
  place(9, 2);
  for (int i = 0; i < 30; ++i) ExtentColumnLess(*app);
  // Counting down from 4014 by 195, only 1869 lies in this range. The next value, 1674, is less
  // than 9 * 195 = 1755 and would cut into column 9, where the block stands.
  EXPECT_LE(v().ExtentWidth, 10 * 195);
  EXPECT_GT(v().ExtentWidth, 9 * 195);
  for (int i = 0; i < 30; ++i) ExtentRowLess(*app);
  EXPECT_LE(v().ExtentHeight, 5 * 148);  // row 2 is below the floor of 4
  EXPECT_GT(v().ExtentHeight, 4 * 148);
}

TEST_F(ViewTest, ColumnMoreAtTheLimitDoesNotRedraw) {
  // Exactly 20 pitches already counts as the limit.
  v().ExtentWidth = 20 * 195;
  RedrawView(*app, 0);
  QImage before = screen();
  s().ThumbLengthX = 5;  // a redraw would compute it again
  ExtentColumnMore(*app);
  EXPECT_EQ(s().ThumbLengthX, 5);
  EXPECT_EQ(screen(), before);
}

TEST_F(ViewTest, FastRedrawLeavesScrollBarsAndZoomTextAlone) {
  RedrawView(*app, 0);
  // With maxY() = 767 this is 767 - 127 = 640, so the zoom text is compared on rows 632 to 650.
  const int z = maxY() - (2 * maxY()) / 12;
  QImage before = screen();
  // Both values would change the picture in a full redraw; mode 2 must not show them outside the
  // area.
  v().ZoomFactor = 2.5;
  v().ThumbY = 300;
  RedrawView(*app, 2);
  QImage after = screen();
  for (int y = 21; y < maxY(); y += 3) EXPECT_EQ(after.pixel(1010, y), before.pixel(1010, y)) << y;
  for (int x = 1; x < 100; ++x)
    for (int y = z - 8; y <= z + 10; ++y) ASSERT_EQ(after.pixel(x, y), before.pixel(x, y));
}

TEST_F(ViewTest, GridIsDrawnOnlyWhenSwitchedOn) {
  // Counts black pixels along the top edge of cell (2, 2), which holds no block, so whatever is
  // found there belongs to the grid.
  auto greyDots = [&] {
    QImage img = screen();
    int n = 0;
    const PixelRect r = CellRect(app->geometry, app->view, 2, 2);
    for (int x = r.left; x < r.right; ++x) n += (img.pixel(x, r.top) & 0xFFFFFF) == 0;
    return n;
  };
  RedrawView(*app, 0);
  EXPECT_GT(greyDots(), 10);
  app->options.ShowGrid = 0;
  RedrawView(*app, 0);
  EXPECT_EQ(greyDots(), 0);
}

TEST_F(ViewTest, ZoomFactorText) {
  // The text is five characters long, so a larger factor has fewer decimals.
  EXPECT_EQ(ZoomFactorText(1.0), "1.000");
  EXPECT_EQ(ZoomFactorText(12.5), "12.50");
  EXPECT_EQ(ZoomFactorText(4.49), "4.490");
}

TEST_F(ViewTest, ZoomEntryIsCompletedToANumber) {
  struct Case {
    const char* entry;
    double value;
  } cases[] = {{"5     ", 5.0}, {"5.5   ", 5.5}, {"0.5   ", 0.5}, {"      ", 0.0}, {"2     ", 2.0},
               {" 3    ", 3.0}, {"1.000 ", 1.0}, {"2.25  ", 2.25}, {"-1    ", -1.0}, {"1e    ", 1.0},
               {"--    ", 0.0}, {"123456", 12345.0}};
  // Entries are six characters, padded with blanks. An unfinished number counts as far as it can
  // be read, nothing readable gives 0, and of six digits only the first five count.
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(ZoomEntryValue(c.entry), c.value) << '"' << c.entry << '"';
}

struct ZoomDialogTest : ViewTest {
  // Clears the entry, types text and Enter.
  void enter(const std::string& text) {
    host.idle(20);
    // The entry can hold six characters, so six Deletes empty it whatever factor it starts with.
    for (int i = 0; i < 6; ++i) host.key(HostKey::Delete);
    host.type(text).typeChar('\r');
  }
};

TEST_F(ZoomDialogTest, AcceptsFactorsFromOneToFiveAndRefusesTheRest) {
  struct Case {
    const char* typed;
    double factor;
  } cases[] = {{"5", 5.0}, {"2.5", 2.5}, {"5.5", 2.5}, {"0.5", 2.5}, {"", 2.5}, {"1", 1.0}};
  // The order matters: a refused entry keeps the factor accepted before it, so 2.5 stays through
  // "5.5", "0.5" and the empty entry until "1" replaces it.
  for (const Case& c : cases) {
    enter(c.typed);
    ZoomInput(*app);
    EXPECT_DOUBLE_EQ(v().ZoomFactor, c.factor) << '"' << c.typed << '"';
  }
  EXPECT_FALSE(app->dev.st.region.present);
}

// Esc, a click or the window's close request leave the entry at once: the old factor stays and no
// refusal is shown (that would take two seconds).
TEST_F(ZoomDialogTest, EscAClickOrTheCloseRequestLeaveTheOldFactor) {
  struct Case {
    const char* name;
    std::function<void(ScriptedHost&)> leave;
  } cases[] = {
      {"Esc", [](ScriptedHost& h) { h.typeChar(27); }},
      {"Esc after typing", [](ScriptedHost& h) { h.type("4").typeChar(27); }},
      {"left click", [](ScriptedHost& h) { h.click(600, 600); }},
      {"right click", [](ScriptedHost& h) { h.type("3").rightClick(600, 600); }},
      {"click on the quit box", [](ScriptedHost& h) { h.click(8, 8); }},
      {"close request", [](ScriptedHost& h) { h.closeBox(); }},
  };
  v().ZoomFactor = 2.5;
  RedrawView(*app, 0);
  const QImage before = screen();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    v().ZoomFactor = 2.5;
    // A close request from an earlier case must not end this one before its own events are read.
    app->dev.input.closeRequested = false;
    host.idle(20);
    c.leave(host);
    const uint32_t start = host.tickCount();
    ZoomInput(*app);
    EXPECT_DOUBLE_EQ(v().ZoomFactor, 2.5);
    // A refused entry would also leave 2.5, so only this flag and the elapsed time tell leaving
    // from refusal.
    EXPECT_TRUE(app->shell.InputCancelled);
    EXPECT_LT(host.tickCount() - start, 2000u);
    EXPECT_FALSE(app->dev.st.region.present);
    EXPECT_LE(host.pending(), 1u);  // at most the release of the last key
    EXPECT_TRUE(screen() == before) << "the view is drawn as it was";
  }
  app->dev.input.closeRequested = false;
}

TEST_F(ZoomDialogTest, TabInvertsTheScreenAndTheEntryGoesOn) {
  app->shell.screenInversionEnabled = true;
  RedrawView(*app, 0);
  const int32_t x = 5, y = maxY() - 5;  // a corner far from the box
  const uint32_t normal = screen().pixel(x, y) & 0xFFFFFF;
  // Starts as the normal colour, so the check fails if the callback never runs.
  uint32_t inverted = normal;
  host.idle(20);
  for (int i = 0; i < 6; ++i) host.key(HostKey::Delete);
  // The pause lets the entry handle Tab before the callback samples the screen, while ZoomInput is
  // still running.
  host.typeChar('\t').idle(50).call([&] { inverted = screen().pixel(x, y) & 0xFFFFFF; });
  host.type("3").typeChar('\r');
  ZoomInput(*app);
  EXPECT_EQ(inverted, ~normal & 0xFFFFFF);
  EXPECT_DOUBLE_EQ(v().ZoomFactor, 3.0);
  EXPECT_FALSE(app->shell.InputCancelled);
}

TEST_F(ZoomDialogTest, RefusalShowsItsMessageForTwoSeconds) {
  RedrawView(*app, 0);
  const int o = maxX() / 2 - 120 + 25;
  QImage during, after;
  enter("9");
  // Takes the picture about one second into the two that the message stays up.
  host.idle(1000).call([&] { during = screen(); });
  const uint32_t start = host.tickCount();
  ZoomInput(*app);
  after = screen();
  EXPECT_GE(host.tickCount() - start, 2000u);
  ASSERT_FALSE(during.isNull());
  int black = 0;
  for (int y = 110; y < 126; ++y)
    for (int x = o; x < o + 200; ++x) black += (during.pixel(x, y) & 0xFFFFFF) == 0;
  EXPECT_GT(black, 50);  // the message line
  // The box is gone again afterwards.
  EXPECT_EQ(after.pixel(o + 100, 118) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(ViewTest, DraggingTheVerticalThumbScrolls) {
  v().ExtentHeight = 716 * 2;
  RedrawView(*app, 0);
  const int32_t length = s().ThumbLengthY;
  EXPECT_EQ(length, 357);  // nearest(716 / 1432 * 716) - 1
  // The drag starts from the press that is already in app->mouse, as a poll would have left it.
  app->mouse = {1010, v().ThumbY + 10, ButtonLeft};
  host.move(1010, v().ThumbY + 10).leftDown().idle(5).move(1010, v().ThumbY + 110).idle(5).move(1010, 700).idle(5).leftUp();
  DragVerticalThumb(*app);
  // Following the pointer to 700 would put the thumb far below its range; it stops at 737 - 357 -
  // 1 = 379.
  EXPECT_EQ(v().ThumbY, 737 - length - 1);  // held at the end of its range
  // (379 - 21) / 716 * 1432 = 716, so the lowest position shows exactly the lower half of the
  // extent.
  EXPECT_EQ(v().ScrollY, NearestPixel((737.0 - length - 1 - 21) / 716 * 1432));
}

TEST_F(ViewTest, DraggingTheHorizontalThumbMovesItByThePointer) {
  v().ExtentWidth = 894 * 3;
  RedrawView(*app, 0);
  app->mouse = {200, 750, ButtonLeft};
  host.move(200, 750).leftDown().idle(5).move(260, 752).idle(5).leftUp();
  DragHorizontalThumb(*app);
  // Only the pointer's x movement counts, 260 - 200 = 60. The thumb then stands 62 pixels from
  // AreaLeft, which gives a scroll offset of 62 * 3 = 186.
  EXPECT_EQ(v().ThumbX, 105 + 60);
  EXPECT_EQ(v().ScrollX, NearestPixel(62.0 / 894 * 894 * 3));
}

}  // namespace
}  // namespace tavo

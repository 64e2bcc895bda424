/*
 * Drives PollInput with scripted mouse and key events and checks what it leaves in app->mouse and
 * which region code it returns. ClassifyPointer is tested on its own first, with pixels on either
 * side of region borders. The other tests queue events on the host, poll until the script is used
 * up or a button shows, and then read the result. Pointer position carries over between polls
 * within a test, so later expectations build on earlier steps.
 */
#include "ui/input_poll.h"

#include "diagram/diagram_model.h"
#include "support/shell_fixture.h"

namespace tavo {
namespace {

using InputPollTest = ShellFixture;

// Polls until the script is used up.
void PollAll(App& app, ScriptedHost& host) {
  while (!host.scriptDone()) PollInput(app);
}

// Polls until the program sees a button, as every interactive loop does.
uint8_t PollForButton(App& app) {
  uint8_t e;
  // Polls at least once, so a button left in app->mouse by an earlier call is not taken for a new
  // click.
  do {
    e = PollInput(app);
  } while (app.mouse.button == ButtonNone);
  return e;
}

TEST_F(InputPollTest, ClassifiesEveryRegion) {
  const DiagramGeometry& g = app->geometry;
  // The zoom borders below divide before they multiply, so they truncate: with w = 50, w / 3 * 2
  // is 32, not 33.
  const int32_t h = app->shell.PaletteRow, w = app->shell.PaletteHalf, my = maxY();
  PixelRect cell = CellRect(g, app->view, 1, 1);
  struct Case {
    int32_t x, y;
    uint8_t code;
  } cases[] = {
      {10, 10, EventQuitBox},
      {19, 20, EventQuitBox},
      {20, 10, EventMenuBar},
      {500, 0, EventMenuBar},
      {10, g.AreaTop + 5, EventPaletteButton},
      {10, g.AreaTop + 7 * h, EventPaletteButton},
      {10, g.AreaTop + 7 * h + 1, EventPageButton},
      {10, g.AreaTop + 8 * h, EventElsewhere},
      {w / 3 * 2 - 1, my - 2 * h + 1, EventZoomLeft},
      {w / 3 * 2, my - 2 * h + 1, EventZoomMiddle},
      {w / 3 * 4, my - 2 * h + 1, EventElsewhere},
      {w / 3 * 4 + 1, my - 2 * h + 1, EventZoomRight},
      {1, my, EventPadLeftLower},
      {1, my - h + 1, EventPadLeftUpper},
      {2 * w - 1, my, EventPadRightLower},
      {2 * w - 1, my - h, EventPadRightUpper},
      {w, my, EventPadMiddle},
      {(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2, EventAreaCell},
      {g.AreaLeft + 1, g.AreaTop + 1, EventAreaGap},
      {g.AreaRight + 5, 300, EventScrollBar},
      {app->view.ThumbX + 10, g.AreaBottom + 5, EventHorizontalThumb},
      {app->view.ThumbX, g.AreaBottom + 5, EventScrollBar},
  };
  for (const Case& c : cases) EXPECT_EQ(ClassifyPointer(*app, c.x, c.y), c.code) << c.x << "," << c.y;
}

TEST_F(InputPollTest, ClickInTheAreaIsReportedOnceAtTheRelease) {
  const DiagramGeometry& g = app->geometry;
  // Press and release lie at different points, so the position checks below show that the release
  // counts.
  host.move(400, 300).leftDown().idle(20).move(420, 310).leftUp();
  uint8_t e = PollForButton(*app);
  EXPECT_EQ(app->mouse.button, ButtonLeft);
  EXPECT_EQ(app->mouse.x, 420);
  EXPECT_EQ(app->mouse.y, 310);
  EXPECT_TRUE(e == EventAreaCell || e == EventAreaGap);
  EXPECT_TRUE(host.scriptDone());
  // One more poll must find no button, or a single click would act twice.
  host.idle(1);
  PollInput(*app);
  EXPECT_EQ(app->mouse.button, ButtonNone);
  (void)g;
}

TEST_F(InputPollTest, PressInTheScrollBarIsReportedWhileHeld) {
  // No release is queued: dragging needs the press while the button is still down.
  host.move(app->geometry.AreaRight + 5, 300).leftDown().idle(500);
  PollForButton(*app);
  EXPECT_EQ(app->mouse.button, ButtonLeft);
  EXPECT_TRUE(app->dev.input.mouse.leftHeld);
  EXPECT_GT(host.pending(), 0u);  // reported without waiting for a release
}

TEST_F(InputPollTest, ClickWhosePressAndReleaseBothPassUnseenStillCounts) {
  host.move(10, 10).leftDown().leftUp().move(500, 400);
  // Four calls for the four queued events, so the pointer already stands at (500, 400) when
  // PollInput first looks.
  for (int i = 0; i < 4; ++i) host.processEvents();  // the program was busy meanwhile
  host.idle(1);
  EXPECT_EQ(PollInput(*app), EventQuitBox) << "reported where it was released";
  EXPECT_EQ(app->mouse.button, ButtonLeft);
  host.idle(1);
  PollInput(*app);
  EXPECT_EQ(app->mouse.button, ButtonNone);
  EXPECT_EQ(app->mouse.x, 500);
}

TEST_F(InputPollTest, ArrowKeysMoveThePointerWithinTheScreen) {
  // Three presses have to cover the last 15 pixels without passing maxX().
  host.move(maxX() - 15, 100).key(HostKey::Right).key(HostKey::Right).key(HostKey::Right);
  PollAll(*app, host);
  EXPECT_EQ(app->mouse.x, maxX());
  // With Ctrl one press moves 25 pixels, from 100 to 75; a plain Down in the next test moves 5.
  host.keyDown(HostKey::Ctrl).key(HostKey::Up).keyUp(HostKey::Ctrl);
  PollAll(*app, host);
  EXPECT_EQ(app->mouse.y, 75);
  host.key(HostKey::Home);
  PollAll(*app, host);
  EXPECT_EQ(app->mouse.x, 0);
  EXPECT_EQ(app->mouse.y, 0);
  host.key(HostKey::Up).key(HostKey::Left);
  PollAll(*app, host);
  EXPECT_EQ(app->mouse.x, 0);
  EXPECT_EQ(app->mouse.y, 0);
  host.key(HostKey::PageDown);
  PollAll(*app, host);
  EXPECT_EQ(app->mouse.x, maxX());
  EXPECT_EQ(app->mouse.y, maxY());
  host.move(200, 200).idle(1);
  PollAll(*app, host);
  EXPECT_EQ(app->mouse.x, 200) << "the mouse takes over again when it moves";
}

TEST_F(InputPollTest, RestrictedPointerKeysAreOnlyTheFourArrows) {
  app->shell.PointerKeysRestricted = true;
  // Home would send the pointer to (0, 0); under the restriction x stays at 300.
  host.move(300, 300).key(HostKey::Home);
  PollAll(*app, host);
  EXPECT_EQ(app->mouse.x, 300);
  host.key(HostKey::Down);
  PollAll(*app, host);
  EXPECT_EQ(app->mouse.y, 305);
}

TEST_F(InputPollTest, SpaceIsALeftClickAndEnterARightClickAtThePointer) {
  host.move(500, 400).typeChar(' ');
  PollForButton(*app);
  EXPECT_EQ(app->mouse.button, ButtonLeft);
  EXPECT_EQ(app->mouse.x, 500);
  host.typeChar('\r');
  PollForButton(*app);
  EXPECT_EQ(app->mouse.button, ButtonRight);
  EXPECT_EQ(app->mouse.y, 400);
}

TEST_F(InputPollTest, TabInvertsTheWholeScreenAndTabAgainRestoresIt) {
  SetFillStyle(app->dev, 1, 4);
  FillBar(app->dev, 100, 100, 200, 150);
  // The bar gives the comparison a coloured patch besides the background; (150, 120) below lies
  // inside it.
  QImage before = screen();
  host.key(HostKey::Tab);
  PollAll(*app, host);
  EXPECT_EQ(screen(), before) << "Tab inverts only once the start-up enabled it";

  app->shell.screenInversionEnabled = true;
  host.key(HostKey::Tab);
  PollAll(*app, host);
  QImage inverted = screen();
  // The mask leaves out alpha, so white 0xFFFFFF has to become 0. The points include both extreme
  // corners, where an inversion that stops short would show.
  for (QPoint p : {QPoint(0, 0), QPoint(150, 120), QPoint(maxX(), maxY()), QPoint(maxX() / 4 * 4, 5)})
    EXPECT_EQ(inverted.pixel(p) & 0xFFFFFF, ~before.pixel(p) & 0xFFFFFF) << p.x() << "," << p.y();
  host.key(HostKey::Tab);
  PollAll(*app, host);
  EXPECT_EQ(screen(), before);
}

TEST_F(InputPollTest, FlushKeysDiscardsAnExtendedKeyWhole) {
  host.key(HostKey::Left);
  host.processEvents();
  host.processEvents();
  // Without a waiting key the check after the flush would prove nothing. A flush that took only
  // part of the key would leave KeyPressed true.
  ASSERT_TRUE(KeyPressed(app->dev.input));
  FlushKeys(*app);
  EXPECT_FALSE(KeyPressed(app->dev.input));
}

}  // namespace
}  // namespace tavo

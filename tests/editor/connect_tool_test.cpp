/*
 * Drives the connect tool and its sign question with scripted mouse and key input, then checks the
 * stored connections, the bell and the pixels. A test first queues its whole script, and only then
 * does run() start the tool, which consumes the script until a right click ends it. Observations
 * made while the tool is running are therefore queued as calls between the clicks.
 */
#include "editor/connect_tool.h"

#include <functional>

#include "device/screen_device.h"
#include "diagram/diagram_edit.h"
#include "view/diagram_view.h"
#include "editor/editor_tools.h"
#include "view/main_frame.h"
#include "shell/menu_commands.h"
#include "shell/menu_tracker.h"
#include "ui/pointer.h"
#include "support/shell_fixture.h"

namespace tavo {
namespace {

struct ConnectTest : ShellFixture {
  void SetUp() override {
    ShellFixture::SetUp();
    ShowMainScreen(*app);
  }
  Diagram& g() { return app->diagram; }
  const DiagramGeometry& geo() { return app->geometry; }
  // Cells become pixels when the click is queued, not when it is played, so the view must already
  // be the one the tool will work with.
  PixelPoint centre(int col, int row) {
    PixelRect r = CellRect(geo(), app->view, col, row);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  // 20 pixels into the gap before column col, above row row.
  int32_t gapX(int col) { return CellRect(geo(), app->view, col, 1).left - 20; }
  int32_t gapY(int row) { return CellRect(geo(), app->view, 1, row).top - 20; }
  PixelPoint output(int col, int row) { return OutputPoint(geo(), app->view, col, row, false); }
  // The next action waits until the program has taken the click.
  void taken() {
    host.until([this] { return app->dev.input.mouse.pressLatch == ButtonNone; });
  }
  void click(PixelPoint p) {
    host.click(p.x, p.y);
    taken();
  }
  void rightClick(PixelPoint p) {
    host.rightClick(p.x, p.y);
    taken();
  }
  void clickCell(int col, int row) { click(centre(col, row)); }
  void endTool() { rightClick({geo().AreaRight - 5, geo().AreaBottom - 5}); }
  void run() {
    // The tool is entered with pointer reading switched on.
    app->shell.ReadPointer = true;
    ConnectTool(*app);
  }
  // Connections count from 1 but their corners from 0. A corner whose col is 0 is unused, so check
  // that before asking for its pixel.
  PixelPoint corner(int n, int i) { return CornerPixel(geo(), app->view, g().connections[n].corners[i]); }
  // Counts the bells since the host was created, so a test that runs the tool twice would get the
  // sum.
  int bells() { return static_cast<int>(std::count(host.console.begin(), host.console.end(), '\a')); }
};

TEST_F(ConnectTest, FirstSegmentIsHorizontalAndLaterOnesFollowThePointer) {
  const PixelPoint p = output(1, 1);
  bool bandHorizontal = false, nothingBelow = false;
  clickCell(1, 1);
  // Straight down and a little right: the first segment still runs along the output's row.
  host.move(p.x + 40, p.y + 150).until([&] { return app->mouse.x == p.x + 40; }).idle(10).call([&] {
    // The pointer is hidden while the pixels are sampled, so that its own image cannot be mistaken
    // for the band, and shown again for the tool to carry on.
    HidePointer(*app);
    bandHorizontal = GetPixel(app->dev, p.x + 20, p.y) != 0xFFFFFFu;
    nothingBelow = GetPixel(app->dev, p.x + 40, p.y + 75) == 0xFFFFFFu;
    ShowPointer(*app, app->mouse.x, app->mouse.y);
  });
  // The click is 150 pixels below the output, yet the corner is expected on the output's row: only
  // the x of this click counts.
  click({p.x + 40, p.y + 150});
  // The 5 pixels to the right are dropped because the move is mainly vertical, so the second
  // corner takes its x from the first.
  click({p.x + 45, gapY(3)});  // after a corner, down is down
  clickCell(2, 3);
  click({600, 300});  // plus
  endTool();
  run();
  EXPECT_TRUE(bandHorizontal);
  EXPECT_TRUE(nothingBelow);
  ASSERT_EQ(g().ConnectionCount, 1);
  const Connection& k = g().connections[1];
  EXPECT_EQ(k.fromCol, 1);
  EXPECT_EQ(k.toCol, 2);
  EXPECT_EQ(k.toRow, 3);
  EXPECT_EQ(k.sign, 1);
  EXPECT_NEAR(corner(1, 0).x, p.x + 40, 2);
  EXPECT_NEAR(corner(1, 0).y, p.y, 2);
  EXPECT_EQ(corner(1, 1).x, corner(1, 0).x);
  EXPECT_NEAR(corner(1, 1).y, gapY(3), 2);
  EXPECT_EQ(k.corners[2].col, 0);
}

TEST_F(ConnectTest, AClickOnAPitchBoundaryRecordsNoCornerAndTheBandGoesOnFromThere) {
  const PixelPoint p = output(1, 1);
  // The screen x of exactly two column pitches: scrolling is taken off before rounding, then the
  // left edge of the area is added.
  const int32_t boundary = NearestPixel(2.0 * geo().PitchX - app->view.ScrollX) + geo().AreaLeft;
  clickCell(1, 1);
  click({boundary, p.y});
  click({gapX(3) + 5, p.y + 100});  // still no corner before: still horizontal
  clickCell(3, 2);
  click({600, 300});
  endTool();
  run();
  ASSERT_EQ(g().ConnectionCount, 1);
  const Connection& k = g().connections[1];
  // The first stored corner comes from the second click, in the gap before column 3, and still
  // lies on the output's row.
  EXPECT_EQ(k.corners[0].col, 3);
  EXPECT_NEAR(corner(1, 0).y, p.y, 2);
  EXPECT_EQ(k.corners[1].col, 0);
}

TEST_F(ConnectTest, ANinthCornerIsRefusedWithTheBell) {
  const PixelPoint p = output(1, 1);
  // Each point differs from the one before in one coordinate only, starting along the output's
  // row, so every accepted click becomes a corner exactly where it was made. The last point is the
  // one too many.
  const PixelPoint corners[] = {{gapX(2), p.y},      {gapX(2), gapY(3)}, {gapX(3), gapY(3)}, {gapX(3), gapY(2)},
                                {gapX(4), gapY(2)},  {gapX(4), gapY(4)}, {gapX(2), gapY(4)}, {gapX(2), gapY(2)},
                                {gapX(3), gapY(2)}};
  clickCell(1, 1);
  for (const PixelPoint& c : corners) click(c);
  // The refused corner does not end the connection: it can still be finished on a target block.
  clickCell(2, 2);
  click({600, 300});
  endTool();
  run();
  EXPECT_EQ(bells(), 1);
  ASSERT_EQ(g().ConnectionCount, 1);
  const Connection& k = g().connections[1];
  for (int i = 0; i < kMaxCorners; ++i) {
    EXPECT_NE(k.corners[i].col, 0) << i;
    EXPECT_NEAR(corner(1, i).x, corners[i].x, 2) << i;
  }
  EXPECT_NEAR(corner(1, 7).y, gapY(2), 2);  // the refused click moved nothing
  EXPECT_EQ(k.toCol, 2);
}

TEST_F(ConnectTest, AConnectionBeyondTheTableIsRefusedWithTheBell) {
  // Fills the table from slot 1 up to and including kMaxConnections, the last valid index.
  for (int n = 1; n <= kMaxConnections; ++n) {
    g().connections[n] = Connection{};
    g().connections[n].fromCol = g().connections[n].toCol = 5;
    g().connections[n].fromRow = g().connections[n].toRow = 5;
  }
  g().ConnectionCount = kMaxConnections;
  const Connection last = g().connections[kMaxConnections];
  clickCell(1, 1);
  // Had the first click opened a connection, this one would be its target and the bell would not
  // ring a second time.
  clickCell(2, 1);  // no band: another refused start
  endTool();
  run();
  EXPECT_EQ(bells(), 2);
  EXPECT_EQ(g().ConnectionCount, kMaxConnections);
  EXPECT_EQ(g().connections[kMaxConnections].fromCol, last.fromCol);
}

TEST_F(ConnectTest, ARightClickAbandonsTheConnectionEndsTheToolAndLeavesNoLine) {
  PlaceBlock(g(), 1, 1, KindP);
  RedrawDiagramView(*app);
  HidePointer(*app);
  // Taken with the pointer hidden, as is the later image, so that only a leftover line could make
  // the two differ.
  const QImage before = screen();
  clickCell(1, 1);
  click({gapX(2), output(1, 1).y});
  // No endTool() follows, since this one right click has to drop the connection and leave the tool
  // as well.
  rightClick({gapX(2), gapY(3)});
  run();  // a tool still running would use up the script
  EXPECT_EQ(g().ConnectionCount, 0);
  HidePointer(*app);
  const QImage after = screen();
  const PixelRect area{geo().AreaLeft + 1, geo().AreaTop + 1, geo().AreaRight - 1, geo().AreaBottom - 1};
  EXPECT_EQ(after.copy(area.left, area.top, area.right - area.left, area.bottom - area.top),
            before.copy(area.left, area.top, area.right - area.left, area.bottom - area.top));

  // The next attempt overwrites the abandoned slot.
  clickCell(2, 1);
  clickCell(3, 1);
  click({600, 300});
  endTool();
  run();
  ASSERT_EQ(g().ConnectionCount, 1);
  EXPECT_EQ(g().connections[1].fromCol, 2);
  // The abandoned attempt had already clicked a corner, so an empty first corner shows that
  // nothing of it survives in the reused slot.
  EXPECT_EQ(g().connections[1].corners[0].col, 0);
}

TEST_F(ConnectTest, SignBoxAnswersByButtonOrKeyAndPutsTheScreenBack) {
  struct Case {
    const char* name;
    std::function<void(ScriptedHost&)> answer;
    int32_t sign;
  } cases[] = {
      {"left", [](ScriptedHost& h) { h.click(100, 700); }, 1},
      {"right", [](ScriptedHost& h) { h.rightClick(900, 100); }, -1},
      {"space", [](ScriptedHost& h) { h.typeChar(' '); }, 1},
      {"Enter", [](ScriptedHost& h) { h.typeChar('\r'); }, -1},
  };
  const int32_t a = maxX() / 2;
  for (const Case& c : cases) {
    HidePointer(*app);
    const QImage before = screen();
    bool boxShown = false;
    // Queued ahead of the answer, so the pixels are read while the question is still open.
    host.idle(20).call([&] {
      // The box is inverse: dark inside, its outline light.
      boxShown = GetPixel(app->dev, a, 60) == 0x000000u && GetPixel(app->dev, a, 51) == 0xFFFFFFu;
    });
    c.answer(host);
    EXPECT_EQ(AskSign(*app), c.sign) << c.name;
    EXPECT_TRUE(boxShown) << c.name;
    HidePointer(*app);
    EXPECT_EQ(screen(), before) << c.name;
    EXPECT_FALSE(app->dev.st.region.present);
  }
}

}  // namespace
}  // namespace tavo

#include "editor/editor_tools.h"
#include "editor/tool_loop.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "device/screen_device.h"
#include "view/diagram_drawing.h"
#include "diagram/dwk_file.h"
#include "ui/diagram_files.h"
#include "diagram/diagram_edit.h"
#include "ui/app_context.h"
#include "view/diagram_view.h"
#include "shell/menu_commands.h"
#include "shell/menu_tracker.h"
#include "ui/initialise.h"
#include "view/main_frame.h"
#include "ui/pointer.h"
#include "support/scripted_host.h"
#include "support/shell_fixture.h"
#include "support/test_files.h"

namespace tavo {
namespace {

// A scripted host whose parameter window records where it was opened and cancels.
struct DialogHost : ScriptedHost {
  using ScriptedHost::ScriptedHost;
  App* app = nullptr;
  std::vector<CellRef> openedAt;
  ParamWindowResult runParamWindow(const ParamWindowRequest& request) override {
    openedAt.push_back(app->diagram.CurrentCell);
    ParamWindowResult r;
    r.values = request.values;
    r.designation = request.designation;
    return r;
  }
};

// The main screen as the main procedure leaves it before the main loop.
struct EditorTest : ::testing::Test {
  DialogHost host{1024, 768};
  std::unique_ptr<App> app = std::make_unique<App>();

  void SetUp() override {
    host.app = app.get();
    StartProgram(*app, host);
    ShowMainScreen(*app);
  }
  Diagram& g() { return app->diagram; }
  PixelPoint centre(int col, int row) {
    PixelRect r = CellRect(app->geometry, app->view, col, row);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  // The next action waits until the program has taken the click, as a user clicks one by one.
  void taken() {
    host.until([this] { return app->dev.input.mouse.pressLatch == ButtonNone; });
  }
  void click(PixelPoint p) {
    host.click(p.x, p.y);
    taken();
  }
  void clickCell(int col, int row) { click(centre(col, row)); }
  // A right click in the lower right corner of the diagram area ends a tool.
  void endTool() {
    host.rightClick(app->geometry.AreaRight - 5, app->geometry.AreaBottom - 5);
    taken();
  }
  // As from the main loop, whose poll reads the pointer again before the next palette click.
  void run(PaletteTool tool, int code = 0) {
    app->shell.ReadPointer = true;
    RunEditorTool(*app, PaletteAction{tool, code});
  }
  QImage screen() { return host.surface().copy(); }
  // The pixels of one palette button's inner rectangle.
  QImage button(int row, bool right) {
    const int32_t s = MaxX(app->dev) / 20, h = app->shell.PaletteRow, top = app->geometry.AreaTop;
    return host.surface().copy(right ? s + 2 : 2, top + (row - 1) * h + 2, s - 5, h - 4);
  }
};

TEST_F(EditorTest, ButtonOfEveryCodeFollowsThePaletteTable) {
  // Every button of the main loop's table that places something is highlighted where it is.
  for (int page : {1, 2, 3}) {
    for (int row = 1; row <= 7; ++row) {
      for (bool right : {false, true}) {
        PaletteAction a = PaletteButtonAction(page, row, right);
        if (a.tool != PaletteTool::Block && a.tool != PaletteTool::Source) continue;
        PaletteButton b = ButtonOfCode(a.code);
        EXPECT_EQ(b.row, row) << "page " << page << " code " << a.code;
        EXPECT_EQ(b.rightHalf, right) << "page " << page << " code " << a.code;
      }
    }
  }
}

TEST_F(EditorTest, ToolHighlightsItsButtonWhileItRunsAndRemovesItAfter) {
  const QImage before = button(2, false), otherBefore = button(2, true);
  QImage during, otherDuring;
  host.idle(30).call([&] {
    during = button(2, false);
    otherDuring = button(2, true);
  });
  endTool();
  run(PaletteTool::Block, KindI);
  QImage inverted = before;
  inverted.invertPixels();
  EXPECT_EQ(during, inverted);
  EXPECT_EQ(otherDuring, otherBefore);
  EXPECT_EQ(button(2, false), before);
}

TEST_F(EditorTest, PlacingRedrawsAndTheBlockToolLeavesTheEndingClickToTheMainLoop) {
  clickCell(2, 1);
  click({300, 10});  // the menu bar
  run(PaletteTool::Block, KindPT1);
  EXPECT_EQ(Element(g(), 2, 1).kind, KindPT1);
  EXPECT_EQ(g().CurrentCell.col, 2);
  EXPECT_FALSE(app->shell.ReadPointer);
  EXPECT_EQ(app->mouse.button, ButtonLeft);
  EXPECT_EQ(app->mouse.x, 300);
  EXPECT_EQ(app->mouse.y, 10);
  // The block is on the screen: its frame passes through the cell's middle row.
  const PixelRect r = CellRect(app->geometry, app->view, 2, 1);
  int dark = 0;
  for (int x = r.left; x < r.right; ++x) dark += GetPixel(app->dev, x, (r.top + r.bottom) / 2) == 0;
  EXPECT_GT(dark, 10);
}

TEST_F(EditorTest, SourceToolGoesOnOverTheMenuBarAndLeavesThePointerReading) {
  clickCell(1, 1);
  click({300, 10});
  clickCell(1, 1);
  endTool();
  Element(g(), 1, 1).kind = KindP;
  run(PaletteTool::Source, SignalSine);
  EXPECT_EQ(Signal(g(), 1, 1).kind, SignalSine);
  EXPECT_TRUE(app->shell.ReadPointer);
  EXPECT_TRUE(host.scriptDone());
}

TEST_F(EditorTest, PidOverPt1KeepsTheLabelAndSourcesNeedABlock) {
  clickCell(1, 2);
  endTool();
  run(PaletteTool::Block, KindPT1);
  Element(g(), 1, 2).label = "Drehzahl";
  clickCell(1, 2);
  endTool();
  run(PaletteTool::Block, KindPID);
  const ElementCell& c = Element(g(), 1, 2);
  EXPECT_EQ(c.kind, KindPID);
  EXPECT_EQ(c.param1, 1.0);
  EXPECT_EQ(c.param2, 1.0);
  EXPECT_EQ(c.param3, 4.0);
  EXPECT_EQ(c.label, "Drehzahl");

  clickCell(3, 3);  // empty: refused
  clickCell(1, 2);
  endTool();
  run(PaletteTool::Source, SignalStep);
  EXPECT_EQ(Signal(g(), 3, 3).kind, SignalNone);
  EXPECT_EQ(Signal(g(), 1, 2).kind, SignalStep);
  EXPECT_EQ(Signal(g(), 1, 2).param1, 1.0);
  EXPECT_EQ(Signal(g(), 1, 2).param2, 1.0);
}

TEST_F(EditorTest, ParameterWindowOpensOnPlacingOnlyWithoutStandardDefaults) {
  Element(g(), 4, 4).kind = KindP;
  clickCell(1, 1);
  endTool();
  run(PaletteTool::Block, KindPT1);
  EXPECT_TRUE(host.openedAt.empty());

  app->options.StandardDefaults = 0;
  clickCell(2, 1);
  clickCell(3, 2);
  endTool();
  run(PaletteTool::Block, KindPT1);
  ASSERT_EQ(host.openedAt.size(), 2u);
  EXPECT_EQ(host.openedAt[0].col, 2);
  EXPECT_EQ(host.openedAt[1].col, 3);
  EXPECT_EQ(host.openedAt[1].row, 2);

  // Sources: the window for a placed one, none for a refused one or for taking one away.
  clickCell(4, 4);
  clickCell(4, 3);
  endTool();
  run(PaletteTool::Source, SignalRamp);
  clickCell(4, 4);
  endTool();
  run(PaletteTool::Source, SignalNone);
  ASSERT_EQ(host.openedAt.size(), 3u);
  EXPECT_EQ(host.openedAt[2].col, 4);
  EXPECT_EQ(host.openedAt[2].row, 4);
  EXPECT_EQ(Signal(g(), 4, 4).kind, SignalNone);
}

TEST_F(EditorTest, ParameterToolsOpenOnlyOnTheirObjectsAndGiveTheViewBack) {
  Element(g(), 1, 1).kind = KindPT1;
  Element(g(), 2, 1).kind = KindP;
  Signal(g(), 2, 1).kind = SignalSine;
  Element(g(), 9, 6).kind = KindP;  // widens the extent, so the tools zoom out
  FitToBlocks(*app);
  app->view.ThumbX += 40;
  RedrawDiagramView(*app);
  const ViewState kept = app->view;
  // Where the cells are while the tools show the whole diagram.
  ZoomFit(*app);
  ASSERT_GT(app->view.ZoomFactor, 1.5);
  const PixelPoint block = centre(1, 1), source = centre(2, 1), empty = centre(3, 3);
  app->view = kept;
  RedrawDiagramView(*app);

  click(block);
  click(empty);
  click(source);
  endTool();
  run(PaletteTool::EditBlockParams);
  ASSERT_EQ(host.openedAt.size(), 2u);
  EXPECT_EQ(host.openedAt[0].col, 1);
  EXPECT_EQ(host.openedAt[1].col, 2);
  EXPECT_EQ(app->view.ZoomFactor, kept.ZoomFactor);
  EXPECT_EQ(app->view.ScrollX, kept.ScrollX);
  EXPECT_EQ(app->view.ScrollY, kept.ScrollY);
  EXPECT_EQ(app->view.ThumbX, kept.ThumbX);
  EXPECT_EQ(app->mouse.button, ButtonConsumed);

  click(block);
  click(empty);
  click(source);
  endTool();
  run(PaletteTool::EditSourceParams);
  ASSERT_EQ(host.openedAt.size(), 3u);
  EXPECT_EQ(host.openedAt[2].col, 2);
  EXPECT_EQ(host.openedAt[2].row, 1);
  EXPECT_EQ(app->view.ScrollX, kept.ScrollX);
}

// A PI controller and two PT1 blocks in a loop, the step on the controller, the feedback with minus
// from the right of the last block down, back to the left and up into the controller's circle.
TEST_F(EditorTest, LoopBuiltWithTheMouseSavesAsTheFixture) {
  clickCell(2, 1);
  clickCell(3, 1);
  endTool();
  run(PaletteTool::Block, KindPT1);
  clickCell(1, 1);
  endTool();
  run(PaletteTool::Block, KindPI);
  clickCell(1, 1);
  endTool();
  run(PaletteTool::Source, SignalStep);

  const DiagramGeometry& geo = app->geometry;
  const PixelPoint out3 = OutputPoint(geo, app->view, 3, 1, false);
  const PixelPoint in1 = InputPoint(geo, app->view, 1, 1, false);
  const int32_t right = CellRect(geo, app->view, 4, 1).left - 30;  // in the gap before column 4
  const int32_t below = CellRect(geo, app->view, 1, 3).top - 30;   // in the gap above row 3
  const PixelPoint anywhere{600, 300};
  clickCell(1, 1);
  clickCell(2, 1);
  click(anywhere);  // plus
  clickCell(2, 1);
  clickCell(3, 1);
  click(anywhere);
  clickCell(3, 1);
  click({right, out3.y + 40});  // the first segment stays horizontal
  click({right, below});
  click({in1.x, below});
  clickCell(1, 1);
  host.rightClick(anywhere.x, anywhere.y);  // minus
  taken();
  endTool();
  run(PaletteTool::Connect);

  ASSERT_EQ(g().ConnectionCount, 3);
  const Connection& back = g().connections[3];
  EXPECT_EQ(back.sign, -1);
  ASSERT_EQ(back.corners[2].col, 1);
  EXPECT_EQ(back.corners[3].col, 0);
  // Each corner lies where it was clicked, to the pixel the percentages allow.
  const PixelPoint c1 = CornerPixel(geo, app->view, back.corners[0]);
  const PixelPoint c3 = CornerPixel(geo, app->view, back.corners[2]);
  EXPECT_NEAR(c1.x, right, 2);
  EXPECT_NEAR(c1.y, out3.y, 2);
  EXPECT_NEAR(c3.x, in1.x, 2);
  EXPECT_NEAR(c3.y, below, 2);

  TestFolder folder("editor_loop");
  const auto path = folder.path / "loop.dwk";
  ASSERT_TRUE(SaveDiagram(*app, path.string()));
  EXPECT_EQ(ReadFileBytes(path), ReadFileBytes(std::string(TAVO_FIXTURES) + "/editor_loop.dwk"));
}

TEST_F(EditorTest, OneMarkClickMarksBlockAndSourceAndASecondLeavesNoTrace) {
  PlaceBlock(g(), 2, 2, KindPT1);
  PlaceSource(g(), 2, 2, SignalSine);
  RedrawDiagramView(*app);
  const PixelRect r = CellRect(app->geometry, app->view, 2, 2);
  const QImage before = host.surface().copy(r.left - app->geometry.GapX, r.top, r.right - r.left + app->geometry.GapX, r.bottom - r.top);
  QImage marked;
  clickCell(2, 2);
  host.call([&] { marked = host.surface().copy(); });
  clickCell(2, 2);
  endTool();
  bool markedBoth = false;
  host.call([&] { markedBoth = Element(g(), 2, 2).marked && Signal(g(), 2, 2).marked; });
  run(PaletteTool::Mark);
  EXPECT_FALSE(Element(g(), 2, 2).marked);
  EXPECT_FALSE(Signal(g(), 2, 2).marked);
  EXPECT_EQ(Element(g(), 2, 2).frameThickness, 0);
  // Unmarked again, the cell and its source look as before the marking.
  HidePointer(*app);
  const QImage after = host.surface().copy(r.left - app->geometry.GapX, r.top, r.right - r.left + app->geometry.GapX, r.bottom - r.top);
  EXPECT_EQ(after, before);
  EXPECT_FALSE(app->shell.BoxPointer);
  EXPECT_FALSE(app->shell.ReadPointer);

  // Marked, the three go with the delete command.
  clickCell(2, 2);
  endTool();
  run(PaletteTool::Mark);
  ASSERT_TRUE(Element(g(), 2, 2).marked);
  ASSERT_TRUE(Signal(g(), 2, 2).marked);
  DeleteMarked(*app);
  EXPECT_EQ(Element(g(), 2, 2).kind, KindNone);
  EXPECT_EQ(Signal(g(), 2, 2).kind, SignalNone);
}

TEST_F(EditorTest, AMarkClickOnAConnectionMarksItAndLeavesTheSourceUnderIt) {
  PlaceBlock(g(), 1, 1, KindP);
  PlaceBlock(g(), 2, 1, KindP);
  PlaceSource(g(), 2, 1, SignalStep);
  g().ConnectionCount = 1;
  g().connections[1] = Connection{};
  g().connections[1].fromCol = 1, g().connections[1].fromRow = 1;
  g().connections[1].toCol = 2, g().connections[1].toRow = 1;
  RedrawDiagramView(*app);
  // The line runs through the source's box in the gap before the target.
  const PixelRect target = CellRect(app->geometry, app->view, 2, 1);
  const PixelPoint onLine{target.left - 5, OutputPoint(app->geometry, app->view, 1, 1, false).y};
  CellRef cell;
  ASSERT_FALSE(CellAt(app->geometry, app->view, onLine.x, onLine.y, cell));
  click(onLine);
  endTool();
  run(PaletteTool::Mark);
  EXPECT_TRUE(g().connections[1].marked);
  EXPECT_FALSE(Signal(g(), 2, 1).marked);
  EXPECT_FALSE(Element(g(), 2, 1).marked);
}

TEST_F(EditorTest, SummationSideGoesToNewBlocksOnlyAndTheButtonShowsIt) {
  PlaceBlock(g(), 1, 1, KindP);
  const QImage buttonBefore = button(6, false);
  run(PaletteTool::ToggleSumSide);
  EXPECT_EQ(g().DefaultSumRight, 1);
  HidePointer(*app);
  const QImage buttonAfter = button(6, false);
  // The mirrored frame has its box a sixth of the button further left: the first column that a
  // vertical line darkens moves by that much.
  auto boxLeft = [](const QImage& img) {
    for (int x = 0; x < img.width(); ++x) {
      int dark = 0;
      for (int y = 0; y < img.height(); ++y) dark += (img.pixel(x, y) & 0xFFFFFF) == 0;
      if (dark > img.height() / 4) return x;
    }
    return -1;
  };
  const int sixth = (MaxX(app->dev) / 20) / 6;
  EXPECT_NEAR(boxLeft(buttonBefore) - boxLeft(buttonAfter), sixth, 1);
  clickCell(2, 1);
  endTool();
  run(PaletteTool::Block, KindP);
  EXPECT_EQ(Element(g(), 1, 1).sumRight, 0);
  EXPECT_EQ(Element(g(), 2, 1).sumRight, 1);
}

TEST_F(EditorTest, FastRedrawLeavesFrameStylesTheFullOneResetsThem) {
  struct Case {
    int fastRedraw;
    int16_t thicknessAfter;
  } cases[] = {{1, 7}, {0, 3}};
  for (const Case& c : cases) {
    app->options.FastRedraw = c.fastRedraw;
    Element(g(), 4, 4).frameThickness = 7;
    clickCell(1, 1);
    endTool();
    run(PaletteTool::Block, KindP);
    EXPECT_EQ(Element(g(), 4, 4).frameThickness, c.thicknessAfter) << "FastRedraw " << c.fastRedraw;
  }
}

TEST_F(EditorTest, ClearKeepsTheTimesAndNamesTheNewDiagramAfterItsFileWhenSaved) {
  PlaceBlock(g(), 1, 1, KindPT1);
  PlaceSource(g(), 1, 1, SignalStep);
  g().DiagramName = "Regelkreis";
  g().EndTime = 40;
  g().IterationInterval = 0.01;
  g().ConnectionCount = 1;
  g().FreqInputCell = {1, 1};
  host.answerYesNo(true);  // "Änderungen verwerfen?"
  ClearDiagram(*app);
  EXPECT_EQ(g().ConnectionCount, 0);
  EXPECT_EQ(Element(g(), 1, 1).kind, KindNone);
  EXPECT_EQ(g().FreqInputCell.col, 0);
  EXPECT_EQ(g().DiagramName, "unbenannt");
  TestFolder folder("editor_clear");
  const auto path = folder.path / "clear.dwk";
  ASSERT_TRUE(SaveDiagram(*app, path.string()));
  Diagram loaded;
  ResetDiagram(loaded);
  DwkReadResult result;
  ASSERT_TRUE(ReadDiagramFile(path.string(), loaded, result));
  EXPECT_EQ(loaded.DiagramName, "clear");
  EXPECT_EQ(loaded.EndTime, 40);
  EXPECT_EQ(loaded.IterationInterval, 0.01);
  EXPECT_EQ(Element(loaded, 1, 1).kind, KindNone);
}

}  // namespace
}  // namespace tavo

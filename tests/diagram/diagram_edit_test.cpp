/*
 * Checks the editing operations on a diagram held in memory, then the conversion of a clicked
 * pixel into a connection corner. The edit tests act on a cell by column and row and read the
 * result back through references into the grid, so a reference taken early also sees later
 * changes. They pin down which fields an operation resets, which it keeps and how freed numbers
 * come back. The corner tests need only geometry and view, no diagram.
 */
#include "diagram/diagram_edit.h"

#include <gtest/gtest.h>

namespace tavo {
namespace {

struct DiagramEditTest : ::testing::Test {
  Diagram g;
  void SetUp() override { ResetDiagram(g); }
  // Connections are counted from 1, so the counter is raised first and entry 0 stays unused. The
  // slot is emptied before filling so that its other fields hold their defaults.
  void connect(int fromCol, int toCol, bool marked) {
    Connection& k = g.connections[++g.ConnectionCount];
    k = Connection{};
    k.fromCol = fromCol, k.fromRow = 1, k.toCol = toCol, k.toRow = 1;
    k.marked = marked;
  }
};

TEST_F(DiagramEditTest, PlacedBlocksGetTheirKindsDefaults) {
  struct Case {
    int kind;
    double p1, p2, p3;
  } cases[] = {{KindPT1, 1, 1, 0},        {KindP, 1, 0, 0},          {KindI, 6, 0, 0},
               {KindDeadTime, 1, 0, 0},   {KindD, 1, 0, 0},          {KindPNoGuard, 1, 0, 0},
               {KindPID, 1, 1, 4},        {KindSampleHold, 0.5, 0.02, 0}, {KindDA, 1, 0, 0},
               {KindILimited, 6, 1, -1},  {KindPI, 1, 6, 0},         {KindPD, 1, 1, 0},
               {KindTwoPoint, 10, 0, 0},  {KindBandPass, 1, 1, 1},   {KindBandStop, 1, 1, 0.2},
               {KindBacklashLeft, -0.5, 0, 0}, {KindBacklashRight, 0.5, 0, 0}};
  g.IterationInterval = 0.002;
  for (const Case& c : cases) {
    ElementCell& cell = Element(g, 5, 5);
    cell = ElementCell{};
    // 99 appears in no row, so a parameter that PlaceBlock failed to write would show. Colour 4
    // and thickness 3 do the same for the plot style, which must come back as 15 and 0.
    cell.param1 = cell.param2 = cell.param3 = 99;
    cell.plotColor = 4;
    cell.plotThickness = 3;
    PlaceBlock(g, 5, 5, c.kind);
    EXPECT_EQ(cell.kind, c.kind);
    EXPECT_DOUBLE_EQ(cell.param1, c.p1) << "kind " << c.kind;
    EXPECT_DOUBLE_EQ(cell.param2, c.p2) << "kind " << c.kind;
    EXPECT_DOUBLE_EQ(cell.param3, c.p3) << "kind " << c.kind;
    EXPECT_EQ(cell.plotColor, 15);
    EXPECT_EQ(cell.plotThickness, 0);
  }
}

TEST_F(DiagramEditTest, ReplacingABlockKeepsLabelPlotChoiceAndMark) {
  PlaceBlock(g, 2, 3, KindPT1);
  ElementCell& c = Element(g, 2, 3);
  c.label = "Temperatur";
  c.plotSelected = 1;
  c.marked = 1;
  // Set only after the first placement, so the sumRight of 1 below can come from the second one
  // alone.
  g.DefaultSumRight = 1;
  PlaceBlock(g, 2, 3, KindPID);
  EXPECT_EQ(c.kind, KindPID);
  EXPECT_EQ(c.param3, 4.0);
  EXPECT_EQ(c.label, "Temperatur");
  EXPECT_EQ(c.plotSelected, 1);
  EXPECT_EQ(c.marked, 1);
  EXPECT_EQ(c.sumRight, 1);
}

TEST_F(DiagramEditTest, DaBlocksTakeTheFirstFreeNumberAgainAfterADelete) {
  PlaceBlock(g, 1, 1, KindDA);
  PlaceBlock(g, 1, 2, KindDA);
  EXPECT_EQ(Element(g, 1, 2).param1, 2);
  Element(g, 1, 1).marked = 1;
  DeleteMarked(g);
  // Number 2 is still held by the block in row 2, so the lowest gap is 1. The new block sits in
  // another cell than the deleted one, as numbers do not belong to positions.
  PlaceBlock(g, 3, 3, KindDA);
  EXPECT_EQ(Element(g, 3, 3).param1, 1);
}

TEST_F(DiagramEditTest, SourcesWriteOnlyTheirParametersAndNeedABlock) {
  struct Case {
    int code;
    double p1, p2, p3;
  } cases[] = {{SignalStep, 1, 1, 9},    {SignalRamp, 10, 1, 25},   {SignalSine, 0.2, 8, 9},
               {SignalRectangle, 0.2, 0.5, 9}, {SignalRandom, 1, 8, 9}, {SignalImpulse, 0.1, 1, 9},
               {SignalAD, 1, 8, 9},      {SignalExternal, 300, 8, 9}, {SignalNone, 300, 8, 9}};
  for (const Case& c : cases) {
    SignalCell& s = Signal(g, 4, 2);
    // Distinct start values tell written parameters from untouched ones: an 8 or 9 expected in a
    // row means that parameter is left alone. A sine keeps both, while a ramp overwrites them with
    // 1 and 25.
    s = SignalCell{SignalSine, 7, 8, 9, 0};
    EXPECT_FALSE(PlaceSource(g, 4, 2, c.code)) << "code " << c.code << " on an empty cell";
    EXPECT_EQ(s.kind, SignalSine);
    EXPECT_EQ(s.param1, 7);
    Element(g, 4, 2).kind = KindP;
    EXPECT_TRUE(PlaceSource(g, 4, 2, c.code));
    EXPECT_EQ(s.kind, c.code);
    EXPECT_EQ(s.param1, c.p1) << "code " << c.code;
    EXPECT_EQ(s.param2, c.p2) << "code " << c.code;
    EXPECT_EQ(s.param3, c.p3) << "code " << c.code;
    Element(g, 4, 2).kind = KindNone;
  }
}

TEST_F(DiagramEditTest, StepNumbersAreTheFirstFreeOnes) {
  for (int row = 1; row <= 3; ++row) {
    Element(g, 1, row).kind = KindP;
    PlaceSource(g, 1, row, SignalStep);
  }
  EXPECT_EQ(Signal(g, 1, 3).param1, 3);
  PlaceSource(g, 1, 2, SignalNone);
  PlaceSource(g, 1, 2, SignalStep);  // number 2 was freed and comes back
  EXPECT_EQ(Signal(g, 1, 2).param1, 2);
}

// Marking shows as a thicker frame in colour 13. Unmarked again, the frame has thickness 0, not
// the 1 of a freshly reset cell.
TEST_F(DiagramEditTest, MarkTogglesTheFrameStyle) {
  PlaceBlock(g, 1, 1, KindP);
  ToggleBlockMark(g, 1, 1);
  const ElementCell& c = Element(g, 1, 1);
  EXPECT_EQ(c.marked, 1);
  EXPECT_EQ(c.frameThickness, 5);
  EXPECT_EQ(c.frameColor, 13);
  ToggleBlockMark(g, 1, 1);
  EXPECT_EQ(c.marked, 0);
  EXPECT_EQ(c.frameThickness, 0);
  EXPECT_EQ(c.frameColor, 15);
}

TEST_F(DiagramEditTest, DeleteRemovesMarkedObjectsIndependentlyAndClosesUpTheConnections) {
  PlaceBlock(g, 1, 1, KindPT1);
  PlaceSource(g, 1, 1, SignalStep);
  Element(g, 1, 1).marked = 1;  // the block goes, its unmarked source stays
  PlaceBlock(g, 2, 1, KindP);
  PlaceSource(g, 2, 1, SignalSine);
  Signal(g, 2, 1).marked = 1;  // the source goes, its block stays
  connect(1, 2, false);
  // Neighbouring marked entries catch a loop that moves the rest down and then steps past the
  // entry that slid into the gap. Of the five, the first and fourth remain and become entries 1
  // and 2.
  connect(2, 3, true);
  connect(3, 4, true);  // two marked in a row
  connect(4, 5, false);
  connect(5, 6, true);
  DeleteMarked(g);
  const ElementCell& gone = Element(g, 1, 1);
  // A deleted block leaves zeros, including plot colour 0, whereas ClearDiagram below leaves plot
  // colour 15.
  EXPECT_EQ(gone.kind, KindNone);
  EXPECT_EQ(gone.plotColor, 0);
  EXPECT_EQ(gone.frameColor, 0);
  EXPECT_EQ(gone.frameThickness, 0);
  EXPECT_EQ(gone.marked, 0);
  EXPECT_EQ(Signal(g, 1, 1).kind, SignalStep);
  EXPECT_EQ(Element(g, 2, 1).kind, KindP);
  EXPECT_EQ(Signal(g, 2, 1).kind, SignalNone);
  EXPECT_EQ(Signal(g, 2, 1).param1, 0);
  ASSERT_EQ(g.ConnectionCount, 2);
  EXPECT_EQ(g.connections[1].fromCol, 1);  // the connection of the deleted block stays
  EXPECT_EQ(g.connections[2].fromCol, 4);
  EXPECT_EQ(g.connections[3].fromCol, 0);
}

TEST_F(DiagramEditTest, ClearEmptiesTheGridAndKeepsNameTimesTablesAndSourceParameters) {
  PlaceBlock(g, 3, 3, KindPT1);
  Element(g, 3, 3).label = "x";
  PlaceSource(g, 3, 3, SignalRamp);
  Signal(g, 3, 3).marked = 1;
  connect(3, 3, false);
  g.DiagramName = "Strecke";
  g.EndTime = 12;
  g.StepAmplitudeTable[2] = 5;
  g.FreqInputCell = {3, 3};
  g.FreqOutputCell = {3, 3};
  ClearDiagram(g);
  const ElementCell& c = Element(g, 3, 3);
  EXPECT_EQ(c.kind, KindNone);
  EXPECT_EQ(c.label, "");
  EXPECT_EQ(c.plotColor, 15);
  EXPECT_EQ(c.frameColor, 0);
  EXPECT_EQ(Signal(g, 3, 3).kind, SignalNone);
  // 25 is the third parameter a ramp gets on placing; clearing resets kind and mark but not this
  // number.
  EXPECT_EQ(Signal(g, 3, 3).param3, 25);
  EXPECT_EQ(Signal(g, 3, 3).marked, 0);
  EXPECT_EQ(g.ConnectionCount, 0);
  EXPECT_EQ(g.FreqInputCell.col, 0);
  EXPECT_EQ(g.FreqOutputCell.row, 0);
  EXPECT_EQ(g.DiagramName, "Strecke");
  EXPECT_EQ(g.EndTime, 12);
  EXPECT_EQ(g.StepAmplitudeTable[2], 5);
}

// On a 1024 x 768 screen: pitch 195 x 148, area from (103, 21).
struct CornerTest : ::testing::Test {
  DiagramGeometry geo;
  ViewState view;
  void SetUp() override {
    InitGeometry(geo, 1023, 767);
    view.ExtentWidth = geo.AreaRight - geo.AreaLeft;
    view.ExtentHeight = geo.AreaBottom - geo.AreaTop;
  }
};

TEST_F(CornerTest, CornersTakeThePitchRectangleAndTheSmallestPercentThatReaches) {
  ASSERT_EQ(geo.PitchX, 195);
  ASSERT_EQ(geo.PitchY, 148);
  struct Case {
    double zoom;
    int32_t scrollX, scrollY;
    PixelPoint e;
    CornerResult result;
    // Percentages count from the start of the pitch rectangle and are judged on the rounded pixel.
    // In the third row x lies 194 of 195 pixels in: 99 % gives 193.05, rounded to 193, so 100 is
    // needed; y lies 147 of 148 in and 99 % gives 146.52, rounded to 147, which reaches it.
    int col, row, xPercent, yPercent;
  } cases[] = {
      {1, 0, 0, {103 + 195 + 1, 21 + 1}, CornerResult::Recorded, 2, 1, 1, 1},
      {1, 0, 0, {103 + 97, 21 + 148 + 74}, CornerResult::Recorded, 1, 2, 50, 50},  // 97.5 rounds up
      {1, 0, 0, {103 + 390 - 1, 21 + 2 * 148 - 1}, CornerResult::Recorded, 2, 2, 100, 99},
      {1, 0, 0, {103 + 195, 100}, CornerResult::OnBoundary, 0, 0, 0, 0},
      {1, 0, 0, {200, 21 + 148}, CornerResult::OnBoundary, 0, 0, 0, 0},
      {2, 0, 0, {103 + 195, 50}, CornerResult::OnBoundary, 0, 0, 0, 0},  // zoom 2 halves the pitch
      {2, 0, 0, {103 + 196, 21 + 75}, CornerResult::Recorded, 3, 2, 1, 1},
      {1, 10, 20, {103 + 195 - 10 + 20, 21 + 148 - 20 + 30}, CornerResult::Recorded, 2, 2, 11, 20},
  };
  for (const Case& c : cases) {
    view.ZoomFactor = c.zoom;
    view.ScrollX = c.scrollX;
    view.ScrollY = c.scrollY;
    CornerPoint p;
    const CornerResult r = CornerAt(geo, view, c.e, p);
    EXPECT_EQ(r, c.result) << c.e.x << "," << c.e.y;
    if (r != CornerResult::Recorded) continue;
    EXPECT_EQ(p.col, c.col) << c.e.x << "," << c.e.y;
    EXPECT_EQ(p.row, c.row) << c.e.x << "," << c.e.y;
    EXPECT_EQ(p.xPercent, c.xPercent) << c.e.x << "," << c.e.y;
    EXPECT_EQ(p.yPercent, c.yPercent) << c.e.x << "," << c.e.y;
    const PixelPoint back = CornerPixel(geo, view, p);
    // The percent is rounded up, so the way back must not land left of the click; one percent of
    // the pitch is 1.95 pixels, which keeps the overshoot within 2.
    EXPECT_GE(back.x, c.e.x);
    EXPECT_LE(back.x - c.e.x, 2);
  }
}

TEST_F(CornerTest, APitchRectangleBeyondTheGridGivesNoCorner) {
  view.ExtentWidth = 21 * geo.PitchX + 50;
  view.ExtentHeight = 16 * geo.PitchY + 50;
  // The left edge of the area now lies 100 pixels before the end of column 20 and the top edge 100
  // before the end of row 15, so an offset of 150 leaves the grid and one of 50 stays in it.
  view.ScrollX = 20 * geo.PitchX - 100;
  view.ScrollY = 15 * geo.PitchY - 100;
  CornerPoint p;
  // 50 pixels into column 21 and row 16.
  EXPECT_EQ(CornerAt(geo, view, {geo.AreaLeft + 150, geo.AreaTop + 50}, p), CornerResult::OffGrid);
  EXPECT_EQ(CornerAt(geo, view, {geo.AreaLeft + 50, geo.AreaTop + 150}, p), CornerResult::OffGrid);
  EXPECT_EQ(CornerAt(geo, view, {geo.AreaLeft + 50, geo.AreaTop + 50}, p), CornerResult::Recorded);
  EXPECT_EQ(p.col, 20);
  EXPECT_EQ(p.row, 15);
}

}  // namespace
}  // namespace tavo

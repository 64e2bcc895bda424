/*
 * Checks the diagram record and the mapping between grid cells and screen pixels. One group works
 * on a diagram and looks at start-up values, grid order and the search for the lowest unused block
 * or source number, which reads the grid cells themselves. The other derives sizes from one screen
 * size and then follows cells, block points and corners through scroll, zoom and rounding, and
 * back from a pixel to its cell.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "diagram/diagram_model.h"

namespace tavo {
namespace {

std::unique_ptr<Diagram> FreshDiagram() {
  auto g = std::make_unique<Diagram>();
  ResetDiagram(*g);
  return g;
}

// Entries across the grid, the tables and the settings are made dirty first, so that the reset has
// something to undo. The grid is then checked cell by cell and the tables from entry 1.
TEST(ResetDiagram, GivesTheStartUpState) {
  auto g = std::make_unique<Diagram>();
  Element(*g, 3, 4).kind = KindPT1;
  Element(*g, 3, 4).frameThickness = 3;
  Signal(*g, 2, 2).kind = SignalSine;
  g->ConnectionCount = 7;
  g->StepAmplitudeTable[5] = -4;
  g->AdChannelTable[2].name = "x";
  g->DaChannelTable[4].range = 1;
  g->DiagramName = "OLD";
  g->EndTime = 3;
  g->YFactor = 9;
  g->FreqInputCell = {1, 1};
  g->DefaultSumRight = 1;
  ResetDiagram(*g);

  for (int col = 1; col <= kColumns; ++col)
    for (int row = 1; row <= kRows; ++row) {
      const ElementCell& c = Element(*g, col, row);
      EXPECT_EQ(c.kind, KindNone);
      EXPECT_EQ(c.frameLineStyle, 0);
      EXPECT_EQ(c.frameThickness, 1);
      EXPECT_EQ(c.frameColor, 15);
      EXPECT_EQ(Signal(*g, col, row).kind, SignalNone);
    }
  EXPECT_EQ(g->ConnectionCount, 0);
  for (int i = 1; i <= kStepAmplitudes; ++i) EXPECT_EQ(g->StepAmplitudeTable[i], 1.0);
  for (int i = 1; i <= kAdChannels; ++i) {
    EXPECT_EQ(g->AdChannelTable[i].name, "(A/D-Wandler)");
    EXPECT_EQ(g->AdChannelTable[i].mode, 1);
    EXPECT_EQ(g->AdChannelTable[i].channel, 0);
    EXPECT_EQ(g->AdChannelTable[i].range, 10.24);
  }
  for (int i = 1; i <= kDaChannels; ++i) {
    EXPECT_EQ(g->DaChannelTable[i].name, "(D/A-Wandler)");
    EXPECT_EQ(g->DaChannelTable[i].range, 10.24);
  }
  EXPECT_EQ(g->DiagramName, "NEU");
  EXPECT_EQ(g->IterationInterval, 0.001);
  EXPECT_EQ(g->SampleInterval, 1.0);
  EXPECT_EQ(g->EndTime, 25.0);
  EXPECT_EQ(g->TimeAxisRange, 27.5);
  EXPECT_EQ(g->YFactor, 1.3);
  EXPECT_EQ(g->FreqInputCell.col, 0);
  EXPECT_EQ(g->DefaultSumRight, 0);
}

// Rows run fastest: the index is (col - 1) * 15 + (row - 1), so column 2 begins at 15 and the last
// of the 300 cells, column 20 row 15, has index 299.
TEST(GridOrder, IsColumnMajor) {
  EXPECT_EQ(CellIndex(1, 1), 0);
  EXPECT_EQ(CellIndex(1, 15), 14);
  EXPECT_EQ(CellIndex(2, 1), 15);
  EXPECT_EQ(CellIndex(20, 15), kCells - 1);
}

// Places a D/A block the way the editor does: kind and param1 = 300 first, then the number.
int32_t PlaceDa(Diagram& g, int col, int row) {
  ElementCell& c = Element(g, col, row);
  c.kind = KindDA;
  c.param1 = 300;
  // The new cell already has its kind, so its own 300 takes part in the search; being far above
  // the first gap it does not change the result. The flag true searches blocks, false searches
  // sources.
  int32_t n = FirstFreeNumber(g, true, KindDA);
  c.param1 = n;
  return n;
}

TEST(FirstFreeNumber, CountsUpAndReusesFreedNumbers) {
  auto g = FreshDiagram();
  EXPECT_EQ(PlaceDa(*g, 5, 5), 1);
  EXPECT_EQ(PlaceDa(*g, 1, 1), 2);  // earlier in grid order, still the next number
  // Emptying the cell is enough to free its number, as no separate list of used numbers is updated
  // here.
  Element(*g, 5, 5) = ElementCell{};
  EXPECT_EQ(PlaceDa(*g, 7, 2), 1);
}

TEST(FirstFreeNumber, FindsTheGap) {
  struct Case {
    std::vector<double> existing;
    int32_t expected;
  };
  const Case cases[] = {
      {{1, 2, 4}, 3},
      {{4, 2, 1}, 3},
      {{2, 3}, 1},
      {{1, 1, 2}, 3},        // duplicates from a loaded file
      {{1.4, 2.6}, 2},       // rounded: 1 and 3
      {{-5, 0, 1, 2}, 3},    // numbers below 1 name no entry
  };
  for (const Case& c : cases) {
    auto g = FreshDiagram();
    int row = 1;
    for (double v : c.existing) {
      Element(*g, 2, row).kind = KindDA;
      Element(*g, 2, row).param1 = v;
      ++row;
    }
    // Other kinds and sources do not count.
    Element(*g, 3, 1).kind = KindPT1;
    // A 3 under another kind would spoil the first case: counted in, 1, 2, 4 and 3 would give 5
    // instead of 3.
    Element(*g, 3, 1).param1 = 3;
    Signal(*g, 2, 1).kind = SignalStep;
    Signal(*g, 2, 1).param1 = 3;
    EXPECT_EQ(PlaceDa(*g, 9, 9), c.expected) << "case starting " << c.existing.front();
  }
}

TEST(FirstFreeNumber, SourcesCountPerKind) {
  auto g = FreshDiagram();
  Signal(*g, 1, 1) = SignalCell{SignalStep, 1};
  Signal(*g, 1, 2) = SignalCell{SignalAD, 1};
  Signal(*g, 1, 3) = SignalCell{SignalAD, 2};
  Signal(*g, 4, 4) = SignalCell{SignalStep, 300};
  EXPECT_EQ(FirstFreeNumber(*g, false, SignalStep), 2);
  // The cell's 300 moves from the steps to the A/D sources, which then hold 1, 2 and 300, leaving
  // 3 as the first gap.
  Signal(*g, 4, 4) = SignalCell{SignalAD, 300};
  EXPECT_EQ(FirstFreeNumber(*g, false, SignalAD), 3);
}

class Geometry : public ::testing::Test {
 protected:
  void SetUp() override { InitGeometry(geo, 1023, 767); }
  DiagramGeometry geo;
  ViewState view;
};

TEST_F(Geometry, DerivesSizesByIntegerDivision) {
  EXPECT_EQ(geo.CellWidth, 127);
  EXPECT_EQ(geo.CellHeight, 85);
  EXPECT_EQ(geo.GapX, 68);
  EXPECT_EQ(geo.GapY, 63);
  // The pitch is cell plus gap: 127 + 68 across and 85 + 63 down.
  EXPECT_EQ(geo.PitchX, 195);
  EXPECT_EQ(geo.PitchY, 148);
  EXPECT_EQ(geo.AreaLeft, 103);
  EXPECT_EQ(geo.AreaTop, 21);
  EXPECT_EQ(geo.AreaRight, 1023 - 26);
  EXPECT_EQ(geo.AreaBottom, 767 - 30);
}

TEST_F(Geometry, CellRectangleLeavesTheGapLeftAndAbove) {
  PixelRect r = CellRect(geo, view, 2, 3);
  // Column 2 starts one pitch in, at 195; after the gap of 68 the cell runs from 263 to 390, and
  // the left edge of the area, 103, is added.
  EXPECT_EQ(r.left, 195 + 68 + 103);
  EXPECT_EQ(r.right, 2 * 195 + 103);
  EXPECT_EQ(r.top, 2 * 148 + 63 + 21);
  EXPECT_EQ(r.bottom, 3 * 148 + 21);
  EXPECT_EQ(r.right - r.left, geo.CellWidth);
}

TEST_F(Geometry, ZoomAndScrollRoundHalvesToEven) {
  view.ZoomFactor = 2.0;
  view.ScrollX = 1;
  // Left of column 1: (68 - 1) / 2 = 33.5 -> 34; right: (195 - 1) / 2 = 97.
  PixelRect r = CellRect(geo, view, 1, 1);
  // Rounding comes before the area's left edge is added: 33.5 + 103 = 136.5 would round to the
  // even 136, while 34 + 103 gives 137.
  EXPECT_EQ(r.left, 34 + 103);
  EXPECT_EQ(r.right, 97 + 103);
  view.ScrollX = 3;  // (68 - 3) / 2 = 32.5 -> 32
  EXPECT_EQ(CellRect(geo, view, 1, 1).left, 32 + 103);
}

TEST_F(Geometry, NormalAndMirroredBlockPoints) {
  // Normal: output at the middle of the right edge, summation circle 1/12 in from the left.
  PixelPoint out = OutputPoint(geo, view, 2, 3, false);
  EXPECT_EQ(out.x, 2 * 195 + 103);
  EXPECT_EQ(out.y, 21 + 444 - 42);  // 3 * 148 - 85 / 2 = 401.5 -> 402 (halves to even)
  PixelPoint in = InputPoint(geo, view, 2, 3, false);
  EXPECT_EQ(in.x, 103 + 263 + 11);  // 127 / 12 = 10.58 -> 11
  EXPECT_EQ(in.y, out.y);
  // Mirrored: output on the left edge, summation circle at 11/12 of the width.
  PixelPoint mout = OutputPoint(geo, view, 2, 3, true);
  EXPECT_EQ(mout.x, 2 * 195 - 127 + 103);
  PixelPoint min = InputPoint(geo, view, 2, 3, true);
  EXPECT_EQ(min.x, 103 + 263 + 116);  // 11 * 127 / 12 = 116.4 -> 116
  EXPECT_EQ(mout.x, CellRect(geo, view, 2, 3).left);
}

TEST_F(Geometry, CornerPercentagesOfThePitch) {
  PixelPoint half = CornerPixel(geo, view, CornerPoint{2, 3, 50, 50});
  EXPECT_EQ(half.x, 103 + 292);  // 195 + 97.5 = 292.5 -> 292
  EXPECT_EQ(half.y, 21 + 296 + 74);
  // 10 % of the pitch lies in the gap left of and above the cell.
  PixelPoint gap = CornerPixel(geo, view, CornerPoint{2, 3, 10, 10});
  PixelRect cell = CellRect(geo, view, 2, 3);
  // 10 % of the pitch of 195 is 19.5 pixels, less than the gap of 68, so the point lies between
  // the two cells.
  EXPECT_LT(gap.x, cell.left);
  EXPECT_GT(gap.x, CellRect(geo, view, 1, 3).right);
  EXPECT_LT(gap.y, cell.top);
  // Percentages from a file may be huge; the result saturates instead of overflowing.
  PixelPoint far = CornerPixel(geo, view, CornerPoint{20, 15, 2000000000, -2000000000});
  // 2000000000 % of a pitch of 195 is 3.9e9 pixels, above the 32-bit limit of 2147483647.
  EXPECT_GT(far.x, 1000000);
  EXPECT_LT(far.y, -1000000);
}

TEST_F(Geometry, CellUnderAPoint) {
  view.ExtentWidth = geo.AreaRight - geo.AreaLeft;
  view.ExtentHeight = geo.AreaBottom - geo.AreaTop;
  PixelRect r = CellRect(geo, view, 2, 3);
  CellRef c;
  ASSERT_TRUE(CellAt(geo, view, r.left + 1, r.top + 1, c));
  EXPECT_EQ(c.col, 2);
  EXPECT_EQ(c.row, 3);
  EXPECT_FALSE(CellAt(geo, view, r.left, r.top + 5, c));  // on the edge: not strictly inside
  EXPECT_FALSE(CellAt(geo, view, r.left - 5, r.top + 5, c));  // in the gap
  // Outside the scanned extent nothing is found, and a huge extent never leaves the grid.
  PixelRect far = CellRect(geo, view, 20, 15);
  // The cell begins 3773 pixels into the grid, but the scanned width is 894.
  EXPECT_FALSE(CellAt(geo, view, far.left + 1, far.top + 1, c));
  view.ExtentWidth = view.ExtentHeight = 100000000;
  ASSERT_TRUE(CellAt(geo, view, far.left + 1, far.top + 1, c));
  EXPECT_EQ(c.col, 20);
  EXPECT_EQ(c.row, 15);
  PixelRect beyond = CellRect(geo, view, 21, 16);
  EXPECT_FALSE(CellAt(geo, view, beyond.left + 1, beyond.top + 1, c));
}

// Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. NaN and 1e10, which is beyond
// 32 bits, are refused through the return value, so a caller has to check it before using v.
TEST(NearestInt32, RoundsHalvesToEvenAndRefusesTheUnrepresentable) {
  int32_t v = 0;
  ASSERT_TRUE(NearestInt32(2.5, v));
  EXPECT_EQ(v, 2);
  ASSERT_TRUE(NearestInt32(3.5, v));
  EXPECT_EQ(v, 4);
  ASSERT_TRUE(NearestInt32(-1.5, v));
  EXPECT_EQ(v, -2);
  EXPECT_FALSE(NearestInt32(1e10, v));
  EXPECT_FALSE(NearestInt32(std::nan(""), v));
}

}  // namespace
}  // namespace tavo

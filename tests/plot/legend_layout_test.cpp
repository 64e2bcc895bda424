/*
 * Checks where LayoutLegend puts the sample lines and labels of a legend, in one column or
 * several, and how it moves the legend to keep it on the screen. The position goes in and comes
 * back through x and y as fractions of the largest pixel coordinates, while the entries are in
 * pixels.
 */
#include "plot/legend_layout.h"

#include <gtest/gtest.h>

namespace tavo {
namespace {

// The 90 pixels are a 30 pixel sample line, a gap of 10 and the label width of 50, so labels
// starting at 749 end at 799.
TEST(LegendLayout, OneColumnMovesLeftToFitAndStacksEntries) {
  float x = 0.92f, y = 0.1f;
  const LegendLayout l = LayoutLegend(false, x, y, 2, 50, 16, 799, 599);
  EXPECT_FLOAT_EQ(x, (799.0f - 90) / 799);
  EXPECT_FLOAT_EQ(y, 0.1f);
  ASSERT_EQ(l.count, 2);
  struct Want { PlotPixel from, to, label; };
  const Want want[] = {{{709, 84}, {739, 84}, {749, 92}}, {{709, 116}, {739, 116}, {749, 124}}};
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(l.entries[i].lineFrom, want[i].from);
    EXPECT_EQ(l.entries[i].lineTo, want[i].to);
    EXPECT_EQ(l.entries[i].labelAt, want[i].label);
    EXPECT_EQ(l.entries[i].thickness, 1);
  }
}

// Six entries of 2 * 40 pixels need 480, and 599 - 480 = 119; the last label then lies at 599.
TEST(LegendLayout, OneColumnMovesUpWhenTooLow) {
  float x = 0.1f, y = 0.9f;
  const LegendLayout l = LayoutLegend(false, x, y, 6, 50, 40, 799, 599);
  EXPECT_FLOAT_EQ(y, 119.0f / 599);
  EXPECT_EQ(l.entries[0].labelAt.y, 40 + 119 + 40);
  EXPECT_EQ(l.entries[5].labelAt.y, 11 * 40 + 119 + 40);
}

TEST(LegendLayout, WideLabelGivesOneColumnAtTheRightEdge) {
  float x = 0.92f, y = 0.1f;
  const LegendLayout l = LayoutLegend(true, x, y, 3, 200, 16, 799, 599);
  EXPECT_FLOAT_EQ(x, (799.0f - 260) / 799);
  EXPECT_EQ(l.columns, 1);
  EXPECT_EQ(l.rows, 4);  // count div columns + 1
  EXPECT_EQ(l.entries[1].lineFrom, (PlotPixel{539, 100}));
  EXPECT_EQ(l.entries[1].lineTo, (PlotPixel{569, 100}));
  EXPECT_EQ(l.entries[1].labelAt, (PlotPixel{579, 108}));
  EXPECT_EQ(l.entries[1].thickness, 3);
}

// A column is 40 + 60 = 100 pixels wide. The fifth entry returns to the first column, 32 pixels
// lower.
TEST(LegendLayout, ColumnsFillRowByRow) {
  float x = 0.5f, y = 0.1f;
  const LegendLayout l = LayoutLegend(true, x, y, 6, 40, 16, 799, 599);
  EXPECT_EQ(l.columns, 4);  // rnd(399.5) = 400 div 100
  EXPECT_EQ(l.rows, 2);
  const PlotPixel labels[6] = {{440, 76}, {540, 76}, {640, 76}, {740, 76}, {440, 108}, {540, 108}};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(l.entries[i].labelAt, labels[i]) << i;
}

TEST(LegendLayout, EmptyAndTooMany) {
  float x = 0.92f, y = 0.1f;
  EXPECT_EQ(LayoutLegend(true, x, y, 0, 50, 16, 799, 599).count, 0);
  EXPECT_FLOAT_EQ(x, 0.92f);  // nothing moves without entries
  EXPECT_EQ(LayoutLegend(false, x, y, 9, 50, 16, 799, 599).count, 6);
}

}  // namespace
}  // namespace tavo

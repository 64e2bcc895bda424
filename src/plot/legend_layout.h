// Placement of the time plot's legend: up to six entries, each a sample line of the curve's style
// and its label, in one column or in columns side by side. Pure pixel arithmetic; the time-plot
// screen draws the lines and writes the labels.
#pragma once

#include <array>
#include <cstdint>

#include "plot/plot_frame.h"

namespace tavo {

constexpr int kLegendEntries = 6;

struct LegendEntryPlace {
  PlotPixel lineFrom, lineTo;  // the sample line
  int thickness = 1;           // 1 in one column, 3 in columns
  PlotPixel labelAt;           // where the label is written (in the saved text justification)
};

struct LegendLayout {
  int32_t count = 0;  // entries placed, 0..6
  int32_t columns = 1, rows = 0;
  std::array<LegendEntryPlace, kLegendEntries> entries{};
};

// Lays out `count` entries (capped at 6) whose longest label is labelWidth by labelHeight pixels on a
// surface of maxX by maxY. legendX and legendY (fractions of maxX and maxY, the top-left corner) are
// moved when the legend would not fit, and the moved values are meant to stay.
//   one column: the corner moves left so that 40 + labelWidth fit, up so that 2 labelHeight count
//     fit; entry i (1-based) has its line at y = (2i - 1) th + Y + th div 2 from X to X + 30 and its
//     label at (X + 40, (2i - 1) th + Y + th).
//   columns: the corner moves left so that 60 + labelWidth fit; columns = rnd((1 - legendX) maxX)
//     div (labelWidth + 60), at least 1; rows = count div columns + 1; the corner moves up so that
//     the rows fit; entries go row by row, each cell labelWidth + 60 wide and 2 th high.
LegendLayout LayoutLegend(bool grid, float& legendX, float& legendY, int32_t count, int32_t labelWidth,
                          int32_t labelHeight, int32_t maxX, int32_t maxY);

}  // namespace tavo

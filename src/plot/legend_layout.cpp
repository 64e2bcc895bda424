/*
 * Computes pixel positions for the legend's sample lines and labels, either stacked in one column
 * or filled row by row into equal cells. The corner is first shifted left and up as far as the
 * contents need, which changes the caller's fractions, and the entries are then placed from the
 * corner as rounded after the shift.
 */
#include "plot/legend_layout.h"

#include <algorithm>

namespace tavo {

LegendLayout LayoutLegend(bool grid, float& legendX, float& legendY, int32_t count, int32_t tw, int32_t th,
                          int32_t maxX, int32_t maxY) {
  LegendLayout out;
  const int32_t n = std::clamp(count, 0, kLegendEntries);
  if (n == 0) return out;
  const float fx = static_cast<float>(maxX), fy = static_cast<float>(maxY);
  // Both lambdas read the fractions by reference, so calling them again after a shift gives the
  // moved corner.
  auto rndX = [&] { return RoundHalfEven(static_cast<double>(fx) * legendX); };
  auto rndY = [&] { return RoundHalfEven(static_cast<double>(fy) * legendY); };
  out.count = n;
  if (!grid) {
    // With maxX 640, tw 100 and legendX 0.9, 576 + 140 exceeds 640, so legendX becomes 500 / 640 =
    // 0.78125.
    if (rndX() + 40 + tw > maxX) legendX = static_cast<float>(maxX - 40 - tw) / fx;
    if (rndY() + 2 * th * n > maxY) legendY = static_cast<float>(maxY - 2 * th * n) / fy;
    const int32_t X = rndX(), Y = rndY();
    out.columns = 1;
    out.rows = n;
    for (int32_t i = 1; i <= n; ++i) {
      const int32_t yi = (2 * (i - 1) + 1) * th + Y;
      LegendEntryPlace& e = out.entries[static_cast<size_t>(i - 1)];
      e.lineFrom = {X, yi + th / 2};
      e.lineTo = {X + 30, yi + th / 2};
      e.thickness = 1;
      e.labelAt = {X + 40, yi + th};
    }
    return out;
  }
  if (rndX() + 60 + tw > maxX) legendX = static_cast<float>(maxX - 60 - tw) / fx;
  const int32_t X = rndX();
  const int32_t cell = tw + 60;
  int32_t columns = cell > 0 ? RoundHalfEven(static_cast<double>(1.0f - legendX) * fx) / cell : 1;
  if (columns < 1) columns = 1;
  // The rows depend on the columns, so the vertical shift has to wait until here. Six entries in
  // two columns give 4: a full last row still reserves one more.
  const int32_t rows = n / columns + 1;
  if (rndY() + 2 * th * rows > maxY) legendY = static_cast<float>(maxY - 2 * th * rows) / fy;
  const int32_t Y = rndY();
  out.columns = columns;
  out.rows = rows;
  for (int32_t j = 0; j < n; ++j) {
    // With two columns, j = 3 lands in r = 2, c = 2, one cell right of and 2 * th beyond the
    // corner.
    const int32_t r = j / columns + 1, c = j % columns + 1;
    const int32_t x = cell * (c - 1) + X;
    const int32_t y = 2 * th * (r - 1) + Y;
    LegendEntryPlace& e = out.entries[static_cast<size_t>(j)];
    e.lineFrom = {x, y + th / 2};
    e.lineTo = {x + 30, y + th / 2};
    e.thickness = 3;
    e.labelAt = {x + 40, y + th};
  }
  return out;
}

}  // namespace tavo

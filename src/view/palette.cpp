/*
 * Ties the palette's picture to its meaning: a click's height becomes a row, and page, row and
 * half become a tool with a code. Looking up an action changes no state. Drawing takes its sizes
 * from app.shell and puts the fill and line settings back afterwards.
 */
#include "view/palette.h"

#include <algorithm>

#include "draw/kept_settings.h"
#include "device/screen_device.h"
#include "view/diagram_drawing.h"
#include "ui/app_context.h"
#include "ui/dialogs.h"

namespace tavo {

// The first lower edge that lies below y decides the row. With MaxY 479 a row is 39 high; for a
// top of 20, y = 100 is past 59 and 98 but under 137, which gives row 3. From the end of row 7
// downwards the result is 0.
int PaletteRowAt(App& app, int32_t y) {
  int32_t c = MaxY(app.dev) / 12;
  int32_t top = app.geometry.AreaTop;
  for (int k = 1; k <= 7; ++k) {
    if (k == 1 ? (top < y && y < top + c) : (y < top + k * c)) return k;
  }
  return 0;
}

PaletteAction PaletteButtonAction(int page, int row, bool right) {
  using T = PaletteTool;
  // The tables below are indexed with row - 1, so this check must stay in front of them.
  if (row < 1 || row > 7) return {};
  if (page == 2) {
    // An empty entry has the tool None. Test the tool and not the code, because {Source, 0} on the
    // right of row 7 is a real action.
    static const PaletteAction left2[7] = {{T::Source, 1}, {T::Source, 3}, {T::Source, 5}, {},
                                           {T::Source, 9}, {},             {T::EditSourceParams, 0}};
    static const PaletteAction right2[7] = {{T::Source, 2}, {T::Source, 4}, {T::Source, 6}, {},
                                            {},             {T::Source, 12}, {T::Source, 0}};
    return right ? right2[row - 1] : left2[row - 1];
  }
  // Rows 6 and 7 are shared by the pages other than 2. Returning here also keeps the five-entry
  // tables below within bounds.
  if (row == 6) return {right ? T::EditBlockParams : T::ToggleSumSide, 0};
  if (row == 7) return {right ? T::Mark : T::Connect, 0};
  if (page == 3) {
    // Code 0 marks a button without a block: row 3 gives None on the left and block 106 on the
    // right.
    static const int left3[5] = {101, 103, 0, 107, 0};
    static const int right3[5] = {102, 104, 106, 108, 0};
    int code = right ? right3[row - 1] : left3[row - 1];
    return code ? PaletteAction{T::Block, code} : PaletteAction{};
  }
  static const int left1[5] = {1, 3, 5, 7, 9};
  static const int right1[5] = {2, 4, 6, 8, 10};
  return {T::Block, right ? right1[row - 1] : left1[row - 1]};
}

void DrawPaletteColumn(App& app) {
  Device& d = app.dev;
  const int32_t w = app.shell.PaletteHalf, h = app.shell.PaletteRow, top = app.geometry.AreaTop;
  int fillPattern, fillColor;
  // The fill is saved by hand because the KeptSettings below is asked for the line settings alone.
  GetFillSettings(d, fillPattern, fillColor);
  KeptSettings kept(d, KeptSettings::Line);
  SetLineStyle(d, 0, 0, 1);
  ClearBox(app, 0, top, 2 * w - 1, top + 7 * h);
  SetFillStyle(d, 0, app.shell.backColorIndex);
  for (int r = 1; r <= 7; ++r)
    for (int c = 1; c <= 2; ++c) DrawRectangle(d, w * (c - 1), top + (r - 1) * h, w * c - 1, top + r * h);
  // The page button is an eighth row, as wide as both columns together.
  DrawRectangle(d, 0, top + 7 * h, 2 * w - 1, top + 8 * h);
  // The page button's arrow points on to the next page.
  const int32_t ay = top + 7 * h + h / 2, ax1 = w / 2, ax2 = 2 * w - w / 2, head = std::max(3, h / 6);
  DrawLine(d, ax1, ay, ax2, ay);
  DrawLine(d, ax2, ay, ax2 - head, ay - head);
  DrawLine(d, ax2, ay, ax2 - head, ay + head);
  DrawPalette(app);
  SetFillStyle(d, fillPattern, fillColor);
}

}  // namespace tavo

/*
 * Keeps zoom, scrollable extent and scroll thumbs, and repaints the diagram area from them. The
 * thumb positions lead: DrawScrollBars derives the thumb lengths and scroll offsets from them, the
 * extent and the area size, and RedrawView then draws the diagram with these offsets. The zoom and
 * extent functions change the view state and finish with a full redraw, which makes the change
 * visible. Extents are in unzoomed diagram pixels, while thumbs are in screen pixels.
 */
#include "view/diagram_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "draw/kept_settings.h"
#include "device/screen_device.h"
#include "view/diagram_drawing.h"
#include "ui/app_context.h"
#include "ui/dialogs.h"
#include "ui/pointer.h"

namespace tavo {
namespace {

// The upper limit is applied first, so the lower one wins if the two ever cross.
int32_t Clamp32(int64_t v, int64_t lo, int64_t hi) { return static_cast<int32_t>(std::max(lo, std::min(v, hi))); }

// The thumb length for the area size a, the extent e and the thumb's start, shortened until the
// thumb ends before the area's far edge (and at least once).
int32_t ThumbLength(int32_t a, double zoom, int32_t extent, int32_t thumbStart, int32_t areaEnd) {
  // The visible share of the extent, applied to the track: area 400, zoom 1 and extent 800 give
  // 200, and 199 after the deduction below. With the thumb starting 100 before the area's end, it
  // is cut to 99.
  double raw = std::rint(static_cast<double>(a) * zoom / extent * a);
  // An extent of 0 makes the quotient infinite or not a number, which can't be converted to an
  // integer; a huge length stands in and the area's end then limits it.
  int64_t length = std::isfinite(raw) ? static_cast<int64_t>(std::clamp(raw, -4.0e9, 4.0e9)) : int64_t(4e9);
  return Clamp32(std::min<int64_t>(length - 1, static_cast<int64_t>(areaEnd) - thumbStart - 1), INT32_MIN, INT32_MAX);
}

void DrawScrollBars(App& app) {
  Device& d = app.dev;
  const DiagramGeometry& g = app.geometry;
  ViewState& v = app.view;
  ShellState& s = app.shell;
  const int32_t mx = MaxX(d), my = MaxY(d);
  const int32_t aw = g.AreaRight - g.AreaLeft, ah = g.AreaBottom - g.AreaTop;
  s.ThumbLengthX = ThumbLength(aw, v.ZoomFactor, v.ExtentWidth, v.ThumbX, g.AreaRight);
  s.ThumbLengthY = ThumbLength(ah, v.ZoomFactor, v.ExtentHeight, v.ThumbY, g.AreaBottom);
  // The thumb's distance from the track's start, scaled up to the extent: 100 pixels into an area
  // of 400 with an extent of 800 scrolls by 200.
  v.ScrollX = NearestPixel(static_cast<double>(v.ThumbX - g.AreaLeft) / aw * v.ExtentWidth);
  v.ScrollY = NearestPixel(static_cast<double>(v.ThumbY - g.AreaTop) / ah * v.ExtentHeight);

  // The bars lie outside the diagram area, so its viewport can't be in force here.
  SetViewPort(d, 0, 0, mx, my, true);
  ClearBox(app, g.AreaRight + 3, g.AreaTop + 2, mx - 2, g.AreaBottom - 1);
  ClearBox(app, g.AreaLeft + 2, g.AreaBottom + 3, g.AreaRight - 1, my - 2);
  FillBar(d, g.AreaRight + 3, v.ThumbY, mx - 2, v.ThumbY + s.ThumbLengthY);
  Invert_Range(d, g.AreaRight + 3, v.ThumbY, mx - 2, v.ThumbY + s.ThumbLengthY);
  FillBar(d, v.ThumbX, g.AreaBottom + 3, v.ThumbX + s.ThumbLengthX, my - 2);
  Invert_Range(d, v.ThumbX, g.AreaBottom + 3, v.ThumbX + s.ThumbLengthX, my - 2);

  const int32_t z = my - (2 * my) / 12;
  // The whole text line goes, not only its lower part, so no stroke of the old factor remains.
  const int32_t textTop = std::min(z + 2, z + 10 - TextHeight(d, "0"));
  ClearBox(app, 1, textTop, 2 * app.shell.PaletteHalf - 1, z + 10);
  // ZoomFit gives a factor below 1 when the extent is smaller than the area. It is raised here,
  // before the text is written and before RedrawView places any block.
  if (v.ZoomFactor < 1) v.ZoomFactor = 1;
  OutTextXY(d, 20, z + 10, ZoomFactorText(v.ZoomFactor));
}

}  // namespace

// The cut doesn't round: 1.5 gives 1.500, while 12.3456 is formatted as 12.346 and shown as 12.34.
std::string ZoomFactorText(double factor) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%5.3f", factor);
  return std::string(buffer).substr(0, 5);
}

// The floor of 4 also holds for an empty diagram. ExtentToBlocks subtracts 4 and relies on it to
// avoid an extent smaller than the area.
int HighestUsedColumn(const App& app) {
  int highest = 4;
  for (int c = 1; c <= kColumns; ++c)
    for (int r = 1; r <= kRows; ++r)
      if (Element(app.diagram, c, r).kind != KindNone) highest = std::max(highest, c);
  return highest;
}

int HighestUsedRow(const App& app) {
  int highest = 4;
  for (int c = 1; c <= kColumns; ++c)
    for (int r = 1; r <= kRows; ++r)
      if (Element(app.diagram, c, r).kind != KindNone) highest = std::max(highest, r);
  return highest;
}

// Mode 1 renews the scroll bars like mode 0, but neither clears the area nor resets the frames.
// Blocks are drawn first, then sources, then connections, so lines lie on top. On return the
// viewport is the whole screen and the line thickness 1.
void RedrawView(App& app, int mode) {
  Device& d = app.dev;
  const DiagramGeometry& g = app.geometry;
  ViewState& v = app.view;
  ShellState& s = app.shell;
  // Decided once, so hiding and showing the pointer stay paired.
  const bool hide = !v.pointerStaysDuringRedraw;
  if (hide) HidePointer(app);
  // DrawBlock uses these fields for cells with a nonzero BlockNo, so a full redraw takes their
  // frames back to the normal look.
  if (mode == 0) {
    for (ElementCell& cell : app.diagram.elements) {
      cell.frameLineStyle = 0;
      cell.frameThickness = 3;
      cell.frameColor = s.drawColorIndex;
    }
  }
  // Has to come before the viewport is set and the objects are drawn: it switches to the whole
  // screen and computes the scroll offsets they need.
  if (mode == 0 || mode == 1) DrawScrollBars(app);
  SetViewPort(d, g.AreaLeft, g.AreaTop, g.AreaRight, g.AreaBottom, true);
  // Must follow the change of viewport, or it would clear more than the diagram area.
  if (mode == 0) ClearViewPort(d);
  SetDrawColor(d, s.drawColorIndex);
  SetBackColor(d, s.backColorIndex);
  if (app.options.ShowGrid) {
    int fillPattern, fillColor;
    GetFillSettings(d, fillPattern, fillColor);
    SetFillStyle(d, 0, s.backColorIndex);
    SetLineStyle(d, 1, 0, 1);
    // Counts whole pitches, so 630 with a pitch of 100 gives 6 columns; a pitch of 0 gives no grid
    // instead of a division by zero.
    const int cols = g.PitchX > 0 ? v.ExtentWidth / g.PitchX : 0;
    const int rows = g.PitchY > 0 ? v.ExtentHeight / g.PitchY : 0;
    for (int i = 1; i <= std::min(cols, kColumns); ++i) {
      for (int j = 1; j <= std::min(rows, kRows); ++j) {
        PixelRect r = CellRect(g, v, i, j);
        DrawRectangle(d, r.left - g.AreaLeft, r.top - g.AreaTop, r.right - g.AreaLeft, r.bottom - g.AreaTop);
      }
    }
    SetLineStyle(d, 0, 0, 1);
    SetFillStyle(d, fillPattern, fillColor);
  }
  // The pen that unmarked sources and unmarked blocks without a number inherit; connections set
  // their own thickness.
  SetLineStyle(d, 0, 0, 3);
  for (int c = 1; c <= kColumns; ++c)
    for (int r = 1; r <= kRows; ++r) DrawBlock(app, c, r, Element(app.diagram, c, r).kind);
  for (int c = 1; c <= kColumns; ++c)
    for (int r = 1; r <= kRows; ++r) DrawSource(app, c, r, Signal(app.diagram, c, r).kind);
  for (int n = 1; n <= app.diagram.ConnectionCount && n <= kMaxConnections; ++n) DrawConnection(app, n);
  SetViewPort(d, 0, 0, MaxX(d), MaxY(d), true);
  int style, pattern, thickness;
  GetLineSettings(d, style, pattern, thickness);
  SetLineStyle(d, style, pattern, 1);
  if (hide) ShowPointer(app, app.mouse.x, app.mouse.y);
}

void ZoomOne(App& app) {
  app.view.ZoomFactor = 1.0;
  app.view.ScrollX = app.view.ScrollY = 0;
  RedrawView(app, 0);
}

void ZoomFit(App& app) {
  const DiagramGeometry& g = app.geometry;
  ViewState& v = app.view;
  // The larger ratio decides, so both directions fit: an extent of 800 by 900 in an area of 400 by
  // 300 gives 2 and 3, hence 3.
  v.ZoomFactor = std::max(static_cast<double>(v.ExtentWidth) / (g.AreaRight - g.AreaLeft),
                          static_cast<double>(v.ExtentHeight) / (g.AreaBottom - g.AreaTop));
  v.ThumbX = g.AreaLeft + 2;
  v.ThumbY = g.AreaTop + 2;
  RedrawView(app, 0);
}

void ExtentRowMore(App& app) {
  ViewState& v = app.view;
  // Tested before growing, so with a pitch of 100 a height of 1460 still becomes 1560, while 1500
  // stays.
  if (v.ExtentHeight >= 15 * app.geometry.PitchY) return;
  v.ExtentHeight += app.geometry.PitchY;
  RedrawView(app, 0);
}

void ExtentColumnMore(App& app) {
  ViewState& v = app.view;
  // The same test for columns, with a limit of 20 pitches.
  if (v.ExtentWidth >= 20 * app.geometry.PitchX) return;
  v.ExtentWidth += app.geometry.PitchX;
  RedrawView(app, 0);
}

void ExtentRowLess(App& app) {
  ViewState& v = app.view;
  const int32_t pitch = app.geometry.PitchY;
  // Keeps the used rows inside the extent. With row 6 the highest used and a pitch of 100, 750
  // shrinks to 650 but 700 stays. As the highest row is at least 4, the second limit is never
  // below the first, which merely saves the scan.
  if (v.ExtentHeight <= 5 * pitch || v.ExtentHeight <= (HighestUsedRow(app) + 1) * pitch) return;
  v.ExtentHeight -= pitch;
  RedrawView(app, 0);
}

void ExtentColumnLess(App& app) {
  ViewState& v = app.view;
  const int32_t pitch = app.geometry.PitchX;
  if (v.ExtentWidth <= 5 * pitch || v.ExtentWidth <= (HighestUsedColumn(app) + 1) * pitch) return;
  v.ExtentWidth -= pitch;
  RedrawView(app, 0);
}

namespace {

// The scrollable size that holds every block: the area plus a pitch per used column (row) beyond
// the fourth.
void ExtentToBlocks(App& app) {
  const DiagramGeometry& g = app.geometry;
  ViewState& v = app.view;
  // An area 640 wide with column 6 the highest used and a pitch of 150 gives 640 + 300 = 940.
  v.ExtentWidth = (g.AreaRight - g.AreaLeft) + (HighestUsedColumn(app) - 4) * g.PitchX;
  v.ExtentHeight = (g.AreaBottom - g.AreaTop) + (HighestUsedRow(app) - 4) * g.PitchY;
  v.ZoomFactor = 1.0;
}

}  // namespace

// Stays at factor 1, so a large diagram may need scrolling; ZoomFit shrinks it instead.
void FitToBlocks(App& app) {
  const DiagramGeometry& g = app.geometry;
  ExtentToBlocks(app);
  app.view.ThumbX = g.AreaLeft + 2;
  app.view.ThumbY = g.AreaTop + 2;
  RedrawView(app, 0);
}

void ShowLoadedDiagram(App& app) {
  RedrawView(app, 0);
  // Must precede ZoomFit, which computes its factor from this extent and replaces the 1 set here.
  ExtentToBlocks(app);
  ZoomFit(app);
}

// Laid out upwards from the lower screen edge: the scroll pad takes the last row height, the zoom
// buttons the one above, with their caption over them.
void DrawViewControls(App& app) {
  Device& d = app.dev;
  const int32_t my = MaxY(d);
  const int32_t w = app.shell.PaletteHalf, h = app.shell.PaletteRow, top = app.geometry.AreaTop;
  int fillPattern, fillColor;
  GetFillSettings(d, fillPattern, fillColor);
  SetFillStyle(d, 0, app.shell.backColorIndex);
  KeptSettings kept(d, KeptSettings::Line);
  SetLineStyle(d, 0, 0, 1);

  const int32_t base = my - 2 * h;
  DrawLine(d, 0, base - 11, 2 * w, base - 11);
  OutTextXY(d, w - 16, base - top / 2 - 2, "Zoom");
  DrawRectangle(d, 1, base - 33, 2 * w + 1, base + 11);

  // Zoom buttons: 1:1, fit, factor.
  const int32_t third = 2 * w / 3;
  // Three equal parts of the column: a half width of 60 gives lines at 40, 80 and 120, with the
  // circles centred at 20, 60 and 100.
  for (int32_t x : {third, 2 * third, 2 * w}) DrawLine(d, x, base + 10, x, my - h);
  const int32_t cy = base + 10 + (h - 10) / 2;
  const int32_t centres[3] = {2 * w / 6, w, NearestPixel(5.0 * w / 3.0)};
  const int32_t radii[3] = {(h - 10) / 4, (h - 10) / 3 - 2, (h - 10) / 5 - 1};
  for (int i = 0; i < 3; ++i) {
    // Small rows make the radius negative, and the unsigned cast would turn it into a huge one: a
    // row height of 12 gives -1 for the third circle, drawn as 0.
    DrawCircle(d, centres[i], cy, static_cast<uint16_t>(std::max(0, radii[i])));
    const int32_t half = std::max(2, (h - 10) / 4 + 3);
    SetLineStyle(d, i == 1 ? 0 : 1, 0, 1);
    DrawRectangle(d, centres[i] - half, cy - half * 2 / 3, centres[i] + half, cy + half * 2 / 3);
  }
  SetLineStyle(d, 0, 0, 1);

  // Scroll pad: a column or row more on the left, less on the right, fit in the middle.
  const int32_t p = NearestPixel(4.0 * w / 5.0), q = NearestPixel(6.0 * w / 5.0);
  const int32_t s = (my - top) / 24;
  const int32_t padTop = my - h, split = my - s;
  for (int side = 0; side < 2; ++side) {
    const int32_t x1 = side == 0 ? 0 : q, x2 = side == 0 ? p : 2 * w;
    DrawRectangle(d, x1, padTop, x2, my);
    DrawLine(d, x1, split, x2, split);
    const int32_t bw = std::max(4, (x2 - x1) / 3), mid = (x1 + x2) / 2;
    // Upper half: a column beside a box; lower half: a row below a box.
    const int32_t uy1 = padTop + (split - padTop) / 4, uy2 = split - (split - padTop) / 4;
    DrawRectangle(d, mid - bw, uy1, mid, uy2);
    // Line style 1 sets the extra column apart from the box, and the extra row further down
    // likewise.
    SetLineStyle(d, 1, 0, 1);
    DrawRectangle(d, mid, uy1, mid + bw / 2, uy2);
    SetLineStyle(d, 0, 0, 1);
    const int32_t ly1 = split + (my - split) / 5, ly2 = my - (my - split) / 3;
    DrawRectangle(d, mid - bw / 2, ly1, mid + bw / 2, ly2);
    SetLineStyle(d, 1, 0, 1);
    DrawRectangle(d, mid - bw / 2, ly2, mid + bw / 2, ly2 + std::max(2, (my - split) / 5));
    SetLineStyle(d, 0, 0, 1);
  }
  DrawLine(d, p, padTop, q, padTop);
  OutTextXY(d, w - 7, padTop + 20, "W");
  OutTextXY(d, w - 4, padTop + 38, "I");
  OutTextXY(d, w - 8, padTop + 56, "N");

  DrawLine(d, 2 * w, top, 2 * w, my);
  SetFillStyle(d, fillPattern, fillColor);
}

void RedrawDiagramView(App& app) {
  // The wrapper also covers the case where RedrawView leaves the pointer alone because
  // pointerStaysDuringRedraw is set.
  WithoutPointer(app, [&] { RedrawView(app, 0); });
}

}  // namespace tavo

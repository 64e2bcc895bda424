// Device state, colours, screen set-up, viewport, the raster primitives and the region buffer.
// Everything that must follow the device's pixel rules (exclusive second corners, lines without
// their end pixel, pen styles, write modes, raster operations, clipping) works on the image bits
// directly; only text goes through QPainter (device_text.cpp).
#include "device/screen_device.h"
#include "device/simulated_card.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace tavo {

using device_detail::Box;

namespace {

// Format_RGB32 expects its unused top byte to be 0xFF, so the code here puts it back on each pixel
// value it computes.
constexpr uint32_t kOpaque = 0xFF000000u;
constexpr uint32_t kRgbMask = 0x00FFFFFFu;

// Pen patterns, one bit per pixel over a period of 24 pixels, restarted at the start of each line.
constexpr int kPatternPeriod = 24;
struct PenPattern {
  bool on[kPatternPeriod];
};
// Runs alternate between on and off, beginning with on: {9, 6, 3, 6} sets pixels 0 to 8, clears 9
// to 14, sets 15 to 17 and clears 18 to 23. Anything past the period is cut off.
constexpr PenPattern MakePattern(std::initializer_list<int> runs) {
  PenPattern p{};
  int i = 0;
  bool on = true;
  for (int run : runs) {
    for (int k = 0; k < run && i < kPatternPeriod; ++k) p.on[i++] = on;
    on = !on;
  }
  return p;
}
constexpr PenPattern kSolidPattern = MakePattern({24});
constexpr PenPattern kDottedPattern = MakePattern({3, 3, 3, 3, 3, 3, 3, 3});
constexpr PenPattern kDashDotPattern = MakePattern({9, 6, 3, 6});
constexpr PenPattern kDashedPattern = MakePattern({18, 6});
constexpr PenPattern kDashDotDotPattern = MakePattern({9, 3, 3, 3, 3, 3});

// Hands out a reference to one of the constants, not a copy, because a pen keeps its address and
// Ellipse recognises a solid pen by that address.
const PenPattern& PatternOf(LineStyle s) {
  switch (s) {
    case LineStyle::Dotted: return kDottedPattern;
    case LineStyle::DashDot: return kDashDotPattern;
    case LineStyle::Dashed: return kDashedPattern;
    case LineStyle::DashDotDot: return kDashDotDotPattern;
    case LineStyle::Solid: break;
  }
  return kSolidPattern;
}

// Direct access to the surface's 32-bit pixels.
struct Raster {
  // Stays null, with zero width and height, for a null surface image. Clipping to that empty size
  // is what keeps the painting loops from using it.
  uint32_t* bits = nullptr;
  int64_t stride = 0;  // in pixels
  int64_t width = 0, height = 0;
  uint32_t* row(int64_t y) const { return bits + y * stride; }
};

// Replaces the host's image through the reference when its format differs, so the raster code can
// treat a pixel as one 32-bit word.
QImage& SurfaceImage(Device& d) {
  QImage& img = d.host->surface();
  if (img.format() != QImage::Format_RGB32) img = img.convertToFormat(QImage::Format_RGB32);
  return img;
}

Raster RasterOf(Device& d) {
  QImage& img = SurfaceImage(d);
  Raster r;
  if (img.isNull()) return r;
  // Non-const bits() detaches a shared image and the pointer dies with the image data, so take a
  // fresh Raster for each operation instead of keeping one across event processing.
  r.bits = reinterpret_cast<uint32_t*>(img.bits());
  r.stride = img.bytesPerLine() / 4;
  r.width = img.width();
  r.height = img.height();
  return r;
}

// Disjoint boxes give crossed corners: columns 0 to 10 and 20 to 30 yield x1 = 20 and x2 = 10.
// Callers rely on empty() or on loops that then run zero times.
Box Intersect(const Box& a, const Box& b) {
  return {std::max(a.x1, b.x1), std::max(a.y1, b.y1), std::min(a.x2, b.x2), std::min(a.y2, b.y2)};
}

// A rectangle from two corners in either order, the larger corner exclusive.
Box Normalized(int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
  return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

// Viewport-relative rectangle to surface coordinates.
Box ToSurface(Device& d, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const Viewport& v = d.st.viewport;
  // Widening before the viewport origin is added keeps extreme 32-bit coordinates from
  // overflowing.
  return Normalized(int64_t(x1) + v.x1, int64_t(y1) + v.y1, int64_t(x2) + v.x1, int64_t(y2) + v.y1);
}

// Mode 1 undoes itself: pen 00FF00 on FF0000 gives FFFF00, and the same pen again gives FF0000
// back. Modes without a case of their own copy the pen.
uint32_t PenResult(int mode, uint32_t surface, Rgb pen) {
  uint32_t r;
  switch (mode) {
    case 1: r = surface ^ pen; break;
    case 2: r = surface | ~pen; break;
    case 3: r = surface & ~pen; break;
    case 4: r = ~surface; break;
    default: r = pen; break;
  }
  // The complements flip the top byte as well, so it is masked off and set to opaque again.
  return kOpaque | (r & kRgbMask);
}

bool HatchHit(FillStyle s, int64_t x, int64_t y) {
  // 8-pixel hatch cells anchored at the surface origin, so neighbouring fills join up.
  const uint64_t fall = uint64_t(x - y) & 7u, rise = uint64_t(x + y) & 7u;
  // The unsigned conversion keeps the remainder right for negative differences: at x = 2, y = 5, x
  // - y is -3, which gives fall = 5, while rise is 7, so neither diagonal is hit.
  switch (s) {
    case FillStyle::Horizontal: return (uint64_t(y) & 7u) == 0;
    case FillStyle::ForwardDiagonal: return fall == 0;   // falling to the right
    case FillStyle::BackwardDiagonal: return rise == 0;  // rising to the right
    case FillStyle::CrossHatch: return fall == 0 || rise == 0;
    case FillStyle::Solid: return true;
    case FillStyle::None: break;
  }
  return false;
}

// Does no clipping itself; the box must already lie inside the raster.
void FillSolid(const Raster& r, const Box& b, Rgb colour) {
  if (b.empty()) return;
  const uint32_t v = kOpaque | (colour & kRgbMask);
  for (int64_t y = b.y1; y < b.y2; ++y) std::fill(r.row(y) + b.x1, r.row(y) + b.x2, v);
}

// Pen painting: one pixel at a time through the write mode and the pen pattern.
struct Pen {
  Raster r;
  // Must lie inside the raster, as PenOf arranges, because plot tests a pixel against nothing else
  // before writing it.
  Box area;
  Rgb colour;
  int mode;
  const PenPattern* pattern;

  // The index must not be negative, or the remainder would address memory before the pattern.
  void plot(int64_t x, int64_t y, int64_t index) const {
    if (x < area.x1 || x >= area.x2 || y < area.y1 || y >= area.y2) return;
    if (!pattern->on[index % kPatternPeriod]) return;
    uint32_t* p = r.row(y) + x;
    *p = PenResult(mode, *p, colour);
  }

  // A straight run of count pixels from (x, y) in steps of (sx, sy) (axis-parallel), pattern
  // indices from index0; only the part inside the area is visited.
  void run(int64_t x, int64_t y, int64_t sx, int64_t sy, int64_t count, int64_t index0) const {
    if (count <= 0) return;
    // The first and last step still to be painted, both inclusive; limit narrows them once for
    // each axis.
    int64_t from = 0, to = count - 1;
    auto limit = [&](int64_t start, int64_t step, int64_t lo, int64_t hi) {
      if (step > 0) {
        // Starting at 5 with an area of columns 10 to 19, this gives steps 5 to 14, which are
        // exactly those columns.
        from = std::max(from, lo - start);
        to = std::min(to, hi - 1 - start);
      } else if (step < 0) {
        // The mirrored case: starting at 25 and going left into columns 10 to 19 gives steps 6 to
        // 15.
        from = std::max(from, start - (hi - 1));
        to = std::min(to, start - lo);
      } else if (start < lo || start >= hi) {
        // The run does not move along this axis and lies outside it. As from is at least 0, a last
        // step of -1 leaves nothing to paint.
        to = -1;
      }
    };
    limit(x, sx, area.x1, area.x2);
    limit(y, sy, area.y1, area.y2);
    // Steps are counted from the unclipped start, so clipping does not shift the pen pattern.
    for (int64_t i = from; i <= to; ++i) plot(x + sx * i, y + sy * i, index0 + i);
  }

  // The pixels of the line from (x1, y1) towards (x2, y2), the end pixel excluded. Only the steps
  // whose major coordinate lies inside the area are visited, so far-off lines cost nothing.
  void line(int64_t x1, int64_t y1, int64_t x2, int64_t y2) const {
    const int64_t dx = x2 - x1, dy = y2 - y1;
    const int64_t adx = std::llabs(dx), ady = std::llabs(dy);
    const int64_t n = std::max(adx, ady);
    // When both ends coincide nothing is painted, since the only pixel would be the excluded end.
    if (n == 0 || area.empty()) return;
    // The line advances one pixel per step along its longer axis; an exact diagonal counts as
    // x-major.
    const bool xMajor = adx >= ady;
    const int64_t sMaj = xMajor ? (dx > 0 ? 1 : -1) : (dy > 0 ? 1 : -1);
    const int64_t minorDelta = xMajor ? dy : dx;
    const int64_t sMin = minorDelta > 0 ? 1 : (minorDelta < 0 ? -1 : 0);
    const int64_t a = xMajor ? ady : adx;
    const int64_t maj0 = xMajor ? x1 : y1, min0 = xMajor ? y1 : x1;
    const int64_t lo = xMajor ? area.x1 : area.y1, hi = xMajor ? area.x2 : area.y2;
    int64_t from = sMaj > 0 ? lo - maj0 : maj0 - (hi - 1);
    int64_t to = sMaj > 0 ? hi - 1 - maj0 : maj0 - lo;
    from = std::max<int64_t>(from, 0);
    // Step n would be the end pixel, so n - 1 is the last one allowed.
    to = std::min(to, n - 1);
    if (from > to) return;
    // Minor offset at step i is floor((2 i a + n) / 2n), i.e. i a / n rounded; kept incrementally.
    const __int128 num = __int128(2) * from * a + n;
    // From and a can each come near 2^32, so the doubled product needs 128 bits, while quotient
    // and remainder fit in 64 again. For a line from (0, 0) to (5, 2), n = 5 and a = 2, and steps
    // 0 to 4 get the y offsets 0, 0, 1, 1, 2.
    int64_t q = int64_t(num / (2 * n));
    int64_t rem = int64_t(num % (2 * n));
    for (int64_t i = from; i <= to; ++i) {
      const int64_t maj = maj0 + sMaj * i, mn = min0 + sMin * q;
      if (xMajor) plot(maj, mn, i); else plot(mn, maj, i);
      rem += 2 * a;
      // As a is at most n, one step adds at most 2n, so a single subtraction brings the remainder
      // back into range.
      if (rem >= 2 * n) {
        rem -= 2 * n;
        ++q;
      }
    }
  }
};

// Takes a snapshot of colour, write mode and line style; later changes to the device state do not
// reach an existing pen.
Pen PenOf(Device& d, const Box& area) {
  Pen p;
  p.r = RasterOf(d);
  p.area = Intersect(area, {0, 0, p.r.width, p.r.height});
  p.colour = d.st.drawColor;
  p.mode = d.st.writeMode;
  p.pattern = &PatternOf(d.st.lineStyle);
  return p;
}

void Changed(Device& d, const Box& changed) { device_detail::ReportChange(d, changed); }

// The box of a line from (ax, ay) to (bx, by), with room for a second pixel row of a thick line.
Box LineBox(int64_t ax, int64_t ay, int64_t bx, int64_t by) {
  // One of the two extra pixels takes in the larger coordinate, as the box's second corner is
  // exclusive; the other is the room for the thick line.
  return {std::min(ax, bx), std::min(ay, by), std::max(ax, bx) + 2, std::max(ay, by) + 2};
}

Box WholeSurface(Device& d) {
  const Raster r = RasterOf(d);
  return {0, 0, r.width, r.height};
}

// The outline of a rectangle, each pixel once (so xor outlines close cleanly), the pen pattern
// running clockwise from the top-left corner.
void Outline(const Pen& pen, const Box& b) {
  // A box 4 wide and 3 high is painted as 4 top, 2 right, 3 bottom and 1 left pixels, with pattern
  // indices starting at 0, 4, 6 and 9.
  const int64_t w = b.x2 - b.x1, h = b.y2 - b.y1;
  if (w <= 0 || h <= 0) return;
  int64_t index = 0;
  pen.run(b.x1, b.y1, 1, 0, w, index);
  index += w;
  pen.run(b.x2 - 1, b.y1 + 1, 0, 1, h - 1, index);
  index += h - 1;
  // With a height of 1 the bottom edge is the top edge, and painting it twice would cancel it in
  // xor mode. The width test below guards the left edge likewise.
  if (h > 1) {
    pen.run(b.x2 - 2, b.y2 - 1, -1, 0, w - 1, index);
    index += w - 1;
  }
  if (w > 1) pen.run(b.x1, b.y2 - 2, 0, -1, h - 2, index);
}

// The ellipse inscribed in box: a pixel belongs to it when its centre lies inside. Its outline
// (the member pixels with a 4-neighbour outside) is painted with the pen, the rest with the fill.
void Ellipse(Device& d, const Pen& pen, const Box& b, const Box& area) {
  const int64_t w = b.x2 - b.x1, h = b.y2 - b.y1;
  if (w <= 0 || h <= 0) return;
  const double a = w / 2.0, c = h / 2.0;
  const double cx = b.x1 + a, cy = b.y1 + c;
  // Member span [left, right) of each row.
  auto span = [&](int64_t y, int64_t& left, int64_t& right) {
    if (y < b.y1 || y >= b.y2) {
      // An empty span at 0 makes x < 0 or x >= 0 true for whatever x, so all member pixels in the
      // box's top and bottom rows count as outline.
      left = right = 0;
      return;
    }
    const double t = (y + 0.5 - cy) / c;
    // Half the ellipse's width at the height of the pixel centres. In a 4 by 4 box at the origin,
    // row 0 has t = -0.75 and hw = 1.32, giving the span 1 to 3, so pixels 1 and 2 belong to it;
    // row 1 gets all four. The max guards the root against a negative argument.
    const double hw = a * std::sqrt(std::max(0.0, 1.0 - t * t));
    left = std::max<int64_t>(b.x1, int64_t(std::ceil(cx - hw - 0.5)));
    right = std::min<int64_t>(b.x2, int64_t(std::floor(cx + hw - 0.5)) + 1);
    if (right < left) right = left;
  };
  // Outline pixels in angular order, so the pen pattern runs round the circle.
  struct Spot {
    double angle;
    int64_t x, y;
  };
  std::vector<Spot> spots;
  // Only the visited rows and columns are clipped. The spans still come from the full box, so
  // pixels at the clip border are not mistaken for outline.
  const int64_t yFrom = std::max(b.y1, area.y1), yTo = std::min(b.y2, area.y2);
  const int64_t xFrom = area.x1, xTo = area.x2;
  const bool patterned = pen.pattern != &kSolidPattern;
  const Raster& r = pen.r;
  const uint32_t fill = kOpaque | (d.st.fillColor & kRgbMask);
  for (int64_t y = yFrom; y < yTo; ++y) {
    int64_t l, rr, lu, ru, ld, rd;
    span(y, l, rr);
    span(y - 1, lu, ru);
    span(y + 1, ld, rd);
    for (int64_t x = std::max(l, xFrom); x < std::min(rr, xTo); ++x) {
      // A pixel is outline when it ends its own row's span or when the pixel directly above or
      // below it is not a member.
      const bool edge = x == l || x == rr - 1 || x < lu || x >= ru || x < ld || x >= rd;
      if (edge) {
        if (patterned) spots.push_back({std::atan2(y + 0.5 - cy, x + 0.5 - cx), x, y});
        else pen.plot(x, y, 0);
      } else if (d.st.fillStyle != FillStyle::None && HatchHit(d.st.fillStyle, x, y)) {
        // The fill is written directly and ignores the write mode, which applies to the pen alone.
        r.row(y)[x] = fill;
      }
    }
  }
  if (patterned) {
    // As y grows downwards, rising angles run clockwise, beginning at the left. A solid pen needs
    // no order, so its pixels are plotted at once without being collected.
    std::sort(spots.begin(), spots.end(), [](const Spot& p, const Spot& q) { return p.angle < q.angle; });
    for (size_t i = 0; i < spots.size(); ++i) pen.plot(spots[i].x, spots[i].y, int64_t(i));
  }
}

}  // namespace

namespace device_detail {

// Drawing code calls this after writing pixels. The host learns of the clipped box first; then a
// recording watch grows its own box by it, and another watch is merely marked when the change
// overlaps it.
void ReportChange(Device& d, const Box& changed) {
  const Raster r = RasterOf(d);
  const Box b = Intersect(changed, {0, 0, r.width, r.height});
  if (b.empty()) return;
  d.host->surfaceChanged(int32_t(b.x1), int32_t(b.y1), int32_t(b.x2), int32_t(b.y2));
  for (PaintWatch* w : d.watches) {
    if (!w) continue;
    if (w->recording) {
      // An empty recorded box is replaced rather than united, because uniting would pull its
      // meaningless corners into the result.
      const bool none = w->x2 <= w->x1 || w->y2 <= w->y1;
      w->x1 = none ? int32_t(b.x1) : std::min(w->x1, int32_t(b.x1));
      w->y1 = none ? int32_t(b.y1) : std::min(w->y1, int32_t(b.y1));
      w->x2 = none ? int32_t(b.x2) : std::max(w->x2, int32_t(b.x2));
      w->y2 = none ? int32_t(b.y2) : std::max(w->y2, int32_t(b.y2));
    } else if (b.x1 < w->x2 && w->x1 < b.x2 && b.y1 < w->y2 && w->y1 < b.y2) {
      // Boxes that merely touch do not count: a change ending at x = 10 leaves a watch that begins
      // at x = 10 unmarked.
      w->painted = true;
    }
  }
}

Box PaintArea(Device& d, bool viewportClip) {
  const QImage& img = d.host->surface();
  Box surface{0, 0, img.width(), img.height()};
  if (viewportClip && d.st.viewport.clip) {
    const Viewport& v = d.st.viewport;
    // The viewport's second corner is exclusive too: a clip from 10 to 20 lets columns 10 to 19 be
    // painted. A viewport reaching beyond the surface is cut to it.
    return Intersect(surface, {v.x1, v.y1, v.x2, v.y2});
  }
  return surface;
}

// Writes pixels without reporting them; the caller reports the whole figure once with
// ReportChange.
void PaintFill(Device& d, const Box& box, const Box& area, FillStyle style, Rgb colour) {
  if (style == FillStyle::None) return;
  const Raster r = RasterOf(d);
  const Box b = Intersect(Intersect(box, area), {0, 0, r.width, r.height});
  if (b.empty()) return;
  if (style == FillStyle::Solid) {
    FillSolid(r, b, colour);
    return;
  }
  const uint32_t v = kOpaque | (colour & kRgbMask);
  for (int64_t y = b.y1; y < b.y2; ++y) {
    uint32_t* row = r.row(y);
    for (int64_t x = b.x1; x < b.x2; ++x)
      if (HatchHit(style, x, y)) row[x] = v;
  }
}

}  // namespace device_detail

using device_detail::PaintArea;
using device_detail::PaintFill;

// ---------------------------------------------------------------------------------------------
// Colours

Rgb ColorOf(int index) {
  // Index 0 and anything out of range give black without a look at the table.
  if (index < 1 || index > 15) return 0x000000;
  return kColorTable[size_t(index)];
}

int IndexOfColor(Rgb rgb) {
  rgb &= kRgbMask;
  // Answered ahead of the search, so this grey gives 7 whatever the table holds. A colour found
  // nowhere gives 1, so an index does not always convert back to the same colour.
  if (rgb == 0xC0C0C0) return 7;
  for (int i = 0; i < 16; ++i)
    if (kColorTable[size_t(i)] == rgb) return i;
  return 1;
}

// ---------------------------------------------------------------------------------------------
// Screen set-up

void AttachDevice(Device& d, Host& host) {
  // The device keeps a bare pointer, so the host must outlive its use here, and nearly all
  // operations below need it set first.
  d.host = &host;
  d.st = DeviceState{};
  d.input = InputState{};
  // Hands the host an address inside d, so the device must stay where it is for as long as the
  // host uses it.
  host.attachInput(&d.input);
  SetTextStyle(d, 1, 0, 11);
}

void ProcessEvents(Device& d) { d.host->processEvents(); }

// The last valid column, not the width; an empty surface gives -1.
int32_t MaxX(Device& d) { return d.host->surface().width() - 1; }
int32_t MaxY(Device& d) { return d.host->surface().height() - 1; }
int GetScreenMode(Device& d) { return 1; }

void InitScreen(Device& d) {
  DeviceState& s = d.st;
  s.maxX = MaxX(d);
  s.maxY = MaxY(d);
  s.viewport = {0, 0, s.maxX, s.maxY, false};
  // Here maxX and maxY are exclusive corners: on an 800 by 600 surface columns 0 to 798 and rows 0
  // to 598 are filled. ClearScreen fills the whole surface.
  FillSolid(RasterOf(d), Intersect(PaintArea(d, false), {0, 0, s.maxX, s.maxY}), s.backColor);
  s.fillStyle = FillStyle::None;
  d.host->settingsPanel().setVisible(false);
  // Moves, lines and circles do nothing while this is false; rectangles and bars do not test it.
  s.drawingActive = true;
  s.curX = s.curY = 0;
  Changed(d, WholeSurface(d));
  ProcessEvents(d);
}

// Keeps the viewport, maxX and maxY as they are and handles no events, unlike InitScreen. It also
// resets the recorded fill, so GetFillSettings then reports no pattern.
void ClearScreen(Device& d) {
  DeviceState& s = d.st;
  FillSolid(RasterOf(d), PaintArea(d, false), s.backColor);
  s.fillStyle = FillStyle::None;
  s.recordedPattern = 0;
  s.recordedFillColor = s.backColor;
  d.host->settingsPanel().setVisible(false);
  s.drawingActive = true;
  s.curX = s.curY = 0;
  Changed(d, WholeSurface(d));
}

void BlankScreen(Device& d) {
  FillSolid(RasterOf(d), PaintArea(d, false), kWindowFaceColor);
  // Lines, circles and moves are ignored from here until InitScreen or ClearScreen turns drawing
  // on again.
  d.st.drawingActive = false;
  Changed(d, WholeSurface(d));
}

void ShowSettingsPanel(Device& d) {
  FillSolid(RasterOf(d), PaintArea(d, false), kWindowFaceColor);
  // Only the active fill is dropped; the recorded pattern and colour survive for GetFillSettings.
  d.st.fillStyle = FillStyle::None;
  d.st.drawingActive = false;
  d.host->settingsPanel().setVisible(true);
  d.st.curX = d.st.curY = 0;
  Changed(d, WholeSurface(d));
}

void CloseGraphics(Device& d) {}

// ---------------------------------------------------------------------------------------------
// Colours, fill, line and write mode settings

void SetDrawColor(Device& d, int index) { d.st.drawColor = ColorOf(index); }

void SetBackColor(Device& d, int index) {
  d.st.backColor = ColorOf(index);
  // The fill colour follows the background, but the recorded fill colour does not, so
  // GetFillSettings can still report the earlier one.
  d.st.fillColor = d.st.backColor;
}

int GetDrawColor(Device& d) { return IndexOfColor(d.st.drawColor); }
int GetBackColor(Device& d) { return IndexOfColor(d.st.backColor); }

namespace {
// Numbers 3 and 4 share one hatch, as do 5 and 6; numbers outside 1 to 7 mean no fill.
FillStyle FillStyleOfPattern(int pattern) {
  switch (pattern) {
    case 1: return FillStyle::Solid;
    case 2: return FillStyle::Horizontal;
    case 3:
    case 4: return FillStyle::BackwardDiagonal;
    case 5:
    case 6: return FillStyle::ForwardDiagonal;
    case 7: return FillStyle::CrossHatch;
    default: return FillStyle::None;
  }
}
}  // namespace

void SetFillStyle(Device& d, int pattern, int colorIndex) {
  d.st.fillStyle = FillStyleOfPattern(pattern);
  d.st.fillColor = ColorOf(colorIndex);
  // Kept apart from the active style because InitScreen, ShowSettingsPanel and ClearViewPort clear
  // that one. A caller can thus still read back what it set; pattern 4 comes back as 3, which
  // hatches the same.
  d.st.recordedPattern = pattern;
  d.st.recordedFillColor = d.st.fillColor;
  ProcessEvents(d);
}

void GetFillSettings(Device& d, int& pattern, int& colorIndex) {
  // Reports the first pattern number of the recorded style, which SetFillStyle takes back.
  switch (FillStyleOfPattern(d.st.recordedPattern)) {
    case FillStyle::None:
      pattern = 0;
      // Without a pattern the current background colour is reported, not the recorded fill colour.
      colorIndex = IndexOfColor(d.st.backColor);
      return;
    case FillStyle::Solid: pattern = 1; break;
    case FillStyle::Horizontal: pattern = 2; break;
    case FillStyle::BackwardDiagonal: pattern = 3; break;
    case FillStyle::ForwardDiagonal: pattern = 5; break;
    case FillStyle::CrossHatch: pattern = 7; break;
  }
  colorIndex = IndexOfColor(d.st.recordedFillColor);
}

void SetLineStyle(Device& d, int style, int pattern, int thickness) {
  // An unknown style leaves the previous one in force. The pattern argument is not used, and
  // GetLineSettings reports it as 0.
  if (style >= 0 && style <= 4) d.st.lineStyle = static_cast<LineStyle>(style);
  d.st.thickness = thickness < 2 ? 1 : thickness;
}

void GetLineSettings(Device& d, int& style, int& pattern, int& thickness) {
  style = static_cast<int>(d.st.lineStyle);
  pattern = 0;
  thickness = d.st.thickness;
}

void SetWriteMode(Device& d, int mode) {
  if (mode >= 0 && mode <= 4) d.st.writeMode = mode;
}

// ---------------------------------------------------------------------------------------------
// Position and lines

void MoveTo(Device& d, int32_t x, int32_t y) {
  if (!d.st.drawingActive) return;
  d.st.curX = x;
  d.st.curY = y;
}

void MoveRel(Device& d, int32_t dx, int32_t dy) {
  if (!d.st.drawingActive) return;
  // Adding as unsigned wraps round on overflow, where signed addition would be undefined.
  d.st.curX = int32_t(uint32_t(d.st.curX) + uint32_t(dx));
  d.st.curY = int32_t(uint32_t(d.st.curY) + uint32_t(dy));
}

void LineTo(Device& d, int32_t x, int32_t y) {
  if (!d.st.drawingActive) return;
  const Viewport& v = d.st.viewport;
  // Clips to the surface alone, even when the viewport asks for clipping, and paints a single line
  // whatever the thickness; DrawLine honours both.
  const Pen pen = PenOf(d, PaintArea(d, false));
  const int64_t ax = int64_t(d.st.curX) + v.x1, ay = int64_t(d.st.curY) + v.y1;
  const int64_t bx = int64_t(x) + v.x1, by = int64_t(y) + v.y1;
  pen.line(ax, ay, bx, by);
  // The position is stored relative to the viewport, so after SetViewPort the same numbers mean
  // another place on the surface.
  d.st.curX = x;
  d.st.curY = y;
  Changed(d, LineBox(ax, ay, bx, by));
  ProcessEvents(d);
}

void DrawLine(Device& d, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (d.st.drawingActive) {
    const Viewport& v = d.st.viewport;
    const Pen pen = PenOf(d, PaintArea(d, true));
    const int64_t ax = int64_t(x1) + v.x1, ay = int64_t(y1) + v.y1;
    const int64_t bx = int64_t(x2) + v.x1, by = int64_t(y2) + v.y1;
    pen.line(ax, ay, bx, by);
    if (d.st.thickness >= 2) {
      // The second line lies one row lower for a mostly horizontal line and one column to the
      // right otherwise, exact diagonals included. A thickness above 2 adds no further lines.
      if (std::llabs(int64_t(x1) - x2) > std::llabs(int64_t(y1) - y2)) pen.line(ax, ay + 1, bx, by + 1);
      else pen.line(ax + 1, ay, bx + 1, by);
    }
    // The trace receives surface coordinates, with the viewport origin already added.
    if (d.trace) d.trace->Line(ax, ay, bx, by, IndexOfColor(d.st.drawColor), int(d.st.lineStyle), d.st.thickness);
    d.st.curX = x2;
    d.st.curY = y2;
    Changed(d, LineBox(ax, ay, bx, by));
  }
  ProcessEvents(d);
}

// ---------------------------------------------------------------------------------------------
// Rectangles and circles

void DrawRectangle(Device& d, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const Box area = PaintArea(d, true);
  const Box b = ToSurface(d, x1, y1, x2, y2);
  // The fill stays inside the outline so that a pen in xor mode combines with the old surface, not
  // with the fill. Corners 10 and 20 put the outline on 10 and 19 and the fill on 11 to 18.
  PaintFill(d, {b.x1 + 1, b.y1 + 1, b.x2 - 1, b.y2 - 1}, area, d.st.fillStyle, d.st.fillColor);
  Outline(PenOf(d, area), b);
  Changed(d, {b.x1, b.y1, b.x2 + 1, b.y2 + 1});
  ProcessEvents(d);
}

void FillBar(Device& d, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const Box b = ToSurface(d, x1, y1, x2, y2);
  PaintFill(d, b, PaintArea(d, true), d.st.fillStyle, d.st.fillColor);
  Changed(d, {b.x1, b.y1, b.x2 + 1, b.y2 + 1});
  ProcessEvents(d);
}

void DrawCircle(Device& d, int32_t x, int32_t y, uint16_t radius) {
  if (d.st.drawingActive) {
    const Viewport& v = d.st.viewport;
    const int64_t cx = int64_t(x) + v.x1, cy = int64_t(y) + v.y1, r = radius;
    const Box area = PaintArea(d, true);
    const Pen pen = PenOf(d, area);
    // The box is 2r wide, so radius 5 around x = 100 covers columns 95 to 104. Radius 0 gives an
    // empty box and paints nothing.
    Ellipse(d, pen, {cx - r, cy - r, cx + r, cy + r}, pen.area);
    // A thick circle is a second ellipse, one pixel further in on each side, which also repeats
    // the fill.
    if (d.st.thickness >= 2) Ellipse(d, pen, {cx - r + 1, cy - r + 1, cx + r - 1, cy + r - 1}, pen.area);
    if (d.trace) d.trace->Circle(cx, cy, r, IndexOfColor(d.st.drawColor), d.st.thickness);
    d.st.curX = x;
    d.st.curY = y;
    Changed(d, {cx - r - 1, cy - r - 1, cx + r + 2, cy + r + 2});
  }
  ProcessEvents(d);
}

void Invert_Range(Device& d, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const Raster r = RasterOf(d);
  // Clipped to the surface but not to the viewport. Inverting the same range twice restores it.
  const Box b = Intersect(ToSurface(d, x1, y1, x2, y2), {0, 0, r.width, r.height});
  if (!b.empty()) {
    for (int64_t y = b.y1; y < b.y2; ++y) {
      uint32_t* row = r.row(y);
      for (int64_t x = b.x1; x < b.x2; ++x) row[x] = kOpaque | (~row[x] & kRgbMask);
    }
  }
  Changed(d, b);
  ProcessEvents(d);
}

// ---------------------------------------------------------------------------------------------
// Viewport

void SetViewPort(Device& d, int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool clip) {
  // An empty or reversed rectangle is ignored and the old viewport stays.
  if (x2 <= x1 || y2 <= y1) return;
  d.st.viewport = {x1, y1, x2, y2, clip};
}

Viewport GetViewSettings(Device& d) { return d.st.viewport; }

void ClearViewPort(Device& d) {
  const Viewport& v = d.st.viewport;
  // Clears the viewport's rectangle whether or not its clip flag is set.
  FillSolid(RasterOf(d), Intersect(PaintArea(d, false), {v.x1, v.y1, v.x2, v.y2}), d.st.backColor);
  d.st.fillStyle = FillStyle::None;
  d.st.fillColor = d.st.backColor;
  Changed(d, {v.x1, v.y1, int64_t(v.x2) + 1, int64_t(v.y2) + 1});
  ProcessEvents(d);
}

// ---------------------------------------------------------------------------------------------
// The saved region

int RegionRect(Device& d, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  // Records the corners in surface coordinates without sorting them; a reversed pair later yields
  // an empty buffer.
  SavedRegion& g = d.st.region;
  g.x1 = x1;
  g.y1 = y1;
  g.x2 = x2;
  g.y2 = y2;
  return 0;
}

namespace {
void ReleaseRegion(SavedRegion& g) {
  g.pixels.clear();
  g.pixels.shrink_to_fit();
  g.width = g.height = 0;
  g.present = false;
  --g.count;
}

// The part of the recorded rectangle that the buffer covers on the surface now.
Box RegionArea(Device& d) {
  const SavedRegion& g = d.st.region;
  const Box buffer{g.bufferX, g.bufferY, int64_t(g.bufferX) + g.width, int64_t(g.bufferY) + g.height};
  // The recorded rectangle or the surface may have changed since the buffer was made, so the
  // overlap of all three keeps both the pixel reads and the buffer offsets in range.
  return Intersect(Intersect(buffer, {g.x1, g.y1, g.x2, g.y2}), PaintArea(d, false));
}
}  // namespace

void RegionAlloc(Device& d, int& handle, int size) {
  SavedRegion& g = d.st.region;
  // There is just one buffer, so an earlier one is dropped first, which also keeps the count
  // balanced.
  if (g.present) ReleaseRegion(g);
  const Box b = Intersect({g.x1, g.y1, g.x2, g.y2}, PaintArea(d, false));
  if (b.empty()) {
    g.bufferX = g.x1;
    g.bufferY = g.y1;
    g.width = g.height = 0;
  } else {
    g.bufferX = int32_t(b.x1);
    g.bufferY = int32_t(b.y1);
    g.width = int32_t(b.x2 - b.x1);
    g.height = int32_t(b.y2 - b.y1);
  }
  // Starts out black: restoring in mode 0 before a grab paints a black rectangle. The size
  // argument plays no part, as the dimensions come from the recorded corners.
  g.pixels.assign(size_t(g.width) * size_t(g.height), 0);
  g.present = true;
  ++g.count;
  handle = 0;
  ProcessEvents(d);
}

void RegionGrab(Device& d, int32_t x1, int32_t y1, int handle, int32_t y2, int32_t x2) {
  SavedRegion& g = d.st.region;
  // The corners and handle passed in are not used; RegionRect and RegionAlloc must have set up the
  // region before, otherwise nothing is copied.
  if (g.present) {
    const Raster r = RasterOf(d);
    const Box b = RegionArea(d);
    for (int64_t y = b.y1; y < b.y2; ++y) {
      const uint32_t* src = r.row(y) + b.x1;
      // With a buffer at (10, 20) and 30 wide, surface pixel (12, 23) is stored at 3 * 30 + 2 =
      // 92.
      Rgb* dst = g.pixels.data() + (y - g.bufferY) * g.width + (b.x1 - g.bufferX);
      for (int64_t i = 0; i < b.x2 - b.x1; ++i) dst[i] = src[i] & kRgbMask;
    }
  }
  ProcessEvents(d);
}

void SaveRegion(Device& d, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  int handle = RegionRect(d, x1, y1, x2, y2);
  // The order matters: the buffer is sized from the corners just recorded, and the grab needs the
  // buffer.
  RegionAlloc(d, handle, handle);
  RegionGrab(d, x1, y1, handle, y2, x2);
}

void RestoreRegion(Device& d, int32_t x, int32_t y, int mode, int handle) {
  SavedRegion& g = d.st.region;
  // The pixels go back to where they were taken from; x, y and handle have no effect. An unknown
  // mode changes nothing.
  if (g.present && mode >= 0 && mode <= 4) {
    const Raster r = RasterOf(d);
    const Box b = RegionArea(d);
    const Rgb f = d.st.fillColor & kRgbMask;
    for (int64_t yy = b.y1; yy < b.y2; ++yy) {
      uint32_t* dst = r.row(yy) + b.x1;
      const Rgb* src = g.pixels.data() + (yy - g.bufferY) * g.width + (b.x1 - g.bufferX);
      for (int64_t xx = 0; xx < b.x2 - b.x1; ++xx) {
        const uint32_t s = src[xx], dd = dst[xx];
        uint32_t v;
        // These modes are not those of PenResult: 2 complements the saved pixel, and 3 masks it
        // with the fill colour instead of the surface.
        switch (mode) {
          case 1: v = s ^ dd; break;
          case 2: v = ~s | dd; break;
          case 3: v = s & f; break;
          case 4: v = ~dd; break;
          default: v = s; break;
        }
        dst[xx] = kOpaque | (v & kRgbMask);
      }
    }
    Changed(d, b);
  }
  ProcessEvents(d);
}

void RegionFree(Device& d, int handle, int size) {
  // Testing for a buffer makes a second call harmless and keeps the count from dropping twice.
  if (d.st.region.present) ReleaseRegion(d.st.region);
  ProcessEvents(d);
}

// ---------------------------------------------------------------------------------------------
// Waiting, messages, ports and the no-op operations

void Delay(Device& d, uint16_t milliseconds) {
  // The host sleeps until an event or the end of the delay, so a waiting program takes no core.
  const uint32_t start = d.host->tickCount();
  uint32_t passed = 0;
  do {
    // The loop ends once more than the requested time has passed, hence the extra millisecond. Its
    // condition keeps passed at or below milliseconds, so the wait is at least 1 and cannot wrap.
    d.host->waitForEvents(milliseconds + 1u - passed);
    // The unsigned difference stays right when the tick counter wraps round during the delay.
    passed = uint32_t(d.host->tickCount() - start);
  } while (passed <= milliseconds);
}

void ErrorPopup(Device& d, const std::string& message) {
  // With console messages on, the text is printed and no window opens.
  if (d.host->consoleMessages()) {
    d.host->printMessage(message);
    return;
  }
  d.host->showErrorWindow("    Fehler!    ", message, MaxX(d) / 3, MaxY(d) / 3);
}

uint8_t ReadConverterPort(Device& d, int port) {
  // Without a card reads give 0, and writes are dropped.
  if (!d.card) return 0;
  return SimulatedCardRead(*d.card, static_cast<uint16_t>(port), d.host->tickCount());
}
void WriteConverterPort(Device& d, int port, uint8_t value) {
  if (d.card) SimulatedCardWrite(*d.card, static_cast<uint16_t>(port), value, d.host->tickCount());
}
void UseSimulatedCard(Device& d, double timeConstant) {
  // Asking again for the same time constant keeps the card and its state; another value starts a
  // fresh card.
  if (d.card && d.card->timeConstant == timeConstant) return;
  d.card = std::make_shared<SimulatedCard>();
  ResetSimulatedCard(*d.card, timeConstant);
}
void UseNoCard(Device& d) { d.card.reset(); }
void Tone(Device& d, int pitch) {}
void SetPaletteEntry(Device& d, int index, int colour) {}
void GetPalette(Device& d, PaletteRecord& palette) {}
void SetCharScale(Device& d, int16_t multX, int16_t divX, int16_t multY, int16_t divY) {}
void FillPolygon(Device& d, int count, const PolygonPoint* points) {}

bool WatchPaint(Device& d, PaintWatch& watch) {
  // Looking for the watch first keeps a repeated call from taking a second slot. The device stores
  // its address, so call UnwatchPaint before the watch is destroyed; false means all slots are
  // taken.
  for (PaintWatch* slot : d.watches)
    if (slot == &watch) return true;
  for (PaintWatch*& slot : d.watches) {
    if (!slot) {
      slot = &watch;
      return true;
    }
  }
  return false;
}

void UnwatchPaint(Device& d, PaintWatch& watch) {
  // Leaves a gap, which ReportChange skips and WatchPaint fills again.
  for (PaintWatch*& slot : d.watches)
    if (slot == &watch) slot = nullptr;
}

Rgb GetPixel(Device& d, int32_t x, int32_t y) {
  const QImage& img = d.host->surface();
  // A point outside the surface gives 0, which cannot be told from a black pixel.
  if (x < 0 || y < 0 || x >= img.width() || y >= img.height()) return 0;
  return img.pixel(x, y) & kRgbMask;
}

}  // namespace tavo

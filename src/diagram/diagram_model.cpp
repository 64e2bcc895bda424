/*
 * Resets the diagram model, finds free table numbers and converts between grid cells and screen
 * pixels. The conversions share one path: a position is worked out in unzoomed pixels from the
 * pitches, then scrolled, divided by the zoom, rounded with clamping and shifted by the area's
 * origin. CellAt runs that path forward for each candidate cell instead of inverting it, so its
 * hits agree with CellRect to the pixel. InitGeometry has to fill the geometry before the
 * conversions give useful results.
 */
#include "diagram/diagram_model.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "diagram/element_kinds.h"

namespace tavo {

// A catalogue entry with an empty file name counts as unknown, just like a code without an entry.
bool IsElementKind(int code) { return ElementFileName(code)[0] != '\0'; }

bool IsSignalKind(int code) {
  switch (code) {
    case SignalStep:
    case SignalRamp:
    case SignalSine:
    case SignalRectangle:
    case SignalRandom:
    case SignalImpulse:
    case SignalAD:
    case SignalExternal:
      return true;
    default:
      return false;
  }
}

const char* ElementFileName(int code) {
  const ElementKindFacts* k = KindFacts(code);
  return k ? k->fileName : "";
}

bool NearestInt32(double value, int32_t& out) {
  if (!std::isfinite(value)) return false;
  double r = std::rint(value);
  // Checked after rounding, because casting a double outside int32 is undefined: 2147483647.4
  // rounds down and passes, while 2147483647.5 rounds to 2147483648 and is refused.
  if (r < static_cast<double>(std::numeric_limits<int32_t>::min()) ||
      r > static_cast<double>(std::numeric_limits<int32_t>::max()))
    return false;
  out = static_cast<int32_t>(r);
  return true;
}

int32_t NearestPixel(double value) {
  int32_t out = 0;
  if (NearestInt32(value, out)) return out;
  if (std::isnan(value)) return 0;
  return value < 0 ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int32_t>::max();
}

void ResetDiagram(Diagram& g) {
  for (ElementCell& c : g.elements) c = ElementCell{};
  for (SignalCell& s : g.signals) s = SignalCell{};
  for (Connection& k : g.connections) k = Connection{};
  g.ConnectionCount = 0;
  g.StepAmplitudeTable.fill(1.0);
  // Slot 0 lies outside the numbered entries 1..25, which keep the 1.0 just filled in.
  g.StepAmplitudeTable[0] = 0;
  for (AdChannelRecord& a : g.AdChannelTable) a = AdChannelRecord{};
  for (DaChannelRecord& d : g.DaChannelTable) d = DaChannelRecord{};
  g.DiagramName = "NEU";
  g.IterationInterval = 0.001;
  g.SampleInterval = 1.0;
  g.EndTime = 25.0;
  g.TimeAxisRange = 27.5;
  g.YFactor = 1.3;
  g.FreqInputCell = CellRef{};
  g.FreqOutputCell = CellRef{};
  g.CurrentCell = CellRef{};
  g.DefaultSumRight = 0;
}

// Collects the numbers in use, sorts them and returns the first gap: 1, 2, 4, 300 gives 3. The
// result is not limited to a table's size, so sixteen A/D sources numbered 1..16 plus the new cell
// at 300 give 17.
int32_t FirstFreeNumber(const Diagram& g, bool element, uint8_t kind) {
  // At most 300 cells of one kind: a fixed buffer is enough.
  std::array<int32_t, kCells> numbers{};
  int count = 0;
  for (int col = 1; col <= kColumns; ++col) {
    for (int row = 1; row <= kRows; ++row) {
      int idx = CellIndex(col, row);
      uint8_t k = element ? g.elements[idx].kind : g.signals[idx].kind;
      if (k != kind) continue;
      double p = element ? g.elements[idx].param1 : g.signals[idx].param1;
      int32_t n = 0;
      // A loaded file may hold anything; numbers below 1 (and non-numbers) name no entry.
      if (!NearestInt32(p, n) || n < 1) continue;
      numbers[count++] = n;
    }
  }
  std::sort(numbers.begin(), numbers.begin() + count);
  int32_t previous = 0;
  for (int i = 0; i < count; ++i) {
    // Duplicates pass through, as an equal number is not above previous + 1. previous only climbs
    // an unbroken run from 1, so it stays within the cell count and the addition cannot overflow.
    if (numbers[i] > previous + 1) return previous + 1;
    previous = numbers[i];
  }
  return previous + 1;
}

void InitGeometry(DiagramGeometry& geo, int32_t maxX, int32_t maxY) {
  // With maxX = 639 the cell is 79 wide, the gap 42 and the pitch 121.
  geo.CellWidth = maxX / 8;
  geo.CellHeight = maxY / 9;
  geo.GapX = maxX / 15;
  geo.GapY = maxY / 12;
  geo.PitchX = geo.CellWidth + geo.GapX;
  geo.PitchY = geo.CellHeight + geo.GapY;
  geo.PitchHundredthX = geo.PitchX / 100.0;
  geo.PitchHundredthY = geo.PitchY / 100.0;
  // Dividing first matters: 639 / 20 is 31, giving 63, whereas multiplying first would give 64.
  geo.AreaLeft = (maxX / 20) * 2 + 1;
  geo.AreaTop = 21;
  geo.AreaRight = maxX - maxX / 38;
  geo.AreaBottom = maxY - maxY / 25;
}

namespace {

int32_t Offset(int32_t pixel, int32_t origin) {
  // NearestPixel may return an int32 limit, so the sum is formed in 64 bits and clamped again.
  int64_t v = static_cast<int64_t>(pixel) + origin;
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

int32_t ToScreenX(const DiagramGeometry& geo, const ViewState& view, double unzoomed) {
  // Scroll counts in unzoomed pixels, and a larger factor shrinks the picture: position 242 at
  // scroll 42 and zoom 2 lands 100 pixels right of AreaLeft.
  return Offset(NearestPixel((unzoomed - view.ScrollX) / view.ZoomFactor), geo.AreaLeft);
}

int32_t ToScreenY(const DiagramGeometry& geo, const ViewState& view, double unzoomed) {
  return Offset(NearestPixel((unzoomed - view.ScrollY) / view.ZoomFactor), geo.AreaTop);
}

}  // namespace

PixelRect CellRect(const DiagramGeometry& geo, const ViewState& view, int col, int row) {
  PixelRect r;
  // With pitch 121 and gap 42, column 2 runs from 163 to 242 before scroll and zoom.
  r.left = ToScreenX(geo, view, static_cast<double>(col - 1) * geo.PitchX + geo.GapX);
  r.right = ToScreenX(geo, view, static_cast<double>(col) * geo.PitchX);
  r.top = ToScreenY(geo, view, static_cast<double>(row - 1) * geo.PitchY + geo.GapY);
  r.bottom = ToScreenY(geo, view, static_cast<double>(row) * geo.PitchY);
  return r;
}

PixelPoint OutputPoint(const DiagramGeometry& geo, const ViewState& view, int col, int row, bool sumRight) {
  PixelPoint p;
  p.x = ToScreenX(geo, view, static_cast<double>(col) * geo.PitchX - (sumRight ? geo.CellWidth : 0));
  p.y = ToScreenY(geo, view, static_cast<double>(row) * geo.PitchY - geo.CellHeight / 2.0);
  return p;
}

PixelPoint InputPoint(const DiagramGeometry& geo, const ViewState& view, int col, int row, bool sumRight) {
  double left = static_cast<double>(col - 1) * geo.PitchX + geo.GapX;
  // Mirroring swaps 1/12 for 11/12 of the width, measured from the same left edge.
  double inset = (sumRight ? 11.0 : 1.0) * geo.CellWidth / 12.0;
  PixelPoint p;
  p.x = ToScreenX(geo, view, left + inset);
  p.y = ToScreenY(geo, view, static_cast<double>(row) * geo.PitchY - geo.CellHeight / 2.0);
  return p;
}

PixelPoint CornerPixel(const DiagramGeometry& geo, const ViewState& view, const CornerPoint& corner) {
  // In doubles: percentages from a file may be large, and int32 products would overflow.
  PixelPoint p;
  // Percentages span the whole pitch, gap included: column 2 at 50 percent with pitch 121 is
  // 181.5.
  p.x = ToScreenX(geo, view,
                  static_cast<double>(corner.col - 1) * geo.PitchX +
                      static_cast<double>(corner.xPercent) * geo.PitchX / 100.0);
  p.y = ToScreenY(geo, view,
                  static_cast<double>(corner.row - 1) * geo.PitchY +
                      static_cast<double>(corner.yPercent) * geo.PitchY / 100.0);
  return p;
}

bool CellAt(const DiagramGeometry& geo, const ViewState& view, int32_t x, int32_t y, CellRef& cell) {
  // The scan follows the scrollable extent, but never leaves the grid.
  int cols = std::min<int64_t>(kColumns, view.ExtentWidth / (static_cast<int64_t>(geo.PitchX) + 1));
  // The + 1 keeps the divisor above zero for a geometry still at its defaults. A zero extent
  // leaves nothing to scan, and cell is then not written.
  int rows = std::min<int64_t>(kRows, view.ExtentHeight / (static_cast<int64_t>(geo.PitchY) + 1));
  for (int c = 1; c <= cols; ++c) {
    for (int r = 1; r <= rows; ++r) {
      PixelRect rect = CellRect(geo, view, c, r);
      if (rect.left < x && x < rect.right && rect.top < y && y < rect.bottom) {
        cell = CellRef{c, r};
        return true;
      }
    }
  }
  return false;
}

}  // namespace tavo

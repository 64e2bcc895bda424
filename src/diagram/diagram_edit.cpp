#include "diagram/diagram_edit.h"

#include <algorithm>

#include "diagram/element_kinds.h"

namespace tavo {
namespace {

// All fields zero, the plot colour and the frame included.
ElementCell ZeroElement() {
  ElementCell c;
  c.frameThickness = 0;
  c.frameColor = 0;
  c.plotColor = 0;
  return c;
}

// The pitch index (1-based) whose screen span strictly contains v, or 0 on an edge or outside.
int PitchIndexAt(int32_t v, int32_t pitch, int32_t extent, int32_t scroll, double zoom, int32_t origin) {
  const int count = pitch > 0 ? extent / (pitch + 1) + 1 : 0;
  for (int k = 1; k <= count; ++k) {
    const int32_t lo = NearestPixel((static_cast<double>(k - 1) * pitch - scroll) / zoom) + origin;
    const int32_t hi = NearestPixel((static_cast<double>(k) * pitch - scroll) / zoom) + origin;
    if (lo < v && v < hi) return k;
  }
  return 0;
}

// The smallest percentage from 1 whose point lies at or past v; 100 always does inside the span.
int32_t PercentAt(int32_t v, int k, int32_t pitch, int32_t scroll, double zoom, int32_t origin) {
  for (int32_t p = 1; p < 100; ++p) {
    const double unzoomed = static_cast<double>(k - 1) * pitch + p * static_cast<double>(pitch) / 100.0;
    if (NearestPixel((unzoomed - scroll) / zoom) + origin >= v) return p;
  }
  return 100;
}

}  // namespace

void PlaceBlock(Diagram& g, int col, int row, int kind) {
  if (!ValidCell(col, row)) return;
  ElementCell& c = Element(g, col, row);
  c.plotLineStyle = 0;
  c.plotThickness = 0;
  c.plotColor = 15;
  c.kind = static_cast<uint8_t>(kind);
  c.sumRight = g.DefaultSumRight;
  // An unknown code gets what a D/A block gets before its number is known.
  const ElementKindFacts* facts = KindFacts(kind);
  const ElementKindFacts& k = facts ? *facts : *KindFacts(KindDA);
  c.param1 = k.defaults[0];
  c.param2 = k.defaultSteps2 ? k.defaultSteps2 * g.IterationInterval : k.defaults[1];
  c.param3 = k.defaults[2];
  if (kind == KindDA) c.param1 = FirstFreeNumber(g, true, KindDA);
}

bool PlaceSource(Diagram& g, int col, int row, int code) {
  if (!ValidCell(col, row) || Element(g, col, row).kind == KindNone) return false;
  SignalCell& s = Signal(g, col, row);
  s.kind = static_cast<uint8_t>(code);
  s.param1 = 300;
  switch (code) {
    case SignalStep:
      s.param1 = FirstFreeNumber(g, false, SignalStep);
      s.param2 = 1.0;
      break;
    case SignalRamp:
      s.param1 = 10.0;
      s.param2 = 1.0;
      s.param3 = 25.0;
      break;
    case SignalSine: s.param1 = 0.2; break;
    case SignalRectangle:
      s.param1 = 0.2;
      s.param2 = 0.5;
      break;
    case SignalRandom: s.param1 = 1.0; break;
    case SignalImpulse:
      s.param1 = 0.1;
      s.param2 = 1.0;
      break;
    case SignalAD: s.param1 = FirstFreeNumber(g, false, SignalAD); break;
    case SignalNone:
      // A mark left on a removed source would come back on the next source placed here.
      s.marked = 0;
      break;
    default: break;
  }
  return true;
}

void ToggleBlockMark(Diagram& g, int col, int row) {
  if (!ValidCell(col, row)) return;
  ElementCell& c = Element(g, col, row);
  c.marked = c.marked ? 0 : 1;
  c.frameLineStyle = 0;
  c.frameThickness = c.marked ? 5 : 0;
  c.frameColor = c.marked ? 13 : 15;
}

void DeleteMarked(Diagram& g) {
  for (int col = 1; col <= kColumns; ++col) {
    for (int row = 1; row <= kRows; ++row) {
      if (Element(g, col, row).marked) Element(g, col, row) = ZeroElement();
      if (Signal(g, col, row).marked) Signal(g, col, row) = SignalCell{};
    }
  }
  const int count = std::clamp<int32_t>(g.ConnectionCount, 0, kMaxConnections);
  int kept = 0;
  for (int n = 1; n <= count; ++n) {
    if (g.connections[n].marked) continue;
    ++kept;
    if (kept != n) g.connections[kept] = g.connections[n];
  }
  for (int n = kept + 1; n <= count; ++n) g.connections[n] = Connection{};
  g.ConnectionCount = kept;
}

void ClearDiagram(Diagram& g) {
  g.FreqInputCell = CellRef{};
  g.FreqOutputCell = CellRef{};
  for (ElementCell& c : g.elements) {
    c = ZeroElement();
    c.plotColor = 15;
  }
  for (SignalCell& s : g.signals) {
    s.kind = SignalNone;
    s.marked = 0;  // a mark would otherwise return with the next source placed on the cell
  }
  g.ConnectionCount = 0;
}

CornerResult CornerAt(const DiagramGeometry& geo, const ViewState& view, PixelPoint e, CornerPoint& corner) {
  const int k = PitchIndexAt(e.x, geo.PitchX, view.ExtentWidth, view.ScrollX, view.ZoomFactor, geo.AreaLeft);
  const int m = PitchIndexAt(e.y, geo.PitchY, view.ExtentHeight, view.ScrollY, view.ZoomFactor, geo.AreaTop);
  if (k == 0 || m == 0) return CornerResult::OnBoundary;
  // The file keeps corners inside the grid only; one beyond it would be lost on the next load.
  if (k > kColumns || m > kRows) return CornerResult::OffGrid;
  corner.col = k;
  corner.row = m;
  corner.xPercent = PercentAt(e.x, k, geo.PitchX, view.ScrollX, view.ZoomFactor, geo.AreaLeft);
  corner.yPercent = PercentAt(e.y, m, geo.PitchY, view.ScrollY, view.ZoomFactor, geo.AreaTop);
  return CornerResult::Recorded;
}

}  // namespace tavo

// The block diagram: a 20 x 15 grid of transfer elements with their signal sources, the signed
// connections between them, three tables of numbered objects and the diagram's settings.
// Every loop over the diagram runs columns 1..20 outside and rows 1..15 inside ("grid order").
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "diagram/element_kinds.h"

namespace tavo {

constexpr int kColumns = 20;
constexpr int kRows = 15;
constexpr int kCells = kColumns * kRows;
constexpr int kMaxConnections = 150;
constexpr int kMaxCorners = 8;
constexpr int kStepAmplitudes = 25;
constexpr int kAdChannels = 16;
constexpr int kMaxNameLength = 30;

enum SignalKind : uint8_t {
  SignalNone = 0,
  SignalStep = 1,
  SignalRamp = 2,
  SignalSine = 3,
  SignalRectangle = 4,
  SignalRandom = 5,
  SignalImpulse = 6,
  SignalAD = 9,
  SignalExternal = 12,
};

struct ElementCell {
  uint8_t kind = KindNone;
  double param1 = 0, param2 = 0, param3 = 0;
  std::string label;  // at most 30 characters, Windows-1252
  uint8_t sumRight = 0;
  int32_t BlockNo = 0;
  int16_t frameLineStyle = 0, frameThickness = 1, frameColor = 15;
  uint8_t plotSelected = 0;
  uint8_t marked = 0;
  int16_t plotLineStyle = 0, plotThickness = 0, plotColor = 15;
};

struct SignalCell {
  uint8_t kind = SignalNone;
  double param1 = 0, param2 = 0, param3 = 0;
  uint8_t marked = 0;
};

struct CornerPoint {
  int32_t col = 0, row = 0;  // col 0 ends the list
  int32_t xPercent = 0, yPercent = 0;
};

struct Connection {
  int32_t fromCol = 0, fromRow = 0;
  int32_t toCol = 0, toRow = 0;
  int32_t sign = 1;
  std::array<CornerPoint, kMaxCorners> corners{};
  uint8_t marked = 0;
};

struct AdChannelRecord {
  std::string name = "(A/D-Wandler)";
  uint8_t mode = 1;
  uint8_t channel = 0;
  double range = 10.24;
  long double sample = 0;  // run-time value last read; not stored
};

struct DaChannelRecord {
  std::string name = "(D/A-Wandler)";
  uint8_t channel = 0;
  double range = 10.24;
};

struct CellRef {
  int32_t col = 0, row = 0;
};

struct Diagram {
  // Column-major: index (col - 1) * kRows + (row - 1).
  std::array<ElementCell, kCells> elements{};
  std::array<SignalCell, kCells> signals{};
  std::array<Connection, kMaxConnections + 1> connections{};  // slots 1..ConnectionCount
  int32_t ConnectionCount = 0;

  std::array<double, kStepAmplitudes + 1> StepAmplitudeTable{};   // entries 1..25
  std::array<AdChannelRecord, kAdChannels + 1> AdChannelTable{};  // entries 1..16
  std::array<DaChannelRecord, kDaChannels + 1> DaChannelTable{};  // entries 1..4

  std::string DiagramName = "NEU";
  double IterationInterval = 0.001;
  double SampleInterval = 1.0;
  double EndTime = 25.0;
  double TimeAxisRange = 27.5;
  double YFactor = 1.3;
  CellRef FreqInputCell;
  CellRef FreqOutputCell;

  // Editor state.
  CellRef CurrentCell;
  uint8_t DefaultSumRight = 0;
};

// Unzoomed geometry derived from the screen size once at start-up.
struct DiagramGeometry {
  int32_t CellWidth = 0, CellHeight = 0;
  int32_t GapX = 0, GapY = 0;
  int32_t PitchX = 0, PitchY = 0;             // CellWidth + GapX, CellHeight + GapY
  double PitchHundredthX = 0, PitchHundredthY = 0;  // pitch / 100, the unit of corner percentages
  int32_t AreaLeft = 0, AreaTop = 0, AreaRight = 0, AreaBottom = 0;
};

// The scroll and zoom of the diagram view.
struct ViewState {
  double ZoomFactor = 1.0;
  int32_t ScrollX = 0, ScrollY = 0;
  int32_t ExtentWidth = 0, ExtentHeight = 0;  // DiagramExtent
  int32_t ThumbX = 0, ThumbY = 0;
  bool pointerStaysDuringRedraw = true;
};

// Catalogue facts the model, the file and the editor share.
bool IsElementKind(int code);
bool IsSignalKind(int code);
// The element's name in the file, at most 13 characters (Windows-1252); empty for unknown codes.
const char* ElementFileName(int code);

// Nearest integer, halves to even; false for values that no int32 holds (NaN included).
bool NearestInt32(double value, int32_t& out);
// Nearest integer clamped into int32, for pixel positions.
int32_t NearestPixel(double value);

// Start-up state: empty cells (frame style 0, 1, 15), no sources, no connections, the numbered
// tables and the settings at their defaults, editor state cleared.
void ResetDiagram(Diagram& g);

// First free number for a D/A block (element = true, kind 9), a step or an A/D source (element =
// false, kind 1 or 9). The new cell must already carry its kind with param1 = 300. Numbers below 1
// name no table entry and are passed over.
int32_t FirstFreeNumber(const Diagram& g, bool element, uint8_t kind);

// Geometry from the screen size, integer division throughout.
void InitGeometry(DiagramGeometry& geo, int32_t maxX, int32_t maxY);

struct PixelRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;
};
struct PixelPoint {
  int32_t x = 0, y = 0;
};

// The diagram area on the screen, edges included.
inline bool InDiagramArea(const DiagramGeometry& geo, int32_t x, int32_t y) {
  return geo.AreaLeft <= x && x <= geo.AreaRight && geo.AreaTop <= y && y <= geo.AreaBottom;
}
// Screen pixels of the cell (c, r) under the current scroll and zoom; the gap lies left of and
// above the cell.
PixelRect CellRect(const DiagramGeometry& geo, const ViewState& view, int col, int row);
// Middle of the right edge, of the left edge when the block is mirrored.
PixelPoint OutputPoint(const DiagramGeometry& geo, const ViewState& view, int col, int row, bool sumRight);
// Centre of the summation circle: 1/12 of the cell width in from the left (11/12 when mirrored).
PixelPoint InputPoint(const DiagramGeometry& geo, const ViewState& view, int col, int row, bool sumRight);
PixelPoint CornerPixel(const DiagramGeometry& geo, const ViewState& view, const CornerPoint& corner);
// The first cell in grid order whose rectangle strictly contains (x, y); false in a gap.
bool CellAt(const DiagramGeometry& geo, const ViewState& view, int32_t x, int32_t y, CellRef& cell);

inline int CellIndex(int col, int row) { return (col - 1) * kRows + (row - 1); }
inline bool ValidCell(int col, int row) { return col >= 1 && col <= kColumns && row >= 1 && row <= kRows; }
inline ElementCell& Element(Diagram& g, int col, int row) { return g.elements[CellIndex(col, row)]; }
inline const ElementCell& Element(const Diagram& g, int col, int row) { return g.elements[CellIndex(col, row)]; }
inline SignalCell& Signal(Diagram& g, int col, int row) { return g.signals[CellIndex(col, row)]; }
inline const SignalCell& Signal(const Diagram& g, int col, int row) { return g.signals[CellIndex(col, row)]; }

}  // namespace tavo

// The block diagram: a 20 x 15 grid of transfer elements with their signal sources, the signed
// connections between them, three tables of numbered objects and the diagram's settings.
// Every loop over the diagram runs columns 1..20 outside and rows 1..15 inside ("grid order").
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace tavo {

constexpr int kColumns = 20;
constexpr int kRows = 15;
constexpr int kCells = kColumns * kRows;
constexpr int kMaxConnections = 150;
constexpr int kMaxCorners = 8;
constexpr int kStepAmplitudes = 25;
constexpr int kAdChannels = 16;
constexpr int kDaChannels = 4;
constexpr int kMaxNameLength = 30;

// Element type codes; 0 is an empty cell, 105 does not exist.
enum ElementKind : uint8_t {
  KindNone = 0,
  KindPT1 = 1,
  KindP = 2,
  KindI = 3,
  KindDeadTime = 4,
  KindD = 5,
  KindPNoGuard = 6,
  KindPID = 7,
  KindSampleHold = 8,
  KindDA = 9,
  KindILimited = 10,
  KindPI = 101,
  KindPD = 102,
  KindTwoPoint = 103,
  KindBandPass = 104,
  KindBandStop = 106,
  KindBacklashLeft = 107,
  KindBacklashRight = 108,
};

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

inline int CellIndex(int col, int row) { return (col - 1) * kRows + (row - 1); }
inline bool ValidCell(int col, int row) { return col >= 1 && col <= kColumns && row >= 1 && row <= kRows; }
inline ElementCell& Element(Diagram& g, int col, int row) { return g.elements[CellIndex(col, row)]; }
inline const ElementCell& Element(const Diagram& g, int col, int row) { return g.elements[CellIndex(col, row)]; }
inline SignalCell& Signal(Diagram& g, int col, int row) { return g.signals[CellIndex(col, row)]; }
inline const SignalCell& Signal(const Diagram& g, int col, int row) { return g.signals[CellIndex(col, row)]; }

}  // namespace tavo

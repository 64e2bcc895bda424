// The dash pattern of the time plot's curves, as pure geometry in frame units.
//
// The dash period is 1/8 of the frame, six slots of 1/48. A curve segment is cut into pieces at the
// slot borders; the phase within the period is carried from segment to segment, so a curve drawn in
// many short segments shows the same pattern as one drawn at once. A piece that would leave the frame
// vertically ends the segment (curves above or below the frame are not drawn).
//
//   style  line slots   dot slots (dot at the slot start)   look
//   0      0..5         -                                    solid
//   1      -            0..5                                 dotted, one dot per 1/48
//   2      0, 3         2, 5                                 dash-dot
//   3      0, 2, 4      -                                    dashed
//   other  -            -                                    nothing
//
// Use:
//   DashWalk walk = BeginDashWalk(u0, v0, u1, v1, style, curve.dashPhase);
//   ClearScriptPieceLines(lines);
//   for (DashPiece p; NextDashPiece(walk, p);) { draw p; StorePieceScriptLine(lines, frame, p); }
//   curve.dashPhase = DashWalkPhase(walk);
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "plot/plot_frame.h"

namespace tavo {

// One curve segment fills at most this many script lines. A segment inside the frame needs about 70;
// pieces past the hundredth (a step longer than a whole time window) are drawn but get no line.
constexpr int kScriptPiecesPerSegment = 100;

// A short text of up to 51 characters held in place (no allocation while a run draws).
struct ScriptPieceLine {
  static constexpr int kCapacity = 51;
  std::array<char, kCapacity + 1> text{};
  uint8_t length = 0;
  bool empty() const { return length == 0; }
  std::string_view view() const { return {text.data(), length}; }
  void clear() { length = 0; text[0] = '\0'; }
  void assign(std::string_view s);  // cut to kCapacity
};
using ScriptPieceLines = std::array<ScriptPieceLine, kScriptPiecesPerSegment>;
void ClearScriptPieceLines(ScriptPieceLines& lines);

bool DashSlotIsLine(int style, int slot);
bool DashSlotIsDot(int style, int slot);

enum class DashPieceKind : uint8_t { Blank, Line, Dot };

struct DashPiece {
  int32_t number = 0;  // 1, 2, ...: script line number - 1 is its entry (while number <= 100)
  DashPieceKind kind = DashPieceKind::Blank;
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // frame units; a dot sits at (x0, y0)
};

// The walk along one segment; all in 32-bit reals except the phase.
struct DashWalk {
  float endX = 0, endY = 0;  // segment end
  float ux = 0, uy = 0;      // unit direction
  float cx = 0, cy = 0;      // start of the next piece
  float phi = 0;             // phase in slots, 0..6
  int32_t slot = 0;          // current slot
  float ahead = 1;           // part of the current slot still ahead, in slots
  bool atSlotStart = true;
  int style = 0;
  int32_t pieces = 0;
  int32_t pieceLimit = 0;  // guards the walk against reals that stop advancing
  bool done = false;
};

// Starts the walk from (x0, y0) to (x1, y1) with the curve's dash phase (0..1 of a period).
DashWalk BeginDashWalk(float x0, float y0, float x1, float y1, int style, double dashPhase);
// The next piece; false when the segment is finished or has left the frame vertically. Each piece
// is cut to the segment's end before the vertical test, so the last piece of a segment ending inside
// the frame is kept.
bool NextDashPiece(DashWalk& walk, DashPiece& piece);
// The curve's dash phase after the walk (0..1 of a period).
double DashWalkPhase(const DashWalk& walk);

// The script line of a piece in world coordinates, four Str(value:10:4) joined (40 characters):
// a line piece from its start to its end, a dot as the short line from the dot to a quarter of the
// piece. Blank pieces and pieces past the hundredth store nothing.
void StorePieceScriptLine(ScriptPieceLines& lines, const PlotFrame& frame, const DashPiece& piece);
void FormatPieceLine(ScriptPieceLine& line, float x1, float y1, float x2, float y2);

// A dot on the screen: five one-pixel lines forming a small diamond around p.
struct PixelLine {
  PlotPixel from, to;
};
std::array<PixelLine, 5> DotDiamond(PlotPixel p);

}  // namespace tavo

/*
 * Cuts a curve segment into dash pieces and turns them into script text or dot shapes. The
 * position, phase and current slot live in a DashWalk: beginning it derives them from the stored
 * phase, and each further step emits one piece and moves on to the next slot border. The final
 * phase goes back to the caller, who passes it to the next segment so that the pattern continues.
 */
#include "plot/dash_pieces.h"

#include <cmath>
#include <cstring>

#include "plot/tick_scaling.h"

namespace tavo {

void ScriptPieceLine::assign(std::string_view s) {
  const size_t n = s.size() < kCapacity ? s.size() : kCapacity;
  // The array has one more element than kCapacity, so the terminator fits even after a cut at 51.
  std::memcpy(text.data(), s.data(), n);
  text[n] = '\0';
  length = static_cast<uint8_t>(n);
}

void ClearScriptPieceLines(ScriptPieceLines& lines) {
  for (ScriptPieceLine& line : lines) line.clear();
}

bool DashSlotIsLine(int style, int slot) {
  switch (style) {
    case 0: return slot >= 0 && slot <= 5;
    case 2: return slot == 0 || slot == 3;
    case 3: return slot == 0 || slot == 2 || slot == 4;
    default: return false;
  }
}

bool DashSlotIsDot(int style, int slot) {
  switch (style) {
    case 1: return slot >= 0 && slot <= 5;
    case 2: return slot == 2 || slot == 5;
    default: return false;
  }
}

DashWalk BeginDashWalk(float x0, float y0, float x1, float y1, int style, double dashPhase) {
  DashWalk w;
  w.endX = x1;
  w.endY = y1;
  const float dx = x1 - x0, dy = y1 - y0;
  const float length = std::sqrt(dx * dx + dy * dy);
  if (length > 0) {
    w.ux = dx / length;
    w.uy = dy / length;
  }
  w.cx = x0;
  w.cy = y0;
  w.phi = static_cast<float>(6.0 * dashPhase);
  w.slot = static_cast<int32_t>(std::trunc(w.phi));
  // A dashPhase of 0.25 gives phi 1.5, slot 1 and half a slot ahead. That first piece finishes a
  // slot begun by the previous segment, so atSlotStart is false and its dot is not drawn again.
  w.ahead = 1 - (w.phi - static_cast<float>(w.slot));
  w.atSlotStart = w.ahead >= 1;
  w.style = style;
  // 48 pieces per frame unit of path and a few partial ones; reals that stop advancing end here.
  w.pieceLimit = std::isfinite(length) ? static_cast<int32_t>(std::fmin(48.0f * (length + 2.0f) + 16.0f, 1e7f)) : 0;
  // The negated test also ends the walk for a NaN length. Only segments running to larger x are
  // walked, since progress is judged by cx < endX.
  w.done = !(length > 0) || !(x0 < x1);
  return w;
}

bool NextDashPiece(DashWalk& w, DashPiece& piece) {
  if (w.done || !(w.cx < w.endX) || w.pieces >= w.pieceLimit) {
    w.done = true;
    return false;
  }
  float r = w.ahead;
  float nx = w.cx + w.ux * r / 48;
  float ny = w.cy + w.uy * r / 48;
  // Cut to the segment's end before the vertical test, so a segment ending inside the frame keeps
  // its last piece.
  if (nx > w.endX) {
    nx = w.endX;
    ny = w.endY;
    // Recomputes the length in slots, so that the phase grows only by what was covered: 1/96 of
    // the frame left gives r = 0.5.
    r = 48 * std::sqrt((nx - w.cx) * (nx - w.cx) + (ny - w.cy) * (ny - w.cy));
  }
  // Leaves before phi is advanced, so the piece not drawn does not count in the carried phase.
  if (ny > 1 || ny < 0) {
    w.done = true;
    return false;
  }
  w.phi = w.phi + r;
  // Wraps from about 5.994 on, so that a sum rounded just below 6 does not repeat slot 5. The tiny
  // negative rest truncates to slot 0.
  if (1.001f * w.phi >= 6) w.phi = w.phi - 6;
  ++w.pieces;
  piece.number = w.pieces;
  piece.x0 = w.cx;
  piece.y0 = w.cy;
  piece.x1 = nx;
  piece.y1 = ny;
  if (DashSlotIsLine(w.style, w.slot))
    piece.kind = DashPieceKind::Line;
  else if (DashSlotIsDot(w.style, w.slot) && w.atSlotStart)
    piece.kind = DashPieceKind::Dot;
  else
    piece.kind = DashPieceKind::Blank;
  w.cx = nx;
  w.cy = ny;
  w.slot = static_cast<int32_t>(std::trunc(w.phi));
  w.atSlotStart = true;
  w.ahead = 1;
  return true;
}

double DashWalkPhase(const DashWalk& w) { return static_cast<double>(w.phi) / 6.0; }

void FormatPieceLine(ScriptPieceLine& line, float x1, float y1, float x2, float y2) {
  // Wide enough for four of the largest floats at 45 characters each; assign then cuts the text to
  // the line's capacity.
  char buf[4 * 48];
  std::snprintf(buf, sizeof buf, "%10.4f%10.4f%10.4f%10.4f", static_cast<double>(x1), static_cast<double>(y1),
                static_cast<double>(x2), static_cast<double>(y2));
  line.assign(buf);
}

void StorePieceScriptLine(ScriptPieceLines& lines, const PlotFrame& f, const DashPiece& p) {
  if (p.number < 1 || p.number > kScriptPiecesPerSegment) return;
  // Blank pieces leave their entry untouched, so the lines must be cleared before each walk or old
  // text would remain.
  ScriptPieceLine& line = lines[static_cast<size_t>(p.number - 1)];
  switch (p.kind) {
    case DashPieceKind::Line:
      FormatPieceLine(line, WorldX(f, p.x0), WorldY(f, p.y0), WorldX(f, p.x1), WorldY(f, p.y1));
      break;
    case DashPieceKind::Dot:
      FormatPieceLine(line, WorldX(f, p.x0), WorldY(f, p.y0), WorldX(f, p.x0 + (p.x1 - p.x0) / 4),
                      WorldY(f, p.y0 + (p.y1 - p.y0) / 4));
      break;
    case DashPieceKind::Blank:
      break;
  }
}

std::array<PixelLine, 5> DotDiamond(PlotPixel p) {
  // The first line joins the centre to its right neighbour; the other four run round through y +
  // 1, x - 1 and y - 1 back to x + 1.
  return {{{{p.x, p.y}, {p.x + 1, p.y}},
           {{p.x + 1, p.y}, {p.x, p.y + 1}},
           {{p.x, p.y + 1}, {p.x - 1, p.y}},
           {{p.x - 1, p.y}, {p.x, p.y - 1}},
           {{p.x, p.y - 1}, {p.x + 1, p.y}}}};
}

}  // namespace tavo

#include "editor/connect_tool.h"
#include "draw/kept_settings.h"
#include "view/diagram_view.h"

#include <cstdlib>
#include <string>

#include "device/screen_device.h"
#include "diagram/diagram_edit.h"
#include "diagram/diagram_model.h"
#include "ui/app_context.h"
#include "editor/tool_loop.h"
#include "ui/input_poll.h"
#include "ui/pointer.h"

namespace tavo {
namespace {

// One rubber-band segment in xor, clipped to the diagram area; drawn twice it is gone.
void XorSegment(App& app, PixelPoint p, PixelPoint e) {
  Device& d = app.dev;
  const DiagramGeometry& g = app.geometry;
  KeptSettings kept(d, KeptSettings::View | KeptSettings::Line);
  SetViewPort(d, g.AreaLeft, g.AreaTop, g.AreaRight, g.AreaBottom, true);
  SetLineStyle(d, 0, 0, 1);
  SetWriteMode(d, 1);
  SetDrawColor(d, app.shell.PointerColor);
  DrawLine(d, p.x - g.AreaLeft, p.y - g.AreaTop, e.x - g.AreaLeft, e.y - g.AreaTop);
  SetWriteMode(d, 0);
  SetDrawColor(d, app.shell.drawColorIndex);
}

int32_t ClampInto(int32_t v, int32_t lo, int32_t hi) { return v <= lo ? lo : v >= hi ? hi : v; }

// Where the band ends for the pointer (x, y); onCell tells whether it is a cell's input point.
PixelPoint BandEnd(App& app, PixelPoint p, int corners, int32_t x, int32_t y, CellRef& cell, bool& onCell) {
  const DiagramGeometry& g = app.geometry;
  // Cells scrolled under the palette or the menu bar are not under the pointer for the user.
  onCell = InDiagramArea(app.geometry, x, y) && CellAt(g, app.view, x, y, cell);
  if (onCell) return InputPoint(g, app.view, cell.col, cell.row, Element(app.diagram, cell.col, cell.row).sumRight != 0);
  const int64_t dx = std::llabs(static_cast<int64_t>(p.x) - x), dy = std::llabs(static_cast<int64_t>(p.y) - y);
  if (dy >= dx && corners > 0) return {p.x, ClampInto(y, g.AreaTop, g.AreaBottom)};
  return {ClampInto(x, g.AreaLeft, g.AreaRight), p.y};
}

// Draws connection ConnectionCount + 1 from cell. False when a right click abandoned it, which also
// ends the tool.
bool DrawNewConnection(App& app, const CellRef& from) {
  Diagram& g = app.diagram;
  MouseStateValue& m = app.mouse;
  ShellState& s = app.shell;
  if (g.ConnectionCount >= kMaxConnections) {
    RefuseWithBell(app);
    return true;
  }
  Connection& k = g.connections[g.ConnectionCount + 1];
  k = Connection{};
  k.sign = 0;
  k.fromCol = from.col;
  k.fromRow = from.row;
  PixelPoint p = OutputPoint(app.geometry, app.view, from.col, from.row, Element(g, from.col, from.row).sumRight != 0);
  PixelPoint e = p;
  int corners = 0;
  XorSegment(app, p, e);
  for (;;) {
    PollInput(app);
    if (m.x != s.prevX || m.y != s.prevY) {
      PointerMove(app, s.prevX, s.prevY, m.x, m.y);
      s.prevX = m.x;
      s.prevY = m.y;
    }
    CellRef cell;
    bool onCell = false;
    const PixelPoint next = BandEnd(app, p, corners, m.x, m.y, cell, onCell);
    if (next.x != e.x || next.y != e.y) {
      XorSegment(app, p, e);
      XorSegment(app, p, next);
      e = next;
    }
    if (m.button == ButtonRight) {
      // The band and the corners so far go from the screen with the redraw.
      RedrawDiagramView(app);
      return false;
    }
    if (m.button != ButtonLeft) continue;
    if (onCell) {
      k.toCol = cell.col;
      k.toRow = cell.row;
      k.sign = AskSign(app);
      ++g.ConnectionCount;
      RedrawDiagramView(app);
      return true;
    }
    if (corners == kMaxCorners) {
      RefuseWithBell(app);
      continue;
    }
    CornerPoint corner;
    switch (CornerAt(app.geometry, app.view, e, corner)) {
      case CornerResult::Recorded:
        k.corners[corners++] = corner;
        p = e;
        break;
      case CornerResult::OnBoundary: p = e; break;
      case CornerResult::OffGrid: RefuseWithBell(app); break;
    }
  }
}

}  // namespace

void ConnectTool(App& app) {
  RunToolLoop(app, {7, false}, false, [&](const CellRef* cell) { return cell ? DrawNewConnection(app, *cell) : true; });
  SetWriteMode(app.dev, 0);
  // As after a block tool: the click that ended the tool (on the palette) is the main loop's next.
  app.shell.ReadPointer = false;
}

int32_t AskSign(App& app) {
  Device& d = app.dev;
  MouseStateValue& m = app.mouse;
  ShellState& s = app.shell;
  FlushKeys(app);
  const bool shown = s.pointerVisible;
  HidePointer(app);
  KeptSettings kept(d, KeptSettings::View | KeptSettings::Text);
  SetViewPort(d, 0, 0, MaxX(d), MaxY(d), false);
  SetTextJustify(d, 0, 0);
  const int draw = GetDrawColor(d), back = GetBackColor(d);
  SetDrawColor(d, 15);
  SetBackColor(d, 0);
  const int32_t a = MaxX(d) / 2;
  SaveRegion(d, a - 120, 50, a + 120, 170);
  RestoreRegion(d, a - 120, 50, 1, 0);
  DrawRectangle(d, a - 119, 51, a + 119, 169);
  DrawRectangle(d, a - 105, 113, a - 52, 140);
  DrawRectangle(d, a + 52, 113, a + 105, 140);
  SetDrawColor(d, draw);
  SetBackColor(d, back);
  Invert_Range(d, a - 120, 50, a + 120, 170);
  const std::string title = "  Vorzeichen Verbindung:";
  OutTextXY(d, a - 120 + (240 - 8 * static_cast<int32_t>(title.size())) / 2, 85, title);
  OutTextXY(d, a - 98, 110, "LMB:                                RMB:");
  OutTextXY(d, a - 91, 135, "Plus");
  OutTextXY(d, a + 60, 135, "Minus");
  Invert_Range(d, a - 120, 50, a + 120, 170);
  ShowPointer(app, m.x, m.y);
  s.prevX = m.x;
  s.prevY = m.y;
  do {
    PollInput(app);
    if (m.x != s.prevX || m.y != s.prevY) {
      PointerMove(app, s.prevX, s.prevY, m.x, m.y);
      s.prevX = m.x;
      s.prevY = m.y;
    }
  } while (m.button != ButtonLeft && m.button != ButtonRight);
  const int32_t sign = m.button == ButtonLeft ? 1 : -1;
  HidePointer(app);
  RestoreRegion(d, a - 120, 50, 0, 0);
  RegionFree(d, 0, 0);
  if (shown) ShowPointer(app, m.x, m.y);
  return sign;
}

}  // namespace tavo

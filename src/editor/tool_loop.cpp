/*
 * Runs the modal loop shared by the editor's tools. Each pass polls the input, moves the pointer,
 * checks the ways to end, serves the scroll-bar thumbs and only then hands a left click to the
 * tool. The palette button is inverted once on entry and once on exit, so every way out must pass
 * through the code after the loop.
 */
#include "editor/tool_loop.h"

#include "draw/kept_settings.h"
#include "device/screen_device.h"
#include "ui/app_context.h"
#include "ui/input_poll.h"
#include "ui/pointer.h"
#include "editor/view_controls.h"
#include "view/diagram_view.h"

namespace tavo {
namespace {

bool OnVerticalThumb(App& app, int32_t x, int32_t y) {
  return x > app.geometry.AreaRight + 2 && x < MaxX(app.dev) - 1 && y > app.view.ThumbY &&
         y < app.view.ThumbY + app.shell.ThumbLengthY;
}

}  // namespace

// Two codes share a row: 5 gives row 3 left, 6 gives row 3 right, and 103 counts as 3 and gives
// row 2 left.
PaletteButton ButtonOfCode(int code) {
  if (code == 0) return {7, true};
  const int c = code > 100 ? code - 100 : code;
  if (c % 2 == 0) return {c / 2, true};
  return {(c + 1) / 2, false};
}

// With PaletteHalf 40 the left half spans x 2 to 37 and the right half 42 to 77. The pointer must
// be hidden, or its pixels would be inverted too.
void InvertPaletteButton(App& app, PaletteButton button) {
  Device& d = app.dev;
  const int32_t s = app.shell.PaletteHalf, h = app.shell.PaletteRow, top = app.geometry.AreaTop;
  KeptSettings kept(d, KeptSettings::View);
  SetViewPort(d, 0, 0, MaxX(d), MaxY(d), false);
  const int32_t x1 = button.rightHalf ? s + 2 : 2, x2 = button.rightHalf ? 2 * s - 3 : s - 3;
  Invert_Range(d, x1, top + (button.row - 1) * h + 2, x2, top + button.row * h - 2);
}

void RefuseWithBell(App& app) {
  if (app.dev.host) app.dev.host->writeConsole("\a");
}

void RedrawAfterEdit(App& app) {
  if (app.options.FastRedraw == 1) {
    const bool shown = app.shell.pointerVisible;
    HidePointer(app);
    RedrawView(app, 2);
    if (shown) ShowPointer(app, app.mouse.x, app.mouse.y);
  } else {
    RedrawDiagramView(app);
  }
}

void RunToolLoop(App& app, PaletteButton button, bool menuBarEnds,
                 const std::function<bool(const CellRef* cell)>& areaClick) {
  MouseStateValue& m = app.mouse;
  ShellState& s = app.shell;
  const int32_t paletteRight = 2 * app.shell.PaletteHalf;
  HidePointer(app);
  InvertPaletteButton(app, button);
  ShowPointer(app, m.x, m.y);
  for (;;) {
    const uint8_t e = PollInput(app);
    if (m.x != s.prevX || m.y != s.prevY) {
      PointerMove(app, s.prevX, s.prevY, m.x, m.y);
      s.prevX = m.x;
      s.prevY = m.y;
    }
    if (m.button == ButtonRight) break;
    if (m.button != ButtonLeft) continue;
    if (m.x < paletteRight) break;
    if (menuBarEnds && m.y < app.geometry.AreaTop) break;
    if (e == EventHorizontalThumb) {
      DragHorizontalThumb(app);
      continue;
    }
    if (e == EventScrollBar && OnVerticalThumb(app, m.x, m.y)) {
      DragVerticalThumb(app);
      continue;
    }
    // Clicks that fit none of the cases above and lie outside the area are ignored.
    if (!InDiagramArea(app.geometry, m.x, m.y)) continue;
    CellRef cell;
    const bool found = CellAt(app.geometry, app.view, m.x, m.y, cell);
    // Must precede areaClick, because the dialogs read CurrentCell. A click in a gap leaves the
    // previous cell in place.
    if (found) app.diagram.CurrentCell = cell;
    if (!areaClick(found ? &cell : nullptr)) break;
  }
  HidePointer(app);
  InvertPaletteButton(app, button);
  ShowPointer(app, m.x, m.y);
  // The pointer was just drawn here, so the next move has to start from this position.
  s.prevX = m.x;
  s.prevY = m.y;
}

}  // namespace tavo

#include "shell/main_screen.h"

#include "device/screen_device.h"
#include "shell/app_context.h"

namespace tavo {

void DrawMainScreen(App& app) {
  Device& d = app.dev;
  const DiagramGeometry& g = app.geometry;
  int32_t mx = MaxX(d), my = MaxY(d);
  SetDrawColor(d, 0);
  SetFillStyle(d, 1, 0);
  FillBar(d, 0, 0, mx + 1, g.AreaTop);  // the menu bar in reverse video
  SetFillStyle(d, 1, 15);
  FillBar(d, 2, 2, 18, g.AreaTop - 2);  // the quit box
  SetDrawColor(d, 0);
  DrawLine(d, 5, 5, 15, g.AreaTop - 5);
  DrawLine(d, 15, 5, 5, g.AreaTop - 5);
  SetFillStyle(d, 0, 15);
  DrawRectangle(d, g.AreaLeft - 1, g.AreaTop - 1, g.AreaRight + 1, g.AreaBottom + 1);
  DrawRectangle(d, 0, g.AreaTop, g.AreaLeft - 1, my + 1);
  SetDrawColor(d, app.shell.drawColorIndex);
}

void DrawLeftColumn(App& app) {
  Device& d = app.dev;
  const DiagramGeometry& g = app.geometry;
  const ShellState& s = app.shell;
  SetDrawColor(d, 0);
  SetFillStyle(d, 0, 15);
  for (int row = 0; row < 8; ++row) {
    int32_t top = g.AreaTop + row * s.PaletteRow;
    DrawRectangle(d, 1, top, s.PaletteHalf, top + s.PaletteRow);
    DrawRectangle(d, s.PaletteHalf, top, 2 * s.PaletteHalf, top + s.PaletteRow);
  }
  SetDrawColor(d, s.drawColorIndex);
}

// The view controls, the editor's tools and the menus come with their own modules; until then the
// main loop's clicks on them do nothing.
void RunViewControl(App&, uint8_t) {}
void RunPaletteAction(App&, const PaletteAction&) {}
void RunMenuBar(App&, int32_t, int32_t) {}
void RedrawDiagramView(App&) {}

}  // namespace tavo

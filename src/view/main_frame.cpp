/*
 * Draws the fixed parts around the diagram, in widening layers that share the device's settings.
 * DrawMainScreen sets the draw colour and then calls DrawMenuBar, which otherwise draws in the
 * colour it finds. The two wider functions add the palette column and, last, the diagram view.
 */
#include "view/main_frame.h"

#include <cstdlib>

#include "device/screen_device.h"
#include "ui/app_context.h"
#include "ui/dialogs.h"
#include "view/diagram_view.h"
#include "view/palette.h"

namespace tavo {
namespace {

const char* const kTitles[MenuTable::kMenus] = {"  Datei", "  Editieren", "  Ausgabe ", " Options"};

}  // namespace

// The sign of the font height is dropped, and multiplying first keeps the odd half: -13 gives 39 /
// 2 = 19.
int32_t ItemHeight(App& app) { return std::abs(FontPixelSize(app.dev)) * 3 / 2; }

void DrawMenuBar(App& app) {
  Device& d = app.dev;
  const DiagramGeometry& g = app.geometry;
  const int32_t mx = MaxX(d), my = MaxY(d);
  int fillPattern, fillColor;
  GetFillSettings(d, fillPattern, fillColor);
  // A bar drawn again must not be inverted back to normal video.
  ClearBox(app, 0, 0, mx + 1, g.AreaTop);
  SetFillStyle(d, 0, app.shell.backColorIndex);
  DrawRectangle(d, 1, 1, 19, 16);
  DrawRectangle(d, 4, 4, 16, 14);
  DrawLine(d, 20, 0, 20, 20);
  for (int i = 0; i < MenuTable::kMenus; ++i) OutTextXY(d, 21 + 120 * i, 19, kTitles[i]);
  // The titles must already be drawn, since this reverses them with the strip. The next two calls
  // reverse narrow bands a second time, which brings them back to normal video.
  Invert_Range(d, 0, 0, mx - 1, g.AreaTop - 1);
  Invert_Range(d, 485, 1, mx - 8, 3);
  Invert_Range(d, 485, 5, mx - 8, 7);
  DrawRectangle(d, g.AreaRight + 1, g.AreaTop, mx, g.AreaBottom + 1);
  DrawRectangle(d, g.AreaLeft, g.AreaBottom + 1, g.AreaRight + 1, my);
  // The caller's fill comes back before the corner is filled, so the corner shows that fill and
  // not the background one set above.
  SetFillStyle(d, fillPattern, fillColor);
  FillBar(d, g.AreaRight + 1, g.AreaBottom + 1, mx - 1, my - 1);
  DrawLine(d, 0, 0, 0, my);
  DrawLine(d, 0, my - 1, mx, my - 1);
  DrawLine(d, mx - 1, 0, mx - 1, my);
  DrawViewControls(app);
}

void DrawMainScreen(App& app) {
  SetDrawColor(app.dev, app.shell.drawColorIndex);
  DrawMenuBar(app);
}

void DrawMenuBarAndPalette(App& app) {
  DrawMainScreen(app);
  DrawPaletteColumn(app);
}

void DrawWholeScreen(App& app) {
  DrawMainScreen(app);
  DrawPaletteColumn(app);
  RedrawDiagramView(app);
}

}  // namespace tavo

// The choice strip: zones, palette slots, the instruction strip, the swatches and block frames.
#include "view/choice_strip.h"

#include <algorithm>
#include <cmath>

#include "draw/kept_settings.h"
#include "device/screen_device.h"
#include "diagram/diagram_model.h"
#include "ui/app_context.h"
#include "view/diagram_drawing.h"

namespace tavo {
namespace {

int32_t Rnd(double v) { return NearestPixel(v); }

}  // namespace

// ---- zones, slots and buttons ----------------------------------------------------------------

int32_t PaletteTop(const App& app) { return app.geometry.AreaTop + 4; }

// Rounds only after multiplying, so an odd row height does not add up errors: with PaletteRow =
// 37, slot 3 starts exactly 37 pixels below slot 1.
int32_t SlotEdge(const App& app, int slot) {
  return PaletteTop(app) + Rnd((slot - 1) * app.shell.PaletteRow / 2.0);
}

// Later tests override earlier ones. With PaletteRow = 38 and T the palette's top, the colours
// reach to T + 152 and the line styles run from T + 266 to T + 339; between them the zone is
// ZoneNone.
ChoiceZone ChoiceZoneAt(const App& app, int32_t x, int32_t y) {
  const DiagramGeometry& geo = app.geometry;
  const int32_t t = PaletteTop(app);
  const double h = app.shell.PaletteRow;
  ChoiceZone zone = ZoneNone;
  if (geo.AreaLeft <= x && x <= geo.AreaRight && t <= y && y <= geo.AreaBottom) zone = ZoneDiagram;
  if (y < geo.AreaTop) zone = ZoneStrip;
  if (x < geo.AreaLeft) {
    if (t < y && y <= t + 8 * Rnd(h / 2)) zone = ZoneColours;
    if (t + Rnd(7 * h) <= y && y <= t + Rnd(8.925 * h)) zone = ZoneLineStyles;
    if (y > t + Rnd(8.925 * h)) zone = ZoneBelowPalette;
  }
  return zone;
}

PaletteSlot PaletteSlotAt(const App& app, int32_t x, int32_t y) {
  // The lower limit of 1 here and for the column keeps the divisions from dividing by zero.
  const double h = std::max(1, app.shell.PaletteRow);
  const int32_t half = std::max(1, app.shell.PaletteHalf);
  PaletteSlot s;
  // With h = 38, 20 pixels below the top give 78 / 38, so slot 2, whose edge lies at 19. Neither
  // slot nor column is limited to the palette, so the caller has to check the range.
  s.slot = static_cast<int>(std::trunc((2.0 * (y - PaletteTop(app)) + h) / h));
  s.column = (x - 1) / half + 1;
  return s;
}

// Looks at x only, so the caller must know that the pointer is in the strip. With maxX = 639, Draw
// starts at 551 and Cancel covers 471 to 550.
StripButton StripButtonAt(const App& app, int32_t x) {
  const int32_t maxX = app.dev.st.maxX;
  if (x >= maxX - 88) return StripButton::Draw;
  if (x >= maxX - 168) return StripButton::Cancel;
  return StripButton::None;
}

// ---- strip, swatches and frames --------------------------------------------------------------

void WriteStripButtons(App& app, const std::string& text) {
  Device& d = app.dev;
  const int32_t maxX = MaxX(d);
  const size_t last = text.find_last_not_of(' ');
  // Trailing blanks do not count, as they may run past the edge unseen. With maxX = 639, a visible
  // width of 150 stays at 479, and one of 170 moves to 467.
  const int32_t visible = last == std::string::npos ? 0 : TextWidth(d, text.substr(0, last + 1));
  OutTextXY(d, std::min(maxX - 160, maxX - 2 - visible), 18, text);
}

void OpenInstructionStrip(App& app, int32_t bottom) {
  Device& d = app.dev;
  SaveRegion(d, 0, 0, MaxX(d), bottom);
  // Mode 1 combines the saved pixels with the same pixels on the screen by XOR, which leaves 0
  // everywhere. The saved copy stays for CloseInstructionStrip, so no other region may be saved in
  // between.
  RestoreRegion(d, 0, 0, 1, 0);
}

void CloseInstructionStrip(App& app) {
  Device& d = app.dev;
  RestoreRegion(d, 0, 0, 0, 0);
  RegionFree(d, 0, 0);
}

void DrawColourSwatch(App& app, int slot, int column, int colour, bool marked) {
  Device& d = app.dev;
  const int32_t s = app.shell.PaletteHalf;
  // Neighbouring swatches keep a gap: with PaletteHalf = 31, column 1 covers x = 2 to 30 and
  // column 2 covers 33 to 61.
  const int32_t x1 = (column - 1) * s + 2, y1 = SlotEdge(app, slot), x2 = column * s - 1, y2 = SlotEdge(app, slot + 1) - 2;
  if (marked) {
    // The hatch paints only its lines: over the solid swatch it would not show.
    SetFillStyle(d, 1, app.shell.backColorIndex);
    FillBar(d, x1, y1, x2, y2);
  }
  SetFillStyle(d, marked ? 7 : 1, colour);
  FillBar(d, x1, y1, x2, y2);
}

void RedrawBlockFrame(App& app, int col, int row, int16_t style, int16_t thickness, int16_t colour) {
  Device& d = app.dev;
  const DiagramGeometry& geo = app.geometry;
  ElementCell& cell = Element(app.diagram, col, row);
  KeptSettings kept(d, KeptSettings::View);
  int keptPattern = 0, keptFill = 0;
  GetFillSettings(d, keptPattern, keptFill);
  // The summation circle is drawn empty, whatever the palette's drawing left as the fill.
  SetFillStyle(d, 0, app.shell.backColorIndex);
  SetViewPort(d, geo.AreaLeft, geo.AreaTop, geo.AreaRight, geo.AreaBottom, true);
  // The frame style is handed to DrawBlock through the cell, so the erasing pass puts its values
  // there for a moment. The new style written afterwards stays in the cell and holds for later
  // drawings too.
  cell.frameLineStyle = 0;
  cell.frameThickness = 3;
  cell.frameColor = app.shell.backColorIndex;
  DrawBlock(app, col, row, cell.kind);
  cell.frameLineStyle = style;
  cell.frameThickness = thickness;
  cell.frameColor = colour;
  DrawBlock(app, col, row, cell.kind);
  // Put back by hand, because KeptSettings was asked for the view only.
  SetFillStyle(d, keptPattern, keptFill);
}

}  // namespace tavo

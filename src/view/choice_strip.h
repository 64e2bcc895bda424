// The choice strip that the output choice and the transfer-path choice show over the main screen:
// the zones of the pointer, the palette's slots, the buttons of the instruction strip, the strip
// itself, the colour swatches and a block's frame drawn in a curve's style.
#pragma once

#include <cstdint>
#include <string>

namespace tavo {

struct App;

// Zones of the pointer while a choice runs, with T = AreaTop + 4 and h = PaletteRow.
enum ChoiceZone : int {
  ZoneNone = 0,
  ZoneDiagram = 1,       // AreaLeft <= x <= AreaRight, T <= y <= AreaBottom
  ZoneStrip = 2,         // y < AreaTop
  ZoneColours = 3,       // x < AreaLeft, T < y <= T + 8 rnd(h/2)
  ZoneLineStyles = 4,    // x < AreaLeft, T + rnd(7h) <= y <= T + rnd(8.925h)
  ZoneBelowPalette = 5,  // x < AreaLeft, y > T + rnd(8.925h)
};
ChoiceZone ChoiceZoneAt(const App& app, int32_t x, int32_t y);

// The top of the palette's slots: T = AreaTop + 4.
int32_t PaletteTop(const App& app);
// Upper edge of slot i (slots are half a palette row): T + rnd((i - 1) h / 2).
int32_t SlotEdge(const App& app, int slot);
// The slot trunc((2 (y - T) + h) / h) and the half (x - 1) div PaletteHalf + 1 at a position.
struct PaletteSlot {
  int slot = 0;
  int column = 0;  // 1 left, 2 right
};
PaletteSlot PaletteSlotAt(const App& app, int32_t x, int32_t y);

enum class StripButton { None, Cancel, Draw };
// "Zeichnen" from MaxX - 88, "Abbruch" from MaxX - 168 to it.
StripButton StripButtonAt(const App& app, int32_t x);

// The strip's button words at (MaxX - 160, 18), moved left as far as their last character would
// run past the window's edge (the screen font may be wider than the 160 pixels).
void WriteStripButtons(App& app, const std::string& text);

// The strip (0, 0)-(MaxX, bottom) saved as the one screen region and painted black.
void OpenInstructionStrip(App& app, int32_t bottom);
// The saved strip put back and released.
void CloseInstructionStrip(App& app);

// The swatch of the colour palette in slot, column: solid, or marked with hatch pattern 7.
void DrawColourSwatch(App& app, int slot, int column, int colour, bool marked);

// Draws the block in (col, row) with a new frame style: first a solid frame of thickness 3 in the
// background colour (erasing the old frame), then the new one. The viewport is the diagram area
// with clipping while it draws and is put back afterwards; the summation circle is drawn empty.
void RedrawBlockFrame(App& app, int col, int row, int16_t style, int16_t thickness, int16_t colour);

}  // namespace tavo

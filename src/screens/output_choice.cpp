/*
 * Lets the user mark, click by click, the blocks whose outputs are plotted, each in the colour and
 * line style current at that moment. ChooseOutputs takes over the marks already in the cells,
 * draws the strip and the palette, then polls the mouse and passes each left click by zone to
 * ClickColour, ClickLineStyle or ClickBlock until the strip is clicked. ChoiceState holds the
 * current colour and style, while the choice itself lives twice, in the diagram cells and in the
 * run's OutputChosen, and both must change together. The drawing helpers alter the device's line,
 * fill and colour settings, which ChooseOutputs puts back after them.
 */
#include "screens/output_choice.h"

#include <algorithm>
#include <cmath>

#include "device/screen_device.h"
#include "view/diagram_drawing.h"
#include "diagram/diagram_model.h"
#include "ui/app_context.h"
#include "ui/input_poll.h"
#include "ui/pointer.h"
#include "view/choice_strip.h"

namespace tavo {

namespace {

int32_t Rnd(double v) { return NearestPixel(v); }

// The cells the diagram-area scan visits: the scrollable extent, never beyond the grid.
void ExtentScan(const App& app, int& cols, int& rows) {
  const DiagramGeometry& geo = app.geometry;
  // The pitch is raised by one before dividing: an extent of 1000 with a pitch of 99 gives 10
  // columns. Working in 64 bits keeps that addition from overflowing, and the limit to kColumns
  // makes the cast back to int fit.
  cols = static_cast<int>(std::min<int64_t>(kColumns, app.view.ExtentWidth / (static_cast<int64_t>(geo.PitchX) + 1)));
  rows = static_cast<int>(std::min<int64_t>(kRows, app.view.ExtentHeight / (static_cast<int64_t>(geo.PitchY) + 1)));
}

bool HoldsBlock(const ElementCell& cell) { return cell.kind != KindNone; }

}  // namespace

// ---- ChooseOutputs ---------------------------------------------------------------------------

namespace {

// The colour runs from 1 to 16 and the style from 0 to 3; a style's palette slot is 15 + style.
struct ChoiceState {
  int colour = 10;
  int style = 0;
};

// Reverses colour = 2 * (slot - 1) + column: colour 10 lies in slot 5, column 2, and colour 9
// beside it in column 1.
void SwatchOf(int colour, int& slot, int& column) {
  slot = (colour - 1) / 2 + 1;
  column = (colour - 1) % 2 + 1;
}

// The rectangle of thickness 3 around the slot of a line style, in a colour.
void DrawStyleMark(App& app, int style, int colour) {
  Device& d = app.dev;
  const int32_t s = app.shell.PaletteHalf;
  // The device fills a rectangle's inside with the fill style; the sample line inside must stay.
  SetFillStyle(d, 0, app.shell.backColorIndex);
  // Thickness 3 stays set on the device afterwards, so whoever draws next must set its own line
  // style.
  SetLineStyle(d, 0, 0, 3);
  SetDrawColor(d, colour);
  DrawRectangle(d, 2, SlotEdge(app, 15 + style), 2 * s - 2, SlotEdge(app, 16 + style));
}

void FillCurrentColourBar(App& app, int colour, int32_t bottomInset) {
  Device& d = app.dev;
  const int32_t s = app.shell.PaletteHalf, h = app.shell.PaletteRow, top = app.geometry.AreaTop;
  SetFillStyle(d, 1, colour);
  // The inset keeps the bar above the lower edge of the box that DrawChoicePalette draws at top +
  // 6 * h. With top 30, h 20 and inset 3 the bar runs from 140 to 147, and the edge lies at 150.
  FillBar(d, 2, top + Rnd(5.5 * h), 2 * s - 1, top + 6 * h - bottomInset);
}

void DrawStrip(App& app) {
  Device& d = app.dev;
  const int32_t maxX = MaxX(d), top = app.geometry.AreaTop;
  OpenInstructionStrip(app, top);
  // The device writes text black on the fill colour: without a light cell under it the text would
  // vanish in the black strip.
  SetFillStyle(d, 1, app.shell.backColorIndex);
  OutTextXY(d, 1, 18, "   Farbe und Strichart w\xE4hlen,      Bloecke anklicken   ");
  WriteStripButtons(app, "   Abbruch       Zeichnen     ");
  Invert_Range(d, 0, 0, maxX, top);
  DrawLine(d, maxX - 88, 0, maxX - 88, top);
  // This range is one column and one row smaller than the first, so the inside is inverted twice
  // and the right and bottom edges once. The dividing line is drawn between the two calls and so
  // is inverted once.
  Invert_Range(d, 0, 0, maxX - 1, top - 1);
}

void DrawChoicePalette(App& app, const ChoiceState& c) {
  Device& d = app.dev;
  const int32_t s = app.shell.PaletteHalf, h = app.shell.PaletteRow, top = app.geometry.AreaTop;
  const int32_t t = PaletteTop(app);
  SetFillStyle(d, 1, app.shell.backColorIndex);
  FillBar(d, 1, top, 2 * s - 1, 9 * h);
  for (int i = 1; i <= 8; ++i) {
    for (int j = 1; j <= 2; ++j) {
      // Colours count across each row, so ClickColour can work out the colour from slot and column
      // with the same formula.
      const int colour = 2 * (i - 1) + j;
      DrawColourSwatch(app, i, j, colour, colour == c.colour);
    }
  }
  // The box and the captions on the background, not on the fill of the last swatch drawn.
  SetFillStyle(d, 1, app.shell.backColorIndex);
  DrawRectangle(d, 1, top + Rnd(4 * h), 2 * s, top + 6 * h);
  OutTextXY(d, 2, top + Rnd(4.8 * h), "Gew\xE4hlte");
  OutTextXY(d, 2, top + Rnd(5.1 * h), "Farbe:");
  FillCurrentColourBar(app, c.colour, 3);
  SetFillStyle(d, 1, app.shell.backColorIndex);
  OutTextXY(d, 2, top + Rnd(6.35 * h), "Gew\xE4hlte");
  OutTextXY(d, 2, top + Rnd(6.85 * h), "Linie:");
  DrawStyleMark(app, c.style, c.colour);
  SetDrawColor(d, app.shell.drawColorIndex);
  for (int style = 0; style <= 3; ++style) {
    // Also sets the thickness back to 1 after the mark's 3.
    SetLineStyle(d, style, 0, 1);
    // Styles follow each other at half a row, and the quarter row puts the sample in the middle of
    // its slot: with h 20, style 2 lies 160 + 5 = 165 below the palette top.
    const int32_t ys = t + Rnd((14 + style) * h / 2.0) + Rnd(h / 4.0);
    DrawLine(d, 5, ys, 2 * s - 5, ys);
  }
}

void ClickColour(App& app, ChoiceState& c, PaletteSlot at) {
  int slot, column;
  // The old swatch is redrawn without its mark first, while c.colour still names it.
  SwatchOf(c.colour, slot, column);
  DrawColourSwatch(app, slot, column, c.colour, false);
  // A position outside the swatches counts as the nearest one.
  at.slot = std::clamp(at.slot, 1, 8);
  at.column = std::clamp(at.column, 1, 2);
  const int colour = 2 * (at.slot - 1) + at.column;
  DrawColourSwatch(app, at.slot, at.column, colour, true);
  c.colour = colour;
  // The style mark is drawn in the current colour, so a new colour has to repaint it as well.
  DrawStyleMark(app, c.style, c.colour);
  FillCurrentColourBar(app, c.colour, 1);
}

void ClickLineStyle(App& app, ChoiceState& c, int slot) {
  // A click on the style already chosen, or outside slots 15 to 18, changes nothing.
  if (slot == 15 + c.style || slot < 15 || slot > 18) return;
  // Painting the mark in the background colour removes it; this must come before c.style changes,
  // since the style gives the place.
  DrawStyleMark(app, c.style, app.shell.backColorIndex);
  c.style = slot - 15;
  DrawStyleMark(app, c.style, c.colour);
  SetLineStyle(app.dev, 0, 0, 1);
}

// Chooses or deselects the block under the pointer; false when no block is there.
bool ClickBlock(App& app, const ChoiceState& c, OutputChoice& result, int32_t x, int32_t y) {
  CellRef ref;
  if (!CellAt(app.geometry, app.view, x, y, ref)) return false;
  ElementCell& cell = Element(app.diagram, ref.col, ref.row);
  if (!HoldsBlock(cell)) return false;
  SimulationRun& run = *app.sim.run;
  // Keeps the index inside OutputChosen whatever number the cell carries.
  const int32_t b = std::clamp(cell.BlockNo, 0, kMaxBlocks);
  // Hidden only once a block is certain: on a false return the pointer is still shown, and the
  // caller shows it again only after true.
  HidePointer(app);
  if (cell.plotSelected) {
    run.OutputChosen[b] = 0;
    cell.plotSelected = 0;
    cell.plotLineStyle = 0;
    cell.plotThickness = 1;
    cell.plotColor = app.shell.drawColorIndex;
  } else {
    run.OutputChosen[b] = 1;
    cell.plotLineStyle = static_cast<int16_t>(c.style);
    cell.plotThickness = 3;
    cell.plotColor = static_cast<int16_t>(c.colour);
    cell.plotSelected = 1;
    // Deselecting does not take this back; ChooseOutputs counts again at the end.
    result.anyChosen = true;
  }
  RedrawBlockFrame(app, ref.col, ref.row, cell.plotLineStyle, cell.plotThickness, cell.plotColor);
  return true;
}

}  // namespace

OutputChoice ChooseOutputs(App& app) {
  Device& d = app.dev;
  SimulationRun& run = *app.sim.run;
  OutputChoice result;
  for (int32_t b = 1; b <= run.blockCount; ++b) run.OutputChosen[b] = 0;

  // The choice of an earlier run is offered again. A mark left on a cell without a block is no
  // choice: it would start a run that plots nothing.
  for (int col = 1; col <= kColumns; ++col) {
    for (int row = 1; row <= kRows; ++row) {
      ElementCell& cell = Element(app.diagram, col, row);
      if (!cell.plotSelected || !HoldsBlock(cell)) continue;
      run.OutputChosen[std::clamp(cell.BlockNo, 0, kMaxBlocks)] = 1;
      result.anyChosen = true;
      RedrawBlockFrame(app, col, row, cell.plotLineStyle, cell.plotThickness, cell.plotColor);
    }
  }

  HidePointer(app);
  // Read after the frames above are redrawn and before the palette is drawn; these are the
  // settings put back after each click.
  const int drawColour = GetDrawColor(d);
  int fillPattern, fillColour, lineStyle, linePattern, thickness;
  GetFillSettings(d, fillPattern, fillColour);
  GetLineSettings(d, lineStyle, linePattern, thickness);
  auto putBackSettings = [&] {
    SetLineStyle(d, lineStyle, linePattern, thickness);
    SetFillStyle(d, fillPattern, fillColour);
  };

  ChoiceState c;
  DrawStrip(app);
  DrawChoicePalette(app, c);
  SetDrawColor(d, drawColour);
  putBackSettings();
  MouseStateValue& m = app.mouse;
  ShowPointer(app, m.x, m.y);

  for (;;) {
    // m refers to app.mouse, which PollInput updates, so the old position has to be copied first.
    const int32_t oldX = m.x, oldY = m.y;
    PollInput(app);
    const ChoiceZone zone = ChoiceZoneAt(app, m.x, m.y);
    if (m.x != oldX || m.y != oldY) PointerMove(app, oldX, oldY, m.x, m.y);
    if (m.button != ButtonLeft) continue;
    if (zone == ZoneColours) {
      HidePointer(app);
      ClickColour(app, c, PaletteSlotAt(app, m.x, m.y));
      SetDrawColor(d, drawColour);
      putBackSettings();
      ShowPointer(app, m.x, m.y);
    } else if (zone == ZoneLineStyles) {
      HidePointer(app);
      ClickLineStyle(app, c, PaletteSlotAt(app, m.x, m.y).slot);
      SetDrawColor(d, drawColour);
      putBackSettings();
      ShowPointer(app, m.x, m.y);
    } else if (zone == ZoneDiagram) {
      if (ClickBlock(app, c, result, m.x, m.y)) {
        SetDrawColor(d, drawColour);
        putBackSettings();
        ShowPointer(app, m.x, m.y);
      }
    } else if (zone == ZoneStrip) {
      // A click anywhere on the strip ends the choice. Cancelling only sets the flag: the marks in
      // the cells and in OutputChosen stay as they are.
      result.cancelled = StripButtonAt(app, m.x) == StripButton::Cancel;
      break;
    }
  }

  // A block chosen and then deselected leaves anyChosen true, so the cells decide here. Only cells
  // within the scrollable extent are counted.
  if (result.anyChosen) {
    int cols, rows;
    ExtentScan(app, cols, rows);
    result.anyChosen = false;
    for (int col = 1; col <= cols; ++col)
      for (int row = 1; row <= rows; ++row) {
        const ElementCell& cell = Element(app.diagram, col, row);
        result.anyChosen = result.anyChosen || (cell.plotSelected && HoldsBlock(cell));
      }
  }

  HidePointer(app);
  CloseInstructionStrip(app);
  ShowPointer(app, m.x, m.y);
  // The shell's remembered pointer position is brought up to where the pointer now stands.
  app.shell.prevX = m.x;
  app.shell.prevY = m.y;
  return result;
}

}  // namespace tavo

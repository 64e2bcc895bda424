// What the editor's tools share: their palette button, the loop that hands them the clicks in the
// diagram area, the bell of a refused click and the redraw after an edit.
#pragma once

#include <functional>

#include "diagram/diagram_model.h"

namespace tavo {

struct App;

struct PaletteButton {
  int row = 1;
  bool rightHalf = false;
};
// The button a block or source code sits on: odd codes left, even right; 101..108 as 1..8; 0 the
// right half of row 7.
PaletteButton ButtonOfCode(int code);
// Inverts the button's inner rectangle: once to highlight it, again to remove the highlight.
void InvertPaletteButton(App& app, PaletteButton button);
// The common loop: highlights the button, hands every left click inside the diagram area to
// areaClick (with the cell under it, null in a gap; CurrentCell is set for a cell) and drags the
// scroll-bar thumbs. Ends on a right click, a click on the palette, a click on the menu bar when
// menuBarEnds, or when areaClick returns false.
void RunToolLoop(App& app, PaletteButton button, bool menuBarEnds,
                 const std::function<bool(const CellRef* cell)>& areaClick);
// A click the model has no room for: the console bell and nothing else.
void RefuseWithBell(App& app);
// The redraw after a placement: the fast one with FastRedraw, else the full one.
void RedrawAfterEdit(App& app);

}  // namespace tavo

// The diagram editor's tools started from the palette, and its two menu commands. Each tool is a
// modal loop over PollInput in the diagram area; a right click or a click on the palette ends it.
//
//   tool               button           a left click on a cell ...       also ends on
//   BlockTool(kind)    by kind          places the block, redraws        the menu bar
//   BlockTool(0)       right, row 7     toggles block, connection, source the menu bar
//   SourceTool(code)   by code          places / removes the source      -
//   EditBlockParams    right, row 6     opens the block's dialog         -
//   EditSourceParams   left, row 7      opens the source's dialog        -
//   ConnectTool        left, row 7      starts a connection (connect_tool.h)
//
// The block tools leave ReadPointer cleared, so the main loop takes the click that ended them on
// the palette or the menu bar as its next event.
#pragma once

#include <cstdint>
#include <functional>

#include "diagram/diagram_model.h"
#include "view/palette.h"

namespace tavo {

struct App;

// Runs the tool the palette button names.
void RunEditorTool(App& app, const PaletteAction& action);

void BlockTool(App& app, int code);
void MarkTool(App& app);
void SourceTool(App& app, int code);
void EditBlockParams(App& app);
void EditSourceParams(App& app);
void ToggleSumSide(App& app);

// The menu commands that delete the marked objects and clear the diagram: the model edit and the
// full redraw.
void DeleteMarked(App& app);
void ClearDiagram(App& app);

// Shared by the tools.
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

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

}  // namespace tavo

// The palette column: its buttons by page and row, and what each one does.
#pragma once

#include <cstdint>

namespace tavo {

struct App;

// What a palette button does: a tool with its code, or nothing.
enum class PaletteTool { None, Block, Source, ToggleSumSide, EditBlockParams, EditSourceParams, Connect, Mark };
struct PaletteAction {
  PaletteTool tool = PaletteTool::None;
  int code = 0;
};

// The palette row (1..7) under y, or 0 above the first row.
int PaletteRowAt(App& app, int32_t y);
PaletteAction PaletteButtonAction(int page, int row, bool rightHalf);

// The palette column of the current page.
void DrawPaletteColumn(App& app);

}  // namespace tavo

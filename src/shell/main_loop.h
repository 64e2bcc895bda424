// The main loop: polls the pointer and the keyboard and dispatches every user action.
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

void QuitCommand(App& app);
// Runs until QuitCode is 45.
void MainLoopStep(App& app);

}  // namespace tavo

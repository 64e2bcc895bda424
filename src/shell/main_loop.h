// The main loop: polls the pointer and the keyboard and dispatches every user action.
#pragma once

#include <cstdint>

#include "editor/palette.h"

namespace tavo {

struct App;

void QuitCommand(App& app);
// Runs until QuitCode is 45.
void MainLoopStep(App& app);

}  // namespace tavo

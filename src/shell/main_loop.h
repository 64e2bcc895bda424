// The main loop: polls the pointer and the keyboard and dispatches every user action.
#pragma once

namespace tavo {

struct App;

// Runs until QuitCode is 45.
void MainLoopStep(App& app);

}  // namespace tavo

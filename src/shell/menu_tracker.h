// The menu bar's four pull-down menus while the user moves through them.
#pragma once

#include <cstdint>

namespace tavo {

struct App;

// Tracks the menus from a left click at (x, y) in the bar until the next left click, and runs the
// item chosen with it.
void MenuBar(App& app, int32_t x, int32_t y);

}  // namespace tavo

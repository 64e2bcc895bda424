// The menu bar with its four pull-down menus, the commands behind the items, and the frame of the main
// screen.
#pragma once

#include <cstdint>
#include <string>

namespace tavo {

struct App;
struct MenuTable;

// The start-up texts of every menu.
void FillMenuTables(MenuTable& menus);
// Item texts by 1-based menu and item numbers; empty outside the table.
const std::string& MenuItemText(const App& app, int menu, int item);
int MenuItemCount(const App& app, int menu);
// (|font height| * 3) div 2.
int32_t ItemHeight(App& app);

// The quit box, the titles in reverse video, the frames of the scroll bars and of the screen and
// the zoom and scroll controls.
void DrawMenuBar(App& app);

// Tracks the menus from a left click at (x, y) in the bar until the next left click, and runs the
// item chosen with it.
void MenuBar(App& app, int32_t x, int32_t y);
// Runs one item between a save and a restore of the viewport, the text and the line settings.
void MenuCommand(App& app, int menu, int item);

}  // namespace tavo

// The items of the four pull-down menus and the commands behind them.
#pragma once

#include <string>

namespace tavo {

struct App;
struct MenuTable;

// The start-up texts of every menu.
void FillMenuTables(MenuTable& menus);
// Item texts by 1-based menu and item numbers; empty outside the table.
const std::string& MenuItemText(const App& app, int menu, int item);
int MenuItemCount(const App& app, int menu);

// The quit box and "Datei / Quit": QuitCode 45 after a yes to "tAVo verlassen ".
void QuitCommand(App& app);
// Runs one item between a save and a restore of the viewport, the text and the line settings.
void MenuCommand(App& app, int menu, int item);

}  // namespace tavo

/*
 * Keeps the texts of the pull-down menus and turns a chosen menu and item number into a call of
 * the command behind it. FillMenuTables lays down the start texts, and the lookups give them out
 * under 1-based numbers with a range check, which MenuCommand also relies on. The switch commands
 * flip an option and then rewrite their own row, so that text and option move together. An item is
 * known by its position alone: moving a row means changing FillMenuTables, the cases in
 * MenuCommand and the numbers passed to SetItem.
 */
#include "shell/menu_commands.h"

#include <algorithm>
#include <string>

#include "draw/kept_settings.h"
#include "device/screen_device.h"
#include "editor/editor_tools.h"
#include "editor/file_commands.h"
#include "editor/settings_commands.h"
#include "screens/frequency_command.h"
#include "screens/surface_command.h"
#include "screens/time_simulation.h"
#include "ui/app_context.h"
#include "ui/diagram_files.h"
#include "ui/dialogs.h"
#include "view/diagram_view.h"

namespace tavo {
namespace {

// Marks a row without a command. MenuCommand compares whole strings, so a row with any other
// number of spaces would not count as blank.
const std::string kBlankItem(12, ' ');
constexpr float kTwoPi = 6.2831855f;

// Takes 1-based numbers without a range check, unlike MenuItemText, and cuts the text to the
// table's length.
void SetItem(App& app, int menu, int item, const std::string& text) {
  app.menus.items[menu - 1][item - 1] = text.substr(0, MenuTable::kTextLength);
}

void SwitchStandardDefaults(App& app) {
  app.options.StandardDefaults = app.options.StandardDefaults ? 0 : 1;
  SetItem(app, 3, 6, app.options.StandardDefaults ? "standard  on" : "standard off");
}

void SwitchAcadRecording(App& app) {
  app.options.acadRecording = !app.options.acadRecording;
  app.options.acadCompanion = app.options.acadRecording;
  SetItem(app, 3, 8, app.options.acadRecording ? "ACAD.SCR  on" : "ACAD.SCR off");
}

// The row names what the next choice will do, so it reads "Aus" while the option is on; the
// "standard" and ACAD.SCR rows show the present state instead.
void SwitchFastRedraw(App& app) {
  app.options.FastRedraw = app.options.FastRedraw ? 0 : 1;
  SetItem(app, 4, 1, app.options.FastRedraw ? "Schnell  Aus" : "Schnell   An");
}

void SwitchShowGrid(App& app) {
  app.options.ShowGrid = app.options.ShowGrid ? 0 : 1;
  SetItem(app, 4, 2, app.options.ShowGrid ? "Netz     Aus" : "Netz      An");
  RedrawView(app, 0);
}

// A factor of 1 means rad/s and 2 pi means Hz. Any factor other than exactly 1 switches to rad/s.
void SwitchFrequencyUnit(App& app) {
  const bool toRadians = app.options.FrequencyUnitFactor != 1.0f;
  app.options.FrequencyUnitFactor = toRadians ? 1.0f : kTwoPi;
  SetItem(app, 4, 4, toRadians ? "rad/s (--> Hz)" : "Hz (--> rad/s)");
}

}  // namespace

// The texts of the switch rows are fixed here without a look at the options, so they have to agree
// with the options' start values.
void FillMenuTables(MenuTable& m) {
  const std::string blank = kBlankItem;
  m.items[0] = {"Laden       ", "Speichern   ", blank, blank, "Directory   ", "Clear       ", blank, "Quit        ",
                "", ""};
  m.items[1] = {"Neu Zeichnen", "L\xF6schen     ", "", "", "", "", "", "", "", ""};
  m.items[2] = {"Grafik f(t)  ", "Grafik G(jw)", "delta t     ", "Endzeitpunkt", "L\xE4nge Zeitachse",
                "standard  on", "Y-Faktor    ", "ACAD.SCR off", "delta AD-DA ", "G(s+jw)     "};
  m.items[3] = {"Schnell   An", "Netz     Aus", "Mausgeschw. ", "Hz (--> rad/s) ", "", "", "", "", "", ""};
  m.count = {8, 2, 10, 4};
}

// The reference points into the table, so a later SetItem on the same row changes what the caller
// sees; the static empty string keeps the out-of-range result valid after the return.
const std::string& MenuItemText(const App& app, int menu, int item) {
  static const std::string none;
  if (menu < 1 || menu > MenuTable::kMenus || item < 1 || item > MenuTable::kSlots) return none;
  return app.menus.items[menu - 1][item - 1];
}

int MenuItemCount(const App& app, int menu) {
  if (menu < 1 || menu > MenuTable::kMenus) return 0;
  return std::clamp(app.menus.count[menu - 1], 0, MenuTable::kSlots);
}

void QuitCommand(App& app) {
  Device& d = app.dev;
  KeptSettings kept(d, KeptSettings::Text);
  SetTextJustify(d, 0, 0);
  const char* unsaved = DiagramChanged(app) ? "Schaltbild nicht gespeichert!" : "";
  app.shell.QuitCode = YesNoBox(app, "tAVo verlassen ", unsaved) ? 45 : 1;
}

// Menu and item are folded into one number, so menu 3, item 8 becomes 308. The blank rows 103, 104
// and 107 are turned away before the settings are saved.
void MenuCommand(App& app, int menu, int item) {
  if (item < 1 || item > MenuItemCount(app, menu) || MenuItemText(app, menu, item) == kBlankItem) return;
  KeptSettings kept(app.dev);
  switch (menu * 100 + item) {
    case 101: LoadCommand(app); break;
    case 102: SaveCommand(app); break;
    case 105: DirectoryCommand(app); break;
    case 106: ClearDiagram(app); break;
    case 108: QuitCommand(app); break;
    case 201: RedrawView(app, 0); break;
    case 202: DeleteMarked(app); break;
    case 301: StartTimeSimulation(app); break;
    case 302: FrequencyResponseCommand(app); break;
    case 303: SetIterationInterval(app); break;
    case 304: SetEndTime(app); break;
    case 305: SetTimeAxisRange(app); break;
    case 306: SwitchStandardDefaults(app); break;
    case 307: SetYFactor(app); break;
    case 309: SetSampleInterval(app); break;
    case 308: SwitchAcadRecording(app); break;
    case 310: SurfaceCommand(app); break;
    case 401: SwitchFastRedraw(app); break;
    case 402: SwitchShowGrid(app); break;
    case 403: MouseSpeedQuestion(app); break;
    case 404: SwitchFrequencyUnit(app); break;
    default: break;
  }
}

}  // namespace tavo

/*
 * Draws the menu bar, tracks the mouse through the pull-down menus and runs the chosen command.
 * Menus and items count from 1, and a title strip is 120 pixels wide, a measure shared by drawing,
 * highlighting and hit testing. MenuBar waits for the opening click to be released, follows the
 * pointer until the next left press, closes the menu and passes the pair of numbers to
 * MenuCommand. Marks are made by inverting pixels, so each must be inverted a second time to
 * vanish. Item texts live in app.menus, where the switch commands rewrite them.
 */
#include "shell/menu_bar.h"

#include <algorithm>
#include <cstdlib>

#include "device/screen_device.h"
#include "editor/diagram_drawing.h"
#include "ui/app_context.h"
#include "editor/diagram_view.h"
#include "ui/dialogs.h"
#include "editor/editor_tools.h"
#include "editor/file_commands.h"
#include "screens/surface_command.h"
#include "ui/input_poll.h"
#include "shell/main_loop.h"
#include "ui/pointer.h"
#include "editor/settings_commands.h"
#include "screens/frequency_command.h"
#include "screens/time_simulation.h"

namespace tavo {
namespace {

const char* const kTitles[MenuTable::kMenus] = {"  Datei", "  Editieren", "  Ausgabe ", " Options"};
// An item with exactly this text is a gap in the menu: it is drawn and can be highlighted, but
// MenuCommand ignores it.
const std::string kBlankItem(12, ' ');
constexpr float kTwoPi = 6.2831855f;

// Menu and item count from 1 and are not checked here, so callers must pass a slot that exists.
void SetItem(App& app, int menu, int item, const std::string& text) {
  app.menus.items[menu - 1][item - 1] = text.substr(0, MenuTable::kTextLength);
}

// The open menu and its highlight while the tracker runs.
struct MenuTrack {
  int open = 0;
  int highlighted = 0;
  // True while the title strip is inverted; it keeps the strip from being inverted twice in the
  // same direction.
  bool titleMarked = false;
};

// A second call with the same numbers removes the highlight. With an item height of 16, item 3 of
// menu 2 covers x 125 to 240 and y 50 to 64.
void Highlight(App& app, int menu, int item) {
  const int32_t ih = ItemHeight(app);
  Invert_Range(app.dev, 120 * menu - 115, item * ih + 2, 120 * menu, (item + 1) * ih);
}

// Saves the screen under the menu, so each call needs its CloseMenu before the next menu opens.
void OpenMenu(App& app, MenuTrack& t, int menu) {
  Device& d = app.dev;
  const int32_t top = app.geometry.AreaTop, ih = ItemHeight(app);
  const int count = MenuItemCount(app, menu);
  if (!t.titleMarked) {
    Invert_Range(d, 120 * (menu - 1), 0, 120 * menu + 4, top - 1);
    t.titleMarked = true;
  }
  // For example, top 20, item height 16 and 4 items give 20 + 4 * 17 + 5 = 93.
  const int32_t bottom = top + count * (ih + 1) + 5;
  SaveRegion(d, 120 * (menu - 1), top, 120 * menu + 4, bottom);
  RestoreRegion(d, 120 * (menu - 1), top, 1, 0);
  Invert_Range(d, 120 * (menu - 1), top, 120 * menu + 4, bottom);
  DrawRectangle(d, 120 * menu - 119, top + 1, 120 * menu + 3, bottom);
  for (int i = 1; i <= count; ++i) OutTextXY(d, 120 * menu - 114, top + i * ih, MenuItemText(app, menu, i));
  t.open = menu;
  t.highlighted = 0;
}

// Uses t.open to find the title strip, so it must run before another menu is entered there; the
// saved screen is put back first and then freed.
void CloseMenu(App& app, MenuTrack& t) {
  Device& d = app.dev;
  if (t.titleMarked) {
    Invert_Range(d, 120 * (t.open - 1), 0, 120 * t.open + 4, app.geometry.AreaTop - 1);
    t.titleMarked = false;
  }
  RestoreRegion(d, 0, 0, 0, 0);
  RegionFree(d, 0, 0);
  t.highlighted = 0;
}

// x 130 gives 130 / 120 + 1 = 2; positions right of the last title, such as 900, are held at the
// last menu.
int MenuAt(int32_t x) { return std::clamp<int32_t>(x / 120 + 1, 1, MenuTable::kMenus); }

void SwitchStandardDefaults(App& app) {
  app.options.StandardDefaults = app.options.StandardDefaults ? 0 : 1;
  // This text shows the present state, unlike those of menu 4, which name what the next choice
  // will do.
  SetItem(app, 3, 6, app.options.StandardDefaults ? "standard  on" : "standard off");
}

void SwitchAcadRecording(App& app) {
  app.options.acadRecording = !app.options.acadRecording;
  app.options.acadCompanion = app.options.acadRecording;
  SetItem(app, 3, 8, app.options.acadRecording ? "ACAD.SCR  on" : "ACAD.SCR off");
}

void SwitchFastRedraw(App& app) {
  app.options.FastRedraw = app.options.FastRedraw ? 0 : 1;
  // With fast redraw now on, the item offers "Aus", the way to switch it off.
  SetItem(app, 4, 1, app.options.FastRedraw ? "Schnell  Aus" : "Schnell   An");
}

void SwitchShowGrid(App& app) {
  app.options.ShowGrid = app.options.ShowGrid ? 0 : 1;
  SetItem(app, 4, 2, app.options.ShowGrid ? "Netz     Aus" : "Netz      An");
  RedrawView(app, 0);
}

void SwitchFrequencyUnit(App& app) {
  // Factor 1 stands for rad/s and 2 pi for Hz; any value other than exactly 1 is taken as Hz and
  // switches to rad/s.
  const bool toRadians = app.options.FrequencyUnitFactor != 1.0f;
  app.options.FrequencyUnitFactor = toRadians ? 1.0f : kTwoPi;
  SetItem(app, 4, 4, toRadians ? "rad/s (--> Hz)" : "Hz (--> rad/s)");
}

}  // namespace

// The place of a text is its command number: "Endzeitpunkt" is item 4 of menu 3 and runs case 304.
// Moving an item therefore means changing the case in MenuCommand and any SetItem call for it. The
// starting texts fit standard defaults on, ACAD recording off, fast redraw off, grid on and Hz;
// the switches rewrite a text only when used, so other starting values need other texts.
void FillMenuTables(MenuTable& m) {
  const std::string blank = kBlankItem;
  m.items[0] = {"Laden       ", "Speichern   ", blank, blank, "Directory   ", "Clear       ", blank, "Quit        ",
                "", ""};
  m.items[1] = {"Neu Zeichnen", "L\xF6schen     ", "", "", "", "", "", "", "", ""};
  m.items[2] = {"Grafik f(t)  ", "Grafik G(jw)", "delta t     ", "Endzeitpunkt", "L\xE4nge Zeitachse",
                "standard  on", "Y-Faktor    ", "ACAD.SCR off", "delta AD-DA ", "G(s+jw)     "};
  m.items[3] = {"Schnell   An", "Netz     Aus", "Mausgeschw. ", "Hz (--> rad/s) ", "", "", "", "", "", ""};
  // Slots beyond these counts are neither drawn nor selectable.
  m.count = {8, 2, 10, 4};
}

const std::string& MenuItemText(const App& app, int menu, int item) {
  // Static, because the function returns a reference that must outlive the call.
  static const std::string none;
  if (menu < 1 || menu > MenuTable::kMenus || item < 1 || item > MenuTable::kSlots) return none;
  return app.menus.items[menu - 1][item - 1];
}

int MenuItemCount(const App& app, int menu) {
  if (menu < 1 || menu > MenuTable::kMenus) return 0;
  // The clamp keeps loops over the items inside the table even if a count is wrong.
  return std::clamp(app.menus.count[menu - 1], 0, MenuTable::kSlots);
}

// One and a half times the font size, whose sign is dropped: -11 gives 11 * 3 / 2 = 16.
int32_t ItemHeight(App& app) { return std::abs(FontPixelSize(app.dev)) * 3 / 2; }

void DrawMenuBar(App& app) {
  Device& d = app.dev;
  const DiagramGeometry& g = app.geometry;
  const int32_t mx = MaxX(d), my = MaxY(d);
  int fillPattern, fillColor;
  GetFillSettings(d, fillPattern, fillColor);
  // A bar drawn again must not be inverted back to normal video.
  ClearBox(app, 0, 0, mx + 1, g.AreaTop);
  SetFillStyle(d, 0, app.shell.backColorIndex);
  DrawRectangle(d, 1, 1, 19, 16);
  DrawRectangle(d, 4, 4, 16, 14);
  DrawLine(d, 20, 0, 20, 20);
  for (int i = 0; i < MenuTable::kMenus; ++i) OutTextXY(d, 21 + 120 * i, 19, kTitles[i]);
  // The bar is drawn in normal video and then inverted as a whole, titles and quit box included.
  Invert_Range(d, 0, 0, mx - 1, g.AreaTop - 1);
  // The second inversion turns these two stripes back to normal video; they start at 485, just
  // past the last title strip, which ends at 4 * 120 + 4 = 484.
  Invert_Range(d, 485, 1, mx - 8, 3);
  Invert_Range(d, 485, 5, mx - 8, 7);
  DrawRectangle(d, g.AreaRight + 1, g.AreaTop, mx, g.AreaBottom + 1);
  DrawRectangle(d, g.AreaLeft, g.AreaBottom + 1, g.AreaRight + 1, my);
  // The corner box below is filled in the caller's style, so that style is put back before FillBar
  // and not at the end.
  SetFillStyle(d, fillPattern, fillColor);
  FillBar(d, g.AreaRight + 1, g.AreaBottom + 1, mx - 1, my - 1);
  DrawLine(d, 0, 0, 0, my);
  DrawLine(d, 0, my - 1, mx, my - 1);
  DrawLine(d, mx - 1, 0, mx - 1, my);
  DrawViewControls(app);
}

void MenuBar(App& app, int32_t x, int32_t y) {
  Device& d = app.dev;
  MouseStateValue& m = app.mouse;
  const int32_t top = app.geometry.AreaTop;
  int fillPattern, fillColor;
  GetFillSettings(d, fillPattern, fillColor);
  SetFillStyle(d, 0, app.shell.backColorIndex);

  const int first = MenuAt(x);
  // A click in the bar has y below top, which gives item 1; a menu without items gives 0 and no
  // highlight. AreaTop must not be 0.
  const int k = std::min<int32_t>(y / top + 1, MenuItemCount(app, first));
  HidePointer(app);
  SetDrawColor(d, 3);
  // Without this wait the press that opened the menu would at once count as the choice in the loop
  // below.
  do {
    PollInput(app);
  } while (m.button == ButtonLeft || m.button == ButtonRight);

  MenuTrack t;
  OpenMenu(app, t, first);
  if (k >= 1) {
    Highlight(app, first, k);
    t.highlighted = k;
  }
  app.shell.PointerKeysRestricted = true;
  int i = first, g = k;
  bool valid = false;
  for (;;) {
    PollInput(app);
    const int32_t ih = std::max(1, ItemHeight(app));
    i = MenuAt(m.x);
    // With top 20 and item height 16, y 55 gives 35 / 16 + 1 = 3; the lower limit of 1 on ih
    // prevents a division by zero.
    g = (m.y - top) / ih + 1;
    if (m.button == ButtonLeft) {
      // The menu goes before the command runs, so the command finds the screen as it was; a press
      // outside the items just closes the menu.
      CloseMenu(app, t);
      valid = g >= 1 && g <= MenuItemCount(app, i);
      break;
    }
    if (i == t.open) {
      // Moving from item 2 to item 3 inverts 2 back here, and the test at the end of the round
      // then marks 3.
      if (g != t.highlighted && t.highlighted != 0) {
        Highlight(app, t.open, t.highlighted);
        t.highlighted = 0;
      }
    } else {
      CloseMenu(app, t);
      ProcessEvents(d);
      OpenMenu(app, t, i);
      ProcessEvents(d);
    }
    if (g >= 1 && g <= MenuItemCount(app, i) && g != t.highlighted) {
      Highlight(app, i, g);
      t.highlighted = g;
    }
  }
  SetDrawColor(d, app.shell.drawColorIndex);
  SetFillStyle(d, fillPattern, fillColor);
  // Drawing colour and fill style are already restored here, while PointerKeysRestricted stays set
  // until the command returns.
  if (valid) MenuCommand(app, i, g);
  app.shell.PointerKeysRestricted = false;
}

// Checks the numbers itself, so a caller may pass any pair; gaps and items out of range do
// nothing. Viewport, text and line settings are put back after the command, but colours and fill
// style are left as the command set them.
void MenuCommand(App& app, int menu, int item) {
  if (item < 1 || item > MenuItemCount(app, menu) || MenuItemText(app, menu, item) == kBlankItem) return;
  Device& d = app.dev;
  const Viewport viewport = GetViewSettings(d);
  const TextSettings text = GetTextSettings(d);
  int style, pattern, thickness;
  GetLineSettings(d, style, pattern, thickness);
  // The simulation, frequency and output commands are not part of the program yet; their items do
  // nothing.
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
  SetViewPort(d, viewport.x1, viewport.y1, viewport.x2, viewport.y2, viewport.clip);
  SetTextSettings(d, text);
  SetLineStyle(d, style, pattern, thickness);
}

}  // namespace tavo

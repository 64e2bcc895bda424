/*
 * Runs the pull-down menus as one modal loop: it polls the input, follows the pointer from menu to
 * menu and leaves on a left click, Escape or a close request. MenuTrack records what is drawn at
 * the moment, because marking and unmarking are the same inversion and must alternate strictly.
 * The chosen command starts after the menu is gone and the drawing settings are set back.
 */
#include "shell/menu_tracker.h"

#include <algorithm>

#include "device/screen_device.h"
#include "shell/menu_commands.h"
#include "ui/app_context.h"
#include "ui/input_poll.h"
#include "ui/pointer.h"
#include "view/main_frame.h"

namespace tavo {
namespace {

// The open menu and its highlight while the tracker runs.
struct MenuTrack {
  int open = 0;
  int highlighted = 0;
  bool titleMarked = false;
};

// A second call with the same numbers takes the bar away again, so callers must keep highlighted
// in step. Menu 2 spans x 125 to 240.
void Highlight(App& app, int menu, int item) {
  const int32_t ih = ItemHeight(app);
  Invert_Range(app.dev, 120 * menu - 115, item * ih + 2, 120 * menu, (item + 1) * ih);
}

// Saves the screen under the menu before drawing there, for CloseMenu to put back. With top 20,
// four items and an item height of 12, the bottom edge is 20 + 4 * 13 + 5 = 77.
void OpenMenu(App& app, MenuTrack& t, int menu) {
  Device& d = app.dev;
  const int32_t top = app.geometry.AreaTop, ih = ItemHeight(app);
  const int count = MenuItemCount(app, menu);
  if (!t.titleMarked) {
    Invert_Range(d, 120 * (menu - 1), 0, 120 * menu + 4, top - 1);
    t.titleMarked = true;
  }
  const int32_t bottom = top + count * (ih + 1) + 5;
  SaveRegion(d, 120 * (menu - 1), top, 120 * menu + 4, bottom);
  RestoreRegion(d, 120 * (menu - 1), top, 1, 0);
  Invert_Range(d, 120 * (menu - 1), top, 120 * menu + 4, bottom);
  DrawRectangle(d, 120 * menu - 119, top + 1, 120 * menu + 3, bottom);
  for (int i = 1; i <= count; ++i) OutTextXY(d, 120 * menu - 114, top + i * ih, MenuItemText(app, menu, i));
  t.open = menu;
  t.highlighted = 0;
}

// Needs t.open still set to the menu on screen, since the title is unmarked by that number.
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

// Columns are 120 pixels wide: x 119 gives menu 1 and x 120 menu 2. Positions further right stay
// with the last menu.
int MenuAt(int32_t x) { return std::clamp<int32_t>(x / 120 + 1, 1, MenuTable::kMenus); }

}  // namespace

void MenuBar(App& app, int32_t x, int32_t y) {
  Device& d = app.dev;
  MouseStateValue& m = app.mouse;
  const int32_t top = app.geometry.AreaTop;
  int fillPattern, fillColor;
  GetFillSettings(d, fillPattern, fillColor);
  SetFillStyle(d, 0, app.shell.backColorIndex);

  const int first = MenuAt(x);
  // A click inside the bar has y below top, so the quotient is 0 and the first item starts
  // highlighted.
  const int k = std::min<int32_t>(y / top + 1, MenuItemCount(app, first));
  HidePointer(app);
  SetDrawColor(d, 3);
  // Waits for the release, or the click that opened the menu would at once count as the choice.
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
  // Escape closes the menu without a command, as a click below it does.
  bool escaped = false;
  const auto escape = [&escaped](uint8_t code) {
    if (code == 27) escaped = true;
    return code == 27;
  };
  for (;;) {
    PollInput(app, escape);
    if (escaped || d.input.closeRequested) {
      CloseMenu(app, t);
      break;
    }
    // At least 1, because the height is a divisor below.
    const int32_t ih = std::max(1, ItemHeight(app));
    i = MenuAt(m.x);
    g = (m.y - top) / ih + 1;
    if (m.button == ButtonLeft) {
      CloseMenu(app, t);
      valid = g >= 1 && g <= MenuItemCount(app, i);
      break;
    }
    if (i == t.open) {
      if (g != t.highlighted && t.highlighted != 0) {
        Highlight(app, t.open, t.highlighted);
        t.highlighted = 0;
      }
    } else {
      // The old menu must be closed first, so that its background is back before the new one is
      // saved.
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
  // Set back before the command runs, so that MenuCommand saves the normal settings and not the
  // menu's.
  SetDrawColor(d, app.shell.drawColorIndex);
  SetFillStyle(d, fillPattern, fillColor);
  if (valid) MenuCommand(app, i, g);
  app.shell.PointerKeysRestricted = false;
}

}  // namespace tavo

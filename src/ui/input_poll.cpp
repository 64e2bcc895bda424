/*
 * Each poll takes the mouse state and at most one key, lets the key move the pointer or stand for
 * a mouse button, and turns the resulting position into an event code. The PollInput forms share
 * Poll, whose x and y are both input and result: keys move them from where they stand. Every path
 * ends in ClassifyPointer, so the code and the in-area flag belong to the position handed back.
 * Clearing ReadPointer leaves the mouse out of one poll only, because Poll sets it again.
 */
#include "ui/input_poll.h"

#include <cmath>

#include "device/screen_device.h"
#include "ui/app_context.h"

namespace tavo {
namespace {

// Takes the second byte of a key whose first byte was 0. Steps stop at the screen's edge: with a
// step of 10 and a maximum of 639, 635 goes to 639, and 4 goes down to 0.
void MovePointerByKey(App& app, uint8_t code, int32_t& x, int32_t& y) {
  const ShellState& s = app.shell;
  int32_t mx = MaxX(app.dev), my = MaxY(app.dev);
  // While restricted, only the four small steps work; the large steps and the jumps to the corners
  // are dropped.
  if (s.PointerKeysRestricted && code != 72 && code != 75 && code != 77 && code != 80) return;
  auto down = [&](int32_t& v, int32_t step) { v = v < step ? 0 : v - step; };
  auto up = [&](int32_t& v, int32_t step, int32_t max) { v = v > max - step ? max : v + step; };
  switch (code) {
    case 72: down(y, s.stepY); break;
    case 80: up(y, s.stepY, my); break;
    case 75: down(x, s.stepX); break;
    case 77: up(x, s.stepX, mx); break;
    case 141: down(y, s.ctrlStepY); break;
    case 145: up(y, s.ctrlStepY, my); break;
    case 115: down(x, s.ctrlStepX); break;
    case 116: up(x, s.ctrlStepX, mx); break;
    case 71: x = 0, y = 0; break;
    case 79: x = 0, y = my; break;
    case 73: x = mx, y = 0; break;
    case 81: x = mx, y = my; break;
    default: break;
  }
}

}  // namespace

// Tests the diagram area with its scroll bars first, then the column to its left from top to
// bottom in multiples of PaletteRow. The in-area flag is cleared at the start and set again only
// inside the diagram area, which the pointer's shape depends on.
uint8_t ClassifyPointer(App& app, int32_t x, int32_t y) {
  const DiagramGeometry& g = app.geometry;
  const ShellState& s = app.shell;
  int32_t mx = MaxX(app.dev), my = MaxY(app.dev);
  app.shell.pointerInArea = false;
  uint8_t code = EventElsewhere;
  if (x >= g.AreaLeft && x <= mx && y >= g.AreaTop && y <= my) {
    if (InDiagramArea(g, x, y)) {
      app.shell.pointerInArea = true;
      CellRef cell;
      code = CellAt(g, app.view, x, y, cell) ? EventAreaCell : EventAreaGap;
    } else if (x > app.view.ThumbX && x < app.view.ThumbX + app.shell.ThumbLengthX && y > g.AreaBottom + 2 &&
               y < my - 1) {
      code = EventHorizontalThumb;
    } else {
      code = EventScrollBar;
    }
    return code;
  }
  int32_t w = s.PaletteHalf, h = s.PaletteRow;
  if (y < g.AreaTop && x >= 20) {
    code = EventMenuBar;
  } else if (g.AreaTop + 7 * h < y && y < g.AreaTop + 8 * h) {
    code = EventPageButton;
  } else if (y <= g.AreaTop + 7 * h) {
    code = EventPaletteButton;
  } else if (y <= my - 2 * h) {
    code = EventElsewhere;
  } else if (y < my - h) {
    // With PaletteHalf = 31, t is 10: left is x < 20, middle 20 to 39, right from 41, and x = 40
    // stays EventElsewhere.
    int32_t t = w / 3;
    if (x < 2 * t) code = EventZoomLeft;
    else if (x < 4 * t) code = EventZoomMiddle;
    else if (x > 4 * t) code = EventZoomRight;
  } else {
    // With PaletteHalf = 31, p is 25 and q is 37; these two columns themselves keep
    // EventElsewhere.
    int32_t p = static_cast<int32_t>(std::rint(4.0 * w / 5.0));
    int32_t q = static_cast<int32_t>(std::rint(6.0 * w / 5.0));
    bool lower = y > my - h / 2;
    if (x < p) code = lower ? EventPadLeftLower : EventPadLeftUpper;
    else if (x > q) code = lower ? EventPadRightLower : EventPadRightUpper;
    else if (x > p && x < q) code = EventPadMiddle;
  }
  // Has to come last: a position in this corner has passed the tests above as a palette button.
  if (x < 20 && y < g.AreaTop) code = EventQuitBox;
  return code;
}

namespace {

uint8_t Poll(App& app, int32_t& x, int32_t& y, uint8_t& button, const std::function<bool(uint8_t)>* claimKey) {
  Device& d = app.dev;
  const DiagramGeometry& g = app.geometry;
  if (app.shell.ReadPointer) {
    ProcessEvents(d);
    bool held = d.input.mouse.button != ButtonNone;
    button = TakeMouseButton(d.input, x, y);
    if (held) {
      if (x > g.AreaRight || (y > g.AreaBottom && x > g.AreaLeft)) {
        Delay(d, 10);  // lets a thumb drag start while the button is held
      } else {
        // A click is reported once, when the button goes up, at the position of the release.
        while (d.input.mouse.button != ButtonNone) ProcessEvents(d);
        // This call fetches the position of the release; its button value is dropped because
        // button already holds the click from the first call.
        uint8_t ignored = TakeMouseButton(d.input, x, y);
        (void)ignored;
      }
    }
  }
  app.shell.ReadPointer = true;

  if (KeyPressed(d.input)) {
    uint8_t code = ReadKey(d.input, *d.host);
    // A 0 is not offered, since it only announces a second byte. A claimed key returns before the
    // switch, so a claimed Enter does not also count as a click.
    if (claimKey && code != 0 && (*claimKey)(code)) return ClassifyPointer(app, x, y);
    switch (code) {
      case 0:
        MovePointerByKey(app, ReadKey(d.input, *d.host), x, y);
        // The window keeps the moved position until the mouse itself moves again.
        d.input.mouse.x = x;
        d.input.mouse.y = y;
        break;
      case 13: button = ButtonRight; break;
      case 32: button = ButtonLeft; break;
      case 9:
        if (app.shell.screenInversionEnabled) InvertScreen(app);
        break;
      default: break;
    }
  }
  return ClassifyPointer(app, x, y);
}

}  // namespace

uint8_t PollInput(App& app, int32_t& x, int32_t& y, uint8_t& button) { return Poll(app, x, y, button, nullptr); }

uint8_t PollInput(App& app) { return Poll(app, app.mouse.x, app.mouse.y, app.mouse.button, nullptr); }

uint8_t PollInput(App& app, const std::function<bool(uint8_t)>& claimKey) {
  return Poll(app, app.mouse.x, app.mouse.y, app.mouse.button, &claimKey);
}

void FlushKeys(App& app) {
  Device& d = app.dev;
  // A 0 takes its second byte along, so that no half key is left to be read as an ordinary one. A
  // close request ends the loop even with keys still waiting.
  while (KeyPressed(d.input) && !d.input.closeRequested) {
    if (ReadKey(d.input, *d.host) == 0 && KeyPressed(d.input)) ReadKey(d.input, *d.host);
  }
}

void InvertScreen(App& app) {
  Device& d = app.dev;
  int32_t mx = MaxX(d), my = MaxY(d);
  int32_t w = mx / 4;
  auto strip = [&](int32_t x1, int32_t x2) {
    SaveRegion(d, x1, 0, x2, my + 1);
    RestoreRegion(d, x1, 0, 4, 0);
    RegionFree(d, 0, 0);
    ProcessEvents(d);
  };
  for (int i = 0; i < 4; ++i) strip(i * w, (i + 1) * w);
  // The rest that the division leaves: with mx = 639 the four strips end at 636 and this one runs
  // from there to 640.
  strip(mx / 4 * 4, mx + 1);
}

}  // namespace tavo

/*
 * Draws the pointer by XOR, so that drawing the same shape again at the same place brings the old
 * pixels back. The shell therefore remembers where and in which shape it was drawn, and Erase uses
 * that record instead of the current mouse position. Anything painted under a visible pointer
 * would spoil the erasing, which is why painting code hides it first.
 */
#include "ui/pointer.h"

#include "draw/kept_settings.h"
#include "device/screen_device.h"
#include "ui/app_context.h"

namespace tavo {
namespace {

// Relies on the in-area flag that ClassifyPointer sets, so a position has to be classified before
// the pointer is drawn there.
bool WantBox(const App& app) { return app.shell.BoxPointer && app.shell.pointerInArea; }

void DrawShape(App& app, bool box, int32_t x, int32_t y) {
  Device& d = app.dev;
  KeptSettings kept(d, KeptSettings::View | KeptSettings::Line);
  SetViewPort(d, 0, 0, MaxX(d), MaxY(d), false);
  SetLineStyle(d, 0, 0, 1);
  SetWriteMode(d, 1);
  SetDrawColor(d, app.shell.PointerColor);
  if (box) {
    const int32_t bx = app.shell.boxHalfX, by = app.shell.boxHalfY;
    DrawLine(d, x - bx, y - by, x + bx, y - by);
    DrawLine(d, x + bx, y - by, x + bx, y + by);
    DrawLine(d, x + bx, y + by, x - bx, y + by);
    DrawLine(d, x - bx, y + by, x - bx, y - by);
  } else {
    DrawLine(d, 0, y, MaxX(d), y);
    DrawLine(d, x, 0, x, MaxY(d));
  }
  // KeptSettings was asked for the view and line settings only; write mode and colour are set back
  // by hand, the colour to drawColorIndex whatever it was before.
  SetWriteMode(d, 0);
  SetDrawColor(d, app.shell.drawColorIndex);
}

void Draw(App& app, int32_t x, int32_t y) {
  bool box = WantBox(app);
  DrawShape(app, box, x, y);
  app.shell.pointerVisible = true;
  app.shell.pointerDrawnAsBox = box;
  app.shell.pointerDrawnX = x;
  app.shell.pointerDrawnY = y;
}

void Erase(App& app) {
  DrawShape(app, app.shell.pointerDrawnAsBox, app.shell.pointerDrawnX, app.shell.pointerDrawnY);
  app.shell.pointerVisible = false;
}

}  // namespace

void PointerToggle(App& app, int32_t x, int32_t y) {
  if (app.shell.pointerVisible) Erase(app);
  else Draw(app, x, y);
  // Changes with each toggle only; moving, hiding and showing leave it alone.
  app.shell.pointerParity = !app.shell.pointerParity;
}

void PointerMove(App& app, int32_t oldX, int32_t oldY, int32_t newX, int32_t newY) {
  if (!app.shell.pointerVisible) {
    Draw(app, newX, newY);
    return;
  }
  // A change of shape alone also has to redraw, for instance when the in-area flag changed at the
  // same position.
  if (newX == app.shell.pointerDrawnX && newY == app.shell.pointerDrawnY && WantBox(app) == app.shell.pointerDrawnAsBox)
    return;
  Erase(app);
  Draw(app, newX, newY);
}

void HidePointer(App& app) {
  if (app.shell.pointerVisible) Erase(app);
}

void ShowPointer(App& app, int32_t x, int32_t y) {
  if (!app.shell.pointerVisible) Draw(app, x, y);
}

}  // namespace tavo

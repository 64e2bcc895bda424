// The XOR mouse pointer: a crosshair over the whole screen, or a small box inside the diagram area.
#pragma once

#include <cstdint>

namespace tavo {

struct App;

// Toggles the pointer at (x, y): draws it when hidden, erases it where it was drawn when visible.
void PointerToggle(App& app, int32_t x, int32_t y);
// Moves a visible pointer; also redraws it when its shape has to change.
void PointerMove(App& app, int32_t oldX, int32_t oldY, int32_t newX, int32_t newY);
// Painting code hides the pointer first and shows it again when done.
void HidePointer(App& app);
void ShowPointer(App& app, int32_t x, int32_t y);
// Runs paint with the pointer taken away, and puts it back where the mouse is when it was shown.
template <typename App_, typename F>
void WithoutPointer(App_& app, F&& paint) {
  const bool shown = app.shell.pointerVisible;
  HidePointer(app);
  paint();
  if (shown) ShowPointer(app, app.mouse.x, app.mouse.y);
}

}  // namespace tavo

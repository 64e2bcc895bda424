// The main screen and the actions the main loop dispatches to.
#pragma once

#include <cstdint>
#include <string>

#include "editor/palette.h"

namespace tavo {

struct App;

// The menu bar, the quit box, the frame of the diagram area and the controls around it.
void DrawMainScreen(App& app);
// The zoom buttons, the scroll pad and the scroll-bar thumbs, by event code.
void RunViewControl(App& app, uint8_t eventCode);
void RunPaletteAction(App& app, const PaletteAction& action);
void RunMenuBar(App& app, int32_t x, int32_t y);
// The menu bar with the frame and the palette column.
void DrawMenuBarAndPalette(App& app);
// Everything: the menu bar with the frame, the palette column and the diagram view.
void DrawWholeScreen(App& app);

}  // namespace tavo

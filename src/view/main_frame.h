// The main frame of the window: the menu bar with the quit box, the frames of the diagram area and
// the controls around it, and the whole screen with the palette column and the diagram view.
#pragma once

#include <cstdint>

namespace tavo {

struct App;

// (|font height| * 3) div 2: the height of a menu item.
int32_t ItemHeight(App& app);

// The quit box, the titles in reverse video, the frames of the scroll bars and of the screen and
// the zoom and scroll controls.
void DrawMenuBar(App& app);
// The menu bar, the quit box, the frame of the diagram area and the controls around it.
void DrawMainScreen(App& app);
// The menu bar with the frame and the palette column.
void DrawMenuBarAndPalette(App& app);
// Everything: the menu bar with the frame, the palette column and the diagram view.
void DrawWholeScreen(App& app);

}  // namespace tavo

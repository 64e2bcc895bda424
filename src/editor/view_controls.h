// The controls of the diagram view that take input: the scroll-bar thumbs dragged with the mouse
// and the zoom factor typed into its box.
#pragma once

#include <string>

namespace tavo {

struct App;

void DragVerticalThumb(App& app);
void DragHorizontalThumb(App& app);
// The zoom factor dialog.
void ZoomInput(App& app);
// The number the zoom dialog reads from its entry: the first 5 characters, completed with "." and
// "0" where they stop being a number. 0 when nothing can be made of them.
double ZoomEntryValue(const std::string& entry);

}  // namespace tavo

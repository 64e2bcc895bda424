// The diagram view: zoom, scroll bars with their thumbs, the scrollable extent and the redraw of
// the diagram area.
#pragma once

#include <cstdint>
#include <string>

namespace tavo {

struct App;

// Mode 0 is the full redraw (scroll bars, zoom text, cleared area, frame styles reset); mode 2
// draws the diagram over what the area shows.
void RedrawView(App& app, int mode);
// The full redraw of the diagram area with every block, source and connection, pointer hidden.
void RedrawDiagramView(App& app);

void ZoomOne(App& app);
// The factor that shows the whole extent; thumbs to their start.
void ZoomFit(App& app);
void ExtentRowMore(App& app);
void ExtentColumnMore(App& app);
void ExtentRowLess(App& app);
void ExtentColumnLess(App& app);
void FitToBlocks(App& app);
// After a diagram was read: redraw, the extent to its blocks at zoom 1, then zoom to fit.
void ShowLoadedDiagram(App& app);

// The zoom buttons and the scroll pad in the lower left corner and the line closing the column.
void DrawViewControls(App& app);

// Highest column (row) holding an element, at least 4; sources do not count.
int HighestUsedColumn(const App& app);
int HighestUsedRow(const App& app);

// The factor as the view shows it: 3 decimals in at least 5 places, cut to 5 characters.
std::string ZoomFactorText(double factor);

}  // namespace tavo

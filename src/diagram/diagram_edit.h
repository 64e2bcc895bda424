// The edits the diagram editor makes on the model: placing blocks and sources, marks, deleting the
// marked objects, clearing, and where a rubber-band corner lands in the grid.
#pragma once

#include <cstdint>

#include "diagram/diagram_model.h"

namespace tavo {

// A block of kind on (col, row), whether the cell is empty or not: kind, parameters at the kind's
// defaults, param1 of a D/A block the first free number, sumRight from DefaultSumRight, plot style
// 0, 0, 15. label, plotSelected and marked stay.
void PlaceBlock(Diagram& g, int col, int row, int kind);

// A source of code on the block at (col, row); code 0 takes the source away. Only the parameters the
// code names are written. False, and nothing changed, when the cell holds no block.
bool PlaceSource(Diagram& g, int col, int row, int code);

// Toggles the block's mark; a marked block's frame style is 0, 5, 13, an unmarked one's 0, 0, 15.
void ToggleBlockMark(Diagram& g, int col, int row);

// Every marked block and source becomes an empty cell of zeros; the marked connections go and the
// others close up in their order. Connections of deleted blocks stay unless marked.
void DeleteMarked(Diagram& g);

// Empties cells, sources and connections and forgets the frequency cells. The name, the times and
// the numbered tables stay, and so do the parameters left in the source cells.
void ClearDiagram(Diagram& g);

enum class CornerResult { Recorded, OnBoundary, OffGrid };

// The corner for the screen point e: the pitch rectangle that strictly contains it and the smallest
// percentages (at least 1) that reach e. OnBoundary when e lies on an edge between pitch
// rectangles; OffGrid when its pitch rectangle lies beyond column 20 or row 15.
CornerResult CornerAt(const DiagramGeometry& geo, const ViewState& view, PixelPoint e, CornerPoint& corner);

}  // namespace tavo

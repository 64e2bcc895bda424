// Marking the input block (red) and the output block (green) of a frequency response on the
// diagram screen. The instruction strip, zones and swatches are those of the output choice.
//
//   zone 1 diagram area   a marked block is unmarked; an unmarked one takes the current colour's
//                         role unless that role is taken already
//   zone 2 strip          "Abbruch" cancels, "Zeichnen" ends; elsewhere in the strip nothing
//   zone 3 palette        left half: red (input), right half: green (output)
#pragma once

#include <string>

#include "diagram/diagram_model.h"
#include "frequency/analysis_front_end.h"

namespace tavo {

struct App;

constexpr int kInputMarkColour = 12;
constexpr int kOutputMarkColour = 10;
constexpr const char* kIncompletePathMessage = " Ein- und Ausgang nicht ; vollst\xE4ndig markiert! ;; Abbruch!";

struct TransferPath {
  CellRef input, output;  // (0, 0) when not marked
  bool ok = false;
  TransferDiagramFile diagramFile;  // tmp.dwk as this choice wrote it, when ok
};

// Stores the cells as FreqInputCell and FreqOutputCell, leaves plotSelected set on exactly the two
// marked cells and renumbers BlockNo. On a cancel or an incomplete marking the main screen is
// drawn again; otherwise the diagram is written to tmp.dwk (a failed write is reported and ends
// the choice as not ok).
TransferPath ChooseTransferPath(App& app);

}  // namespace tavo

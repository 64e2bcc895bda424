// Choosing the blocks whose outputs a time run plots, with a colour and a line style per curve.
// The instruction strip, the pointer zones, the palette slots and the button test (choice_strip.h)
// are shared with the choice of the transfer path of the frequency commands.
//
// ChooseOutputs, one left click at a time (other buttons are ignored):
//
//   zone                      click does
//   1 diagram area            a block: deselect it when chosen, else choose it in the current
//                             colour and line style (thickness 3); its frame shows the curve style
//   2 instruction strip       leave; on "Abbruch" the choice counts as cancelled
//   3 colour palette          the swatch becomes the current colour (slots 1..8, two per slot)
//   4 line-style palette      the slot (15..18) becomes the current line style (0..3)
//   5, 0                      nothing
#pragma once

#include <cstdint>

namespace tavo {

struct App;

struct OutputChoice {
  bool anyChosen = false;  // at least one block is chosen
  bool cancelled = false;  // "Abbruch" was clicked
};

// Needs a numbered run (BeginRun): fills OutputChosen of the run's blocks and leaves the choice in
// the cells (plotSelected and the plot style), where the diagram file keeps it.
OutputChoice ChooseOutputs(App& app);

}  // namespace tavo

// "Ausgabe / G(s+jw)": |G(s)| as a surface over the complex plane, and its viewer.
//
//   1  the transfer path (input and output block); nothing without both
//   2  the settings panel in surface mode until its entries are valid
//   3  the block model; a model with an unrepresentable block ends with two console lines
//   4  frequ.dat written and read back, the grid into "3DDATEN.DPL" and "3D_dat.txt" (progress on
//      the panel), normalized
//   5  the first picture with its frame, then the viewer until Esc
//   6  the screen cleared and the diagram drawn again
#pragma once

namespace tavo {

struct App;

void SurfaceCommand(App& app);

}  // namespace tavo

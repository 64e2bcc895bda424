// The viewer of the 3D surface: keys turn, shift and stretch the coordinate system, "z" draws the
// surface again, "p" changes the grid, Esc ends. After every key the frame and the ticks are drawn.
//
//   arrows      elevation up (x 1.1, rounded, at most 89) / down (/ 1.1, at least 0.5),
//               azimuth +5 / -5 degrees with wrap (above 359 -> 1, below 0 -> 358)
//   + -         zoom both ways (at least 50)          * _   stretch the height, then draw
//   1..9        keypad shifts of the origin by 5 pixels (8 up, 2 down, 4 left, 6 right)
//   z p Esc     draw, parameter dialog, end; upper-case letters do nothing
#pragma once

#include <cstdint>

#include "screens/surface_dialog.h"
#include "view/surface_view.h"

namespace tavo {

struct App;

// What a key asks of the screen after it changed the view.
struct ViewerAction {
  bool clear = false;   // clear the viewport first
  bool draw = false;    // draw the surface
  bool dialog = false;  // the parameter dialog
  bool end = false;     // leave the viewer
};

// The view change of one key: code, and for an extended key (code 0) its second code.
ViewerAction ApplyViewerKey(SurfaceView& view, uint8_t code, uint8_t extended);

// Runs until Esc or a close request of the window. The first picture is on the screen already.
void RunSurfaceViewer(App& app, SurfaceScene& scene, SurfaceGridParameters& grid, const RegridFn& regrid);

}  // namespace tavo

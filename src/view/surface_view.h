// The 3D surface on the screen: the hidden-line picture from the grid file, and the coordinate
// system ("Kosy") the viewer shows between pictures: moved axes, tick numbers and the two status
// bars.
#pragma once

#include <cstdint>
#include <string>

#include "frequency/surface_grid.h"
#include "plot/floating_horizon.h"
#include "plot/surface_axes.h"
#include "plot/surface_projection.h"

namespace tavo {

struct Device;
class SvgPlotSink;

// What a picture of the surface needs: the view, the grid size, the normalized grid file and the
// ranges the axes are numbered with.
struct SurfaceScene {
  SurfaceView view;
  int32_t n = 2;
  SurfaceAxisRanges ranges;
  SurfaceGridFiles grid;  // the normalized grid this run computed (or only a path, to read it)
};

// Clears the viewport and draws the visible pieces of the mesh, each a line in its colour. After
// every curve the host events are processed; a waiting key (or a close request) stops the drawing
// there and stays for the viewer. False when the grid file cannot be read.
// mirror, when given, receives every piece too (in its pen's colour set per piece).
bool DrawSurfaceOnScreen(Device& d, const SurfaceScene& scene, SurfaceDrawing* drawing = nullptr,
                         SvgPlotSink* mirror = nullptr);

// The three axes, moved to the far side of the cube where the azimuth asks for it, and the two
// status bars with the key help.
// Without bars only the axes (a picture for print). mirror receives the axes (and the bars' text).
void DrawSurfaceFrame(Device& d, const SurfaceView& view, SvgPlotSink* mirror = nullptr, bool bars = true);

// Tick marks and numbers along the axes as DrawSurfaceFrame draws them.
void DrawSurfaceTicks(Device& d, const SurfaceScene& scene, SvgPlotSink* mirror = nullptr);

}  // namespace tavo

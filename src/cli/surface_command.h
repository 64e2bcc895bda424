// `tavo-cli surface`: |G(sigma + j*omega)| of a diagram on a square grid, through the same model
// builder, frequ.dat and surface files as the window's "G(s+jw)", with the first hidden-line
// picture as a list of line segments or, drawn by tavo-pictures, as PNG.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "frequency/surface_grid.h"
#include "plot/surface_axes.h"
#include "plot/surface_projection.h"

namespace tavo {

// The first picture of the computed grid, for the picture file of -o: the view (set up from the
// ranges, turned by --azimuth and --elevation) on a surface of 1280 x 1024, the normalized grid file
// and the ranges the axes are numbered with.
struct SurfacePicture {
  SurfaceView view;
  int32_t n = 2;
  SurfaceGridFiles grid;
  SurfaceAxisRanges ranges;
  std::string pngPath;  // empty: no PNG
  std::string svgPath;  // empty: no SVG
  bool handout = false;  // axes with captions, no status bars
  std::string title;     // UTF-8
  float unitFactor = 6.2831855f;
};
// Draws and writes the picture; false with the reason (German, UTF-8) when a file fails.
using SurfacePictureFn = std::function<bool(const SurfacePicture&, std::string& error)>;

constexpr int32_t kSurfacePictureWidth = 1280;
constexpr int32_t kSurfacePictureHeight = 1024;

// True when the words ask for a picture file (-o): tavo-cli hands such a command to tavo-pictures.
bool SurfaceWantsPicture(const std::vector<std::string>& args);

// args are the words after "surface". Returns the process exit code. picture draws the -o file;
// without it -o is refused.
int RunSurfaceCommand(const std::vector<std::string>& args, const SurfacePictureFn& picture = nullptr);

}  // namespace tavo

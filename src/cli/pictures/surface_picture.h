// `tavo-cli surface -o OUT.png`: the grid as `tavo-cli surface` computes it, and its first picture
// (surface, axes and ticks) drawn by the viewer's screen code on an offscreen surface.
#pragma once

#include <string>
#include <vector>

namespace tavo {

// args are the words after "surface". Returns the process exit code.
int RunSurfacePictureCommand(const std::vector<std::string>& args);

}  // namespace tavo

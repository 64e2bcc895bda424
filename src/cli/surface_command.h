// `tavo-cli surface`: |G(sigma + j*omega)| of a diagram on a square grid, through the same model
// builder, frequ.dat and surface files as the window's "G(s+jw)", with the first hidden-line
// picture as a list of line segments.
#pragma once

#include <string>
#include <vector>

namespace tavo {

// args are the words after "surface". Returns the process exit code.
int RunSurfaceCommand(const std::vector<std::string>& args);

}  // namespace tavo

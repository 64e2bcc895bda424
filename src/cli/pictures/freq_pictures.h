// `tavo-cli freq --png PREFIX --script`: the response as `tavo-cli freq` computes it, and the
// window's locus and Bode plots drawn by its screen code on an offscreen surface.
#pragma once

#include <string>
#include <vector>

namespace tavo {

// args are the words after "freq". Returns the process exit code.
int RunFreqPictureCommand(const std::vector<std::string>& args);

}  // namespace tavo

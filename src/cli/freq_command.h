// `tavo-cli freq`: the frequency response of a diagram as CSV, through the same model builder,
// frequ.dat and sweep as the window's "Grafik G(jw)".
#pragma once

#include <string>
#include <vector>

namespace tavo {

// args are the words after "freq". Returns the process exit code.
int RunFreqCommand(const std::vector<std::string>& args);

}  // namespace tavo

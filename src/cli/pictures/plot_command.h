// `tavo-cli plot`: the time plot of a diagram drawn without a window, as PNG and script files.
#pragma once

#include <string>
#include <vector>

namespace tavo {

// args are the words after "plot". Returns the process exit code.
int RunPlotCommand(const std::vector<std::string>& args);

}  // namespace tavo

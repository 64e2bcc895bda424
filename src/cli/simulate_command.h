// `tavo-cli simulate`: runs the time simulation of a diagram without a window and writes CSV.
#pragma once

#include <string>
#include <vector>

namespace tavo {

// args are the words after "simulate". Returns the process exit code.
int RunSimulateCommand(const std::vector<std::string>& args);

}  // namespace tavo

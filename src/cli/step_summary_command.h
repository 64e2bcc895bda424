// `tavo-cli simulate FILE --summary`: the step-response figures of the chosen blocks' run.
#pragma once

#include <string>
#include <vector>

namespace tavo {

// args are the words after "simulate", --summary among them. Returns the process exit code.
int RunStepSummaryCommand(const std::vector<std::string>& args);

}  // namespace tavo

// Where the running program lies, for the processes tavo-cli starts: tavo-pictures beside it and
// the runs of many files. Never found through PATH.
#pragma once

#include <string>

namespace tavo {

// The running program's own file; empty, with errno set, when it cannot be found.
std::string OwnProgramPath();

}  // namespace tavo

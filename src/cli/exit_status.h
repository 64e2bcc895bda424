// The exit status of every tavo-cli command.
#pragma once

namespace tavo {

constexpr int kExitOk = 0;
// The reader met a problem, or a run was refused or stopped.
constexpr int kExitProblem = 1;
// A usage error, or a file that cannot be opened or written.
constexpr int kExitUsage = 2;

}  // namespace tavo

// Many diagram files in one call, for grading: `check`, `simulate --summary` and `freq --margins`
// with several files or -j N. Each file runs as a tavo-cli process of its own (one file each, so no
// run can disturb another), N at a time; the results come out in the order of the files, and a bad
// file does not stop the others.
#pragma once

#include <string>
#include <vector>

namespace tavo {

// True when the words of command ask for a batch: more than one file, or -j.
bool IsBatchCall(const std::string& command, const std::vector<std::string>& args);

// Runs the batch; 0 when every file went well, 1 when one had a problem, 2 when one could not be
// read (or for a usage error).
int RunBatch(const std::string& command, const std::vector<std::string>& args);

}  // namespace tavo

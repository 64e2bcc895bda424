// The words that tavo-cli simulate and tavo-cli plot share: which blocks to show, end time, step and
// the external signal file, and how they change the diagram before the run.
#pragma once

#include <string>
#include <vector>

#include "cli/command_words.h"
#include "simulation/run_loop.h"

namespace tavo {

struct SimulationState;

struct TimeRunWords {
  OutputWords outputs;
  bool haveEnd = false, haveDt = false;
  double end = 0, dt = 0;
  bool haveExternal = false;
  std::string external;
};

// --blocks, --end, --dt and --external, to add to a command's own options.
std::vector<ValueOption> TimeRunOptions(TimeRunWords& words);

// The end time and the step of the words into g, the external file into sim; checks that the end
// time is a number and that the cells of --blocks hold blocks. -1 when the run may start, otherwise
// the exit status after a message.
int ApplyTimeRunWords(const TimeRunWords& words, const std::string& command, Diagram& g, SimulationState& sim);

// About a minute of a small diagram's steps; a run beyond it is a mistyped step or end time.
constexpr double kMaxRunSteps = 1e8;
// -1 when the run of g takes at most kMaxRunSteps steps, otherwise the exit status after a message
// that names the count and the limit.
int RefuseTooManySteps(const std::string& command, const Diagram& g);

// A decimal number with a point; false for anything else and for infinities.
bool ParseRealText(const std::string& text, double& value);
// "2,3;4,1" into cells; false on any malformed part.
bool ParseCellListText(const std::string& text, std::vector<CellRef>& cells);

}  // namespace tavo

// The run loop that every time run shares: the command line's runs, the plotted time loop and the
// real-time loop advance through AdvanceRun, which alone makes the steps. The loops keep what
// is theirs: the time axis they draw, their output, their polling and their waits.
//
//   AdvanceRun   SimTime += IterationInterval; SimulationStep; then, in this order,
//                Failed     the step could not run (SimOK fell); its updates were skipped
//                Unstable   an output left the range (OutputOutOfRange); the first such block
//                Ended      t passed the end time: the step ran and was the last
//                Going      the next step may follow
//   RunSteps     AdvanceRun until an outcome other than Going, or until the caller stops it
//
// The instability box is reported by the caller (ReportInstability), once per run, where its loop
// shows it: the window draws the rest of the step's curves after the box.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "diagram/diagram_model.h"

namespace tavo {

struct RunContext;
struct SimulationRun;

enum class StepOutcome { Going, Ended, Unstable, Failed };

struct StepResult {
  StepOutcome outcome = StepOutcome::Going;
  int32_t unstableBlock = 0;  // block number of the first output out of range, 0 for none
};

// One step at the next SimTime. endTime: the run goes on while SimTime <= endTime, so the last
// step passes it; infinity for a run without end (real time).
StepResult AdvanceRun(RunContext& ctx, double endTime);

// Steps until the run fails, becomes unstable (the box reported) or ends. afterStep is called after
// every step that ran, the last one included (an unstable or ended one; never a failed one), and
// stops the run when it returns false. Returns the last step's result.
StepResult RunSteps(RunContext& ctx, double endTime, const std::function<bool(const StepResult&)>& afterStep);

// The blocks a run outputs, named by words rather than clicked: the blocks chosen in the diagram,
// every block, or the blocks in the given cells.
struct OutputWords {
  enum class Blocks { Chosen, All, Cells } blocks = Blocks::Chosen;
  std::vector<CellRef> cells;
};

// Fills OutputChosen of the numbered run (BeginRun) from the words; with allWhenNoneChosen, the
// words "chosen" take every block when the diagram has none chosen. Returns the chosen blocks'
// numbers in block order.
std::vector<int32_t> ChooseOutputsByWords(const Diagram& g, SimulationRun& run, const OutputWords& words,
                                          bool allWhenNoneChosen);

}  // namespace tavo

// The run core of the time simulation. A run is:
//
//   BeginRun            checks the diagram, numbers the blocks, sets up elements and sources
//   repeat              SimTime += IterationInterval; SimulationStep; OutputOutOfRange per block
//   ClearRunNumbers     BlockCell and BlockNo back to 0 (after the loop, whatever its outcome)
//   FinishRun           frees the run's tables (on every path, also after a refused start)
//
// The loops (the plotted one, the real-time one, the command line's) own the time axis, the
// output and the input polling; they call these step by step.
#pragma once

#include <cstdint>

namespace tavo {

struct RunContext;
struct SimulationRun;

enum class RunStart {
  Ready,    // the tables are built; the loop may run
  Refused,  // the message has been shown; call FinishRun
};

// Steps of the start: time-step check, limit check with its box, numbering and element set-up,
// source attachment, reset, RealTimeMode, SimTime := 0 and the three checks of " Kein ... ".
RunStart BeginRun(RunContext& ctx);

// A run without any block chosen for output.
void ReportNoOutputChosen(RunContext& ctx);

// Advances every block by one step at the current SimTime.
//   1. SimOK := true
//   2. 20 inner passes: PropagateSignals (intermediate), then the P elements with delay safeguard
//   3. one pass per P element without safeguard: PropagateSignals (intermediate), then those elements
//   4. PropagateSignals (final)
//   5. every block by its own rule, in block order
void SimulationStep(RunContext& ctx);
// SimulationStep, then FirstOutputOutOfRange of its outputs (0 as well when the step failed).
int32_t SimulationStepFindingOutOfRange(RunContext& ctx);

// BlockInput of every block: the signed outputs of the connections, then the sources.
void PropagateSignals(RunContext& ctx, bool intermediate);

// The same step evaluated pass by pass over the whole diagram, as PropagateSignals does; the
// reference SimulationStep must agree with.
void SimulationStepReference(RunContext& ctx);

// The instability test: |y| above 1e30, or not a number.
bool OutputOutOfRange(long double y);
// The first block whose output is out of range after a step, 0 when none is.
int32_t FirstOutputOutOfRange(const SimulationRun& run);
// The instability box ("System instabil !!!"), reported once per run by the loop that plots.
void ReportInstability(RunContext& ctx);

void ClearRunNumbers(RunContext& ctx);
void FinishRun(RunContext& ctx);

// The limit of block kind, 0 for kinds without a limit, and the limit box's line for it.
int32_t KindLimit(uint8_t kind);
const char* KindLimitLine(uint8_t kind);

}  // namespace tavo

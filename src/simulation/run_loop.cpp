/*
 * Advances a run one step at a time and marks the blocks it outputs. RunSteps repeats AdvanceRun
 * and hands each step that ran to the caller's callback; time and failure state live in the shared
 * SimulationState. ChooseOutputsByWords fills OutputChosen from the run's block numbering, so that
 * numbering has to exist first.
 */
#include "simulation/run_loop.h"

#include "simulation/run_context.h"
#include "simulation/simulation_driver.h"
#include "simulation/simulation_state.h"

namespace tavo {

StepResult AdvanceRun(RunContext& ctx, double endTime) {
  SimulationState& sim = ctx.sim;
  sim.SimTime += ctx.diagram.IterationInterval;
  const int32_t unstable = SimulationStepFindingOutOfRange(ctx);
  // Failure is tested first because a failed step skipped its updates, and instability before the
  // end so that a last step out of range still counts as Unstable.
  if (!sim.SimOK) return {StepOutcome::Failed, 0};
  if (unstable > 0) return {StepOutcome::Unstable, unstable};
  if (!(sim.SimTime <= endTime)) return {StepOutcome::Ended, 0};
  return {StepOutcome::Going, 0};
}

StepResult RunSteps(RunContext& ctx, double endTime, const std::function<bool(const StepResult&)>& afterStep) {
  for (;;) {
    const StepResult step = AdvanceRun(ctx, endTime);
    if (step.outcome == StepOutcome::Failed) return step;
    if (step.outcome == StepOutcome::Unstable) ReportInstability(ctx);
    // afterStep stands first so that the short circuit cannot skip it on the last step.
    if (!afterStep(step) || step.outcome != StepOutcome::Going) return step;
  }
}

std::vector<int32_t> ChooseOutputsByWords(const Diagram& g, SimulationRun& run, const OutputWords& words,
                                          bool allWhenNoneChosen) {
  bool anyChosen = false;
  for (int32_t b = 1; b <= run.blockCount; ++b)
    anyChosen = anyChosen || Element(g, run.BlockCell[b][0], run.BlockCell[b][1]).plotSelected;
  std::vector<int32_t> chosen;
  for (int32_t b = 1; b <= run.blockCount; ++b) {
    const int col = run.BlockCell[b][0], row = run.BlockCell[b][1];
    bool take = false;
    switch (words.blocks) {
      case OutputWords::Blocks::All: take = true; break;
      case OutputWords::Blocks::Chosen:
        take = Element(g, col, row).plotSelected || (allWhenNoneChosen && !anyChosen);
        break;
      case OutputWords::Blocks::Cells:
        for (const CellRef& c : words.cells) take = take || (c.col == col && c.row == row);
        break;
    }
    // Written for every numbered block, so marks from an earlier choice do not survive.
    run.OutputChosen[b] = take ? 1 : 0;
    if (take) chosen.push_back(b);
  }
  return chosen;
}

}  // namespace tavo

/*
 * Takes a diagram file from reading to a numbered run with chosen outputs, stopping with an exit
 * status at the first step that fails. The words are applied before the step count is checked, so
 * that the check sees the changed diagram.
 */
#include "cli/console_time_run.h"

#include "cli/exit_status.h"
#include "cli/time_run_words.h"
#include "diagram/dwk_file.h"
#include "simulation/run_loop.h"
#include "simulation/simulation_driver.h"

namespace tavo {

// events_ and ctx_ keep references to the diagram and the state, so both must be declared, and
// thus built, before them.
ConsoleTimeRun::ConsoleTimeRun()
    : diagram_(std::make_unique<Diagram>()),
      state_(std::make_unique<SimulationState>()),
      events_(*state_, "--external"),
      ctx_{*diagram_, *state_, events_, ports_} {
  ResetDiagram(*diagram_);
}

// The body runs before the members are destroyed, so ctx_ still refers to live objects.
ConsoleTimeRun::~ConsoleTimeRun() {
  ClearRunNumbers(ctx_);
  FinishRun(ctx_);
}

int ConsoleTimeRun::start(const std::string& file, const TimeRunWords& words, const std::string& command) {
  Diagram& g = *diagram_;
  DwkReadResult read;
  if (!ReadDiagramForCommand(file, g, read)) return kExitUsage;
  // As loading in the window: the message, then the diagram as far as it could be read.
  if (!read.clean()) PrintErrorWindow(ReadProblemMessage(read));
  if (int status = ApplyTimeRunWords(words, command, g, *state_); status >= 0) return status;
  if (int status = RefuseTooManySteps(command, g); status >= 0) return status;
  if (BeginRun(ctx_) != RunStart::Ready) return kExitProblem;
  chosen_ = ChooseOutputsByWords(g, *state_->run, words.outputs, true);
  if (chosen_.empty()) {
    ReportNoOutputChosen(ctx_);
    return kExitProblem;
  }
  return -1;
}

}  // namespace tavo

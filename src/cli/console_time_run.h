// A time run of tavo-cli on a diagram file, up to its first step: what `simulate` and
// `simulate --summary` share. The run is ended when the object goes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cli/console_messages.h"
#include "simulation/run_context.h"
#include "simulation/simulation_state.h"

namespace tavo {

struct TimeRunWords;

class ConsoleTimeRun {
 public:
  ConsoleTimeRun();
  ~ConsoleTimeRun();
  ConsoleTimeRun(const ConsoleTimeRun&) = delete;
  ConsoleTimeRun& operator=(const ConsoleTimeRun&) = delete;

  // Reads file (its problems reported as the window would, the run going on with what was read),
  // applies the words, refuses a run of too many steps, numbers the run and chooses its outputs by
  // the words (every block when none is chosen). -1 when the steps may follow, otherwise the exit
  // status after a message.
  int start(const std::string& file, const TimeRunWords& words, const std::string& command);

  Diagram& diagram() { return *diagram_; }
  SimulationState& sim() { return *state_; }
  SimulationRun& run() { return *state_->run; }
  RunContext& context() { return ctx_; }
  // The chosen blocks' numbers in block order.
  const std::vector<int32_t>& chosen() const { return chosen_; }

 private:
  std::unique_ptr<Diagram> diagram_;
  std::unique_ptr<SimulationState> state_;
  ConsoleRunEvents events_;
  AbsentConverterPorts ports_;
  RunContext ctx_;
  std::vector<int32_t> chosen_;
};

}  // namespace tavo

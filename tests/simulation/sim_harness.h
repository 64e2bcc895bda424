// A diagram built in code, run step by step without a window; the run's messages are recorded.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "diagram/diagram_model.h"
#include "simulation/run_context.h"
#include "simulation/simulation_driver.h"
#include "simulation/simulation_state.h"
#include "support/diagram_cells.h"

namespace tavo {

// Records what a run reports: message texts as they are, box lines without gaps and key prompts,
// joined by ";", one message a line.
struct RecordingEvents : RunEvents {
  std::vector<RunEvent> events;
  void report(const RunEvent& e) override { events.push_back(e); }
  // Answers like a console where no name is entered; the string is left untouched.
  bool askExternalFileName(std::string&) override { return false; }

  // A box with the lines "A", "", "B", "Taste ..." becomes "A;B" and a line break. Trailing blanks
  // in a line are kept, so expected texts must contain them.
  std::string said() const {
    std::string all;
    for (const RunEvent& e : events) {
      std::string text = e.text;
      for (const std::string& l : e.lines) {
        // rfind with position 0 can match only at the start, which makes it a prefix test.
        if (l.empty() || l.rfind("Taste", 0) == 0) continue;
        if (!text.empty()) text += ';';
        text += l;
      }
      all += text + "\n";
    }
    return all;
  }
  int count(RunEventKind kind) const {
    int n = 0;
    for (const RunEvent& e : events) n += e.kind == kind;
    return n;
  }
};

struct SimHarness {
  // The order of these members matters: the references need the stores, and ctx needs the
  // references, events and ports to exist.
  std::unique_ptr<Diagram> diagramStore = std::make_unique<Diagram>();
  std::unique_ptr<SimulationState> simStore = std::make_unique<SimulationState>();
  Diagram& diagram = *diagramStore;
  SimulationState& sim = *simStore;
  RecordingEvents events;
  AbsentConverterPorts ports;
  RunContext ctx{diagram, sim, events, ports};

  explicit SimHarness(double dt = 0.001) {
    // The reset comes first so that it cannot overwrite the interval set below it.
    ResetDiagram(diagram);
    diagram.IterationInterval = dt;
  }
  // Runs after refused starts and after tests that finished the run themselves, so FinishRun has
  // to accept a context without a run.
  ~SimHarness() { FinishRun(ctx); }

  std::string said() const { return events.said(); }

  ElementCell& block(int col, int row, uint8_t kind, double p1 = 0, double p2 = 0, double p3 = 0) {
    return PlaceBlock(diagram, col, row, kind, p1, p2, p3);
  }
  SignalCell& source(int col, int row, uint8_t kind, double p1 = 0, double p2 = 0, double p3 = 0) {
    SignalCell& s = Signal(diagram, col, row);
    s.kind = kind;
    s.param1 = p1;
    s.param2 = p2;
    s.param3 = p3;
    return s;
  }
  void connect(int fc, int fr, int tc, int tr, int sign = 1) { AppendConnection(diagram, fc, fr, tc, tr, sign); }
  RunStart begin() { return BeginRun(ctx); }
  // Needs a begin() that returned Ready. The time moves first, so a step computes for the time at
  // its end. The loop does not look at outcomes: it makes all n calls even after an output runs
  // away or SimOK falls.
  void step(int n = 1) {
    for (int i = 0; i < n; ++i) {
      sim.SimTime += diagram.IterationInterval;
      SimulationStep(ctx);
    }
  }
  // sim.run is null after a refused start and after FinishRun, so call this, and out() below, only
  // during a run.
  SimulationRun& run() { return *sim.run; }
  int32_t no(int col, int row) { return Element(diagram, col, row).BlockNo; }
  // A cell without a block has number 0, and this would then read entry 0, which belongs to no
  // block.
  long double out(int col, int row) { return run().BlockOutput[no(col, row)]; }
};

}  // namespace tavo

// SimulationStep on mixed diagrams of 100 and 300 blocks with 150 connections, next to the step that
// evaluates every inner pass over the whole diagram, and the final pass with the updates alone;
// a fixed-step run of one lag (W1) through the run loop's step.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "diagram/diagram_model.h"
#include "simulation/element_rules.h"
#include "simulation/run_context.h"
#include "simulation/run_loop.h"
#include "simulation/simulation_driver.h"
#include "simulation/simulation_state.h"

namespace tavo {
namespace {

// A run that tells nobody about its messages.
struct QuietEvents : RunEvents {
  void report(const RunEvent&) override {}
  bool askExternalFileName(std::string&) override { return false; }
};

struct KindCount {
  uint8_t kind;
  int count;
  double p1, p2, p3;
};

// Blocks in grid order with the given kinds shuffled, a step or sine source on every tenth block,
// and 150 connections, mostly forward with some negative feedback.
struct BenchDiagram {
  std::unique_ptr<Diagram> diagram = std::make_unique<Diagram>();
  std::unique_ptr<SimulationState> sim = std::make_unique<SimulationState>();
  QuietEvents events;
  AbsentConverterPorts ports;
  RunContext ctx{*diagram, *sim, events, ports};

  explicit BenchDiagram(const std::vector<KindCount>& kinds, int connections = kMaxConnections) {
    ResetDiagram(*diagram);
    Diagram& g = *diagram;
    std::mt19937 rng(7);
    std::vector<const KindCount*> order;
    for (const KindCount& k : kinds)
      for (int i = 0; i < k.count; ++i) order.push_back(&k);
    std::shuffle(order.begin(), order.end(), rng);
    for (size_t i = 0; i < order.size(); ++i) {
      const int col = 1 + static_cast<int>(i) / kRows, row = 1 + static_cast<int>(i) % kRows;
      ElementCell& c = Element(g, col, row);
      c.kind = order[i]->kind;
      c.param1 = order[i]->p1;
      c.param2 = order[i]->p2;
      c.param3 = order[i]->p3;
      if (i % 10 == 0) {
        SignalCell& s = Signal(g, col, row);
        s.kind = i % 20 == 0 ? SignalStep : SignalSine;
        s.param1 = i % 20 == 0 ? 1 : 0.5;
      }
    }
    const int n = static_cast<int>(order.size());
    std::uniform_int_distribution<int> any(0, n - 1);
    for (int k = 1; k <= connections; ++k) {
      int from = any(rng), to = any(rng);
      int sign = 1;
      if (from > to) sign = -1;  // backward links feed back negatively
      Connection& c = g.connections[k];
      c = Connection{};
      c.fromCol = 1 + from / kRows;
      c.fromRow = 1 + from % kRows;
      c.toCol = 1 + to / kRows;
      c.toRow = 1 + to % kRows;
      c.sign = sign;
    }
    g.ConnectionCount = connections;
    if (BeginRun(ctx) != RunStart::Ready) std::abort();
  }
  ~BenchDiagram() { FinishRun(ctx); }
};

const std::vector<KindCount> k100 = {{KindPT1, 25, 0.5, 1, 0}, {KindPI, 10, 0.5, 2, 0}, {KindI, 40, 5, 0, 0},
                                     {KindP, 22, 0.5, 0, 0}, {KindDeadTime, 3, 0.2, 0, 0}};
const std::vector<KindCount> k300 = {{KindPT1, 25, 0.5, 1, 0},       {KindP, 25, 0.5, 0, 0},
                                     {KindI, 100, 5, 0, 0},          {KindDeadTime, 3, 0.2, 0, 0},
                                     {KindPI, 10, 0.5, 2, 0},        {KindD, 40, 0.001, 0, 0},
                                     {KindSampleHold, 50, 0.1, 0, 0}, {KindILimited, 20, 1, 1, -1},
                                     {KindPD, 10, 0.5, 0.01, 0},     {KindBandPass, 17, 1, 5, 1}};

template <void (*Step)(RunContext&)>
void RunSteps(benchmark::State& state, const std::vector<KindCount>& kinds) {
  BenchDiagram d(kinds);
  RunContext& app = d.ctx;
  const double dt = app.diagram.IterationInterval;
  long steps = 0;
  for (auto _ : state) {
    app.sim.SimTime += dt;
    Step(app);
    benchmark::DoNotOptimize(app.sim.run->BlockOutput[1]);
    // Restart before integrators run far from the range a run sees.
    if (++steps == 25000) {
      state.PauseTiming();
      BeginRun(app);
      steps = 0;
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations());
  // The step's cost per block: the time per step over the blocks it updates.
  state.counters["per_block"] = benchmark::Counter(static_cast<double>(state.iterations()) * app.sim.run->blockCount,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The part of a step after the inner passes: the final propagation and every update.
void FinalPassOnly(RunContext& app) {
  PropagateSignals(app, false);
  for (int32_t b = 1; b <= app.sim.run->blockCount; ++b) UpdateElement(app, b);
}

void BM_Step100(benchmark::State& s) { RunSteps<SimulationStep>(s, k100); }
void BM_Step100FullPasses(benchmark::State& s) { RunSteps<SimulationStepReference>(s, k100); }
void BM_Step100FinalPassOnly(benchmark::State& s) { RunSteps<FinalPassOnly>(s, k100); }
void BM_Step300(benchmark::State& s) { RunSteps<SimulationStep>(s, k300); }
void BM_Step300FullPasses(benchmark::State& s) { RunSteps<SimulationStepReference>(s, k300); }
void BM_Step300FinalPassOnly(benchmark::State& s) { RunSteps<FinalPassOnly>(s, k300); }

// W1: one PT1 with a step, 25,000 steps through the run loop's step (the instability test
// included), as a fixed-step run makes them.
void BM_RunW1(benchmark::State& state) {
  BenchDiagram d({{KindPT1, 1, 0.5, 1, 0}}, 0);
  RunContext& app = d.ctx;
  for (auto _ : state) {
    state.PauseTiming();
    BeginRun(app);
    state.ResumeTiming();
    for (int k = 0; k < 25000; ++k) {
      const StepResult r = AdvanceRun(app, 1e9);
      benchmark::DoNotOptimize(r);
    }
    benchmark::DoNotOptimize(app.sim.run->BlockOutput[1]);
  }
  state.SetItemsProcessed(state.iterations() * 25000);
}
BENCHMARK(BM_RunW1)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_Step100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Step100FullPasses)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Step100FinalPassOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Step300)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Step300FullPasses)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Step300FinalPassOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tavo

BENCHMARK_MAIN();

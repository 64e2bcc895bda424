// The time plot: a whole run through RunTimeLoop on the offscreen surface without waits (a 3-curve
// loop of 10 blocks, 25 s at 1 ms), next to its simulation steps alone and with the input poll, and
// DrawCurveSegment of one short solid and one short dashed segment. Every benchmark counts the
// allocations of its timed loop ("allocs" per iteration).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include "bench_host.h"
#include "device/screen_device.h"
#include "draw/plot_screen_sink.h"
#include "plot/plot_layer.h"
#include "view/time_loop.h"
#include "view/time_plot.h"
#include "ui/initialise.h"
#include "simulation/simulation_driver.h"
#include "ui/app_context.h"
#include "ui/input_poll.h"
#include "ui/run_messages.h"

namespace {
std::atomic<long> gAllocations{0};
}  // namespace

void* operator new(std::size_t n) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace tavo {
namespace {

// The window's run without its waits: no pause, no click, no script name.
class NoWaits : public TimeLoopPacing {
 public:
  explicit NoWaits(App* pollWith = nullptr) : app_(pollWith) {}
  void BeforeNextWindow() override {}
  bool PollStop() override {
    if (app_) PollInput(*app_);
    return false;
  }
  void PlotFinished() override {}
  std::string ScriptName() override { return {}; }

 private:
  App* app_;
};

struct Bench {
  BenchHost host{1280, 1024, true};
  std::unique_ptr<App> app = std::make_unique<App>();

  Bench() {
    AttachDevice(app->dev, host);
    InitScreen(app->dev);
    Initialise(*app);
    app->shell.drawColorIndex = 0;
    app->shell.backColorIndex = 15;
    SetDrawColor(app->dev, 0);
    SetBackColor(app->dev, 15);
    Diagram& g = app->diagram;
    g.IterationInterval = 0.001;
    g.EndTime = 25;
    g.TimeAxisRange = 27.5;
    g.YFactor = 1.3;
    // Step -> P (set point) -> PI -> five PT1 -> I, D and P side blocks; the plant's output is fed
    // back to the PI controller.
    auto put = [&](int col, uint8_t kind, double p1, double p2, const char* label, int16_t colour) {
      ElementCell& c = Element(g, col, 1);
      c.kind = kind;
      c.param1 = p1;
      c.param2 = p2;
      c.label = label;
      if (colour) {
        c.plotSelected = 1;
        c.plotLineStyle = colour == 12 ? 3 : 0;
        c.plotThickness = 3;
        c.plotColor = colour;
      }
    };
    put(1, KindP, 1, 0, "Sollwert", 1);
    put(2, KindPI, 1, 2, "Stellgroesse", 2);
    for (int k = 0; k < 5; ++k) put(3 + k, KindPT1, 1, 0.3, "", k == 4 ? 12 : 0);
    Element(g, 7, 1).label = "Regelgroesse";
    put(8, KindI, 10, 0, "", 0);
    put(9, KindD, 0.1, 0, "", 0);
    put(10, KindP, 1, 0, "", 0);
    Signal(g, 1, 1).kind = SignalStep;
    Signal(g, 1, 1).param1 = 1;
    g.StepAmplitudeTable[1] = 1;
    auto link = [&](int from, int to, int sign) {
      Connection& k = g.connections[++g.ConnectionCount];
      k.fromCol = from;
      k.fromRow = 1;
      k.toCol = to;
      k.toRow = 1;
      k.sign = sign;
    };
    for (int c = 1; c < 7; ++c) link(c, c + 1, 1);
    link(7, 2, -1);
    link(7, 8, 1);
    link(7, 9, 1);
    link(9, 10, 1);
  }
  // BeginRun and the choice the window would make from the cells' marks.
  void begin() {
    if (BeginRun(*app) != RunStart::Ready) std::abort();
    SimulationRun& run = *app->sim.run;
    for (int32_t b = 1; b <= run.blockCount; ++b) {
      ElementCell& c = Element(app->diagram, run.BlockCell[b][0], run.BlockCell[b][1]);
      run.OutputChosen[b] = c.plotSelected;
      c.frameLineStyle = c.plotLineStyle;
      c.frameThickness = c.plotThickness;
      c.frameColor = c.plotColor;
    }
  }
  void end() {
    ClearRunNumbers(*app);
    FinishRun(*app);
  }
};

void BM_RunTimeLoop(benchmark::State& state) {
  Bench b;
  const bool poll = state.range(0) != 0;
  const double endTime = state.range(1) / 1000.0;
  b.app->diagram.EndTime = endTime;
  NoWaits pacing(poll ? b.app.get() : nullptr);
  long allocations = 0;
  for (auto _ : state) {
    b.begin();
    const long before = gAllocations.load();
    TimeLoopResult r = RunTimeLoop(*b.app, pacing, 0.01f, 0.01f, 0.9f, 0.9f, endTime, 27.5);
    allocations += gAllocations.load() - before;
    benchmark::DoNotOptimize(r);
    b.end();
  }
  state.counters["allocs"] = benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}
// end_ms 1: the set-up and the end of a run alone, which hold all its allocations.
BENCHMARK(BM_RunTimeLoop)
    ->Args({0, 25000})
    ->Args({1, 25000})
    ->Args({1, 1})
    ->ArgNames({"poll", "end_ms"})
    ->Unit(benchmark::kMillisecond);

// The 25,000 steps alone, as the loop runs them.
void BM_SimulationStepsOfTheRun(benchmark::State& state) {
  Bench b;
  for (auto _ : state) {
    b.begin();
    WindowRun run(*b.app);
    double t = 0;
    for (int i = 0; i < 25000; ++i) {
      t += 0.001;
      b.app->sim.SimTime = t;
      SimulationStep(run.ctx);
    }
    benchmark::DoNotOptimize(b.app->sim.run->BlockOutput[7]);
    b.end();
  }
}
BENCHMARK(BM_SimulationStepsOfTheRun)->Unit(benchmark::kMillisecond);

// 25,000 input polls, one per step.
void BM_PollInputOfTheRun(benchmark::State& state) {
  Bench b;
  for (auto _ : state) {
    for (int i = 0; i < 25000; ++i) PollInput(*b.app);
  }
}
BENCHMARK(BM_PollInputOfTheRun)->Unit(benchmark::kMillisecond);

// One short segment (1/100 of the frame across, alternately up and down) that is always drawn.
void BM_DrawCurveSegment(benchmark::State& state) {
  Bench b;
  const int16_t style = static_cast<int16_t>(state.range(0));
  ScreenPlotSink sink(b.app->dev);
  auto layer = std::make_unique<PlotLayer>();
  layer->screen = &sink;
  auto plot = std::make_unique<TimePlot>();
  auto lines = std::make_unique<ScriptPieceLines>();
  BeginTimePlot(*b.app, *plot, 0.01f, 0.01f, 0.9f, 0.9f);
  SetPlotWindow(*b.app, *layer, *plot, 0, 10, 0, 1);
  double t = 0;
  bool up = false;
  StartCurve(*plot, 1, t, 0.5);
  const long before = gAllocations.load();
  for (auto _ : state) {
    t += 0.1;
    if (t > 10) {
      t = 0;
      StartCurve(*plot, 1, t, 0.5);
    }
    up = !up;
    DrawCurveSegment(*b.app, *layer, *plot, 1, style, 3, 12, t, up ? 0.51 : 0.49, *lines);
  }
  state.counters["allocs"] =
      benchmark::Counter(static_cast<double>(gAllocations.load() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DrawCurveSegment)->Arg(0)->Arg(3)->ArgNames({"style"});

}  // namespace
}  // namespace tavo

int main(int argc, char** argv) { return tavo::RunBenchmarks(argc, argv); }

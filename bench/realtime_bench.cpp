// The real-time run of a 10-block loop through the simulated card: one cycle (step, plot update,
// status texts) on the offscreen surface, with and without converter accesses; and the paced run
// against the wall clock at 1 ms and 10 ms, whose CPU time next to its real time is the share of a
// core the wait leaves busy ("late" counts the late steps, "worst_late_ms" the worst lateness).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <thread>

#include "bench_host.h"
#include "realtime_loop.h"
#include "device/screen_device.h"
#include "device/wall_clock.h"
#include "screens/real_time_loop.h"
#include "ui/initialise.h"
#include "simulation/simulation_driver.h"
#include "ui/app_context.h"
#include "ui/run_messages.h"

namespace tavo {
namespace {

// The bench host with the machine's clocks; its waits sleep as the window's do.
class WallClockHost : public BenchHost {
 public:
  WallClockHost() : BenchHost(1280, 1024, true), start_(std::chrono::steady_clock::now()) {}
  void processEvents() override {}
  void waitForEvents(uint32_t ms) override {
    if (ms) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
  void waitForTimeOfDay(int32_t millisecondOfDay, uint32_t longestMs) override {
    SleepUntilWallTimeOfDay(millisecondOfDay, longestMs);
  }
  uint32_t tickCount() override {
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_).count());
  }
  ClockTime timeOfDay() override { return WallTimeOfDay(); }

 private:
  std::chrono::steady_clock::time_point start_;
};

// Arg 1: the converters are read and written in every cycle (a sample interval of 0), arg 0: in
// none after the first (the bench host's time of day stands still).
void BM_RealTimeCycle(benchmark::State& state) {
  const bool converters = state.range(0) == 1;
  BenchHost host(1280, 1024, true);
  Loop loop(host, 0.001, converters ? 0.0 : 1.0);
  RealTimeRun run;
  BeginRealTime(*loop.app, run);
  for (auto _ : state) {
    if (!RealTimeCycle(*loop.app, run)) state.SkipWithError("converter fault");
  }
  state.counters["converter_steps"] =
      benchmark::Counter(static_cast<double>(run.converterSteps), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RealTimeCycle)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// Arg: the step in milliseconds. Each iteration is one cycle and its wait for the next deadline.
void BM_PacedRealTime(benchmark::State& state) {
  const double dt = static_cast<double>(state.range(0)) / 1000.0;
  WallClockHost host;
  Loop loop(host, dt, 10 * dt);
  RealTimeRun run;
  BeginRealTime(*loop.app, run);
  for (auto _ : state) {
    if (!RealTimeCycle(*loop.app, run)) state.SkipWithError("converter fault");
    RealTimeWait(*loop.app, run);
  }
  state.counters["late"] = static_cast<double>(run.lateSteps);
  state.counters["worst_late_ms"] = static_cast<double>(run.worstLateness * 1000);
}
BENCHMARK(BM_PacedRealTime)->Arg(1)->Arg(10)->Iterations(1000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tavo

int main(int argc, char** argv) { return tavo::RunBenchmarks(argc, argv); }

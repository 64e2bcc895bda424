// The paced real-time run in the real window: the Qt host with its main window shown (run it under
// Xvfb: xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/window_realtime_bench), 10 s at a step
// of 1 ms (10 000 cycles, each a step, its plot and status texts and the wait for the deadline).
// "late" counts the late steps, "worst_late_ms" the worst lateness, "core_share" the CPU time of
// the process over the real time. Beside it the machine alone: the same deadlines slept to with
// nothing to do, counted by the same rule, tell what of the lateness is the machine's.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <ctime>

#include "device/qt/error_window.h"
#include "device/qt/main_window.h"
#include "device/qt/qt_host.h"
#include "device/wall_clock.h"
#include "realtime_loop.h"

namespace tavo {
namespace {

double ProcessSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double WallSeconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void BM_WindowRealTime(benchmark::State& state) {
  const double dt = static_cast<double>(state.range(0)) / 1000.0;
  Tfrm_tavoDOS window;
  Ttv_popwin errorWindow(&window);
  window.setGeometry(0, 0, 1280, 1024);
  window.show();
  QtHost host(window, errorWindow, {});
  InputState in;
  window.input = &in;
  host.attachInput(&in);
  for (int i = 0; i < 50; ++i) QApplication::processEvents();
  Loop loop(host, dt, 10 * dt);
  RealTimeRun run;
  BeginRealTime(*loop.app, run);
  const double cpu0 = ProcessSeconds(), wall0 = WallSeconds();
  for (auto _ : state) {
    if (!RealTimeCycle(*loop.app, run)) state.SkipWithError("converter fault");
    RealTimeWait(*loop.app, run);
  }
  state.counters["late"] = static_cast<double>(run.lateSteps);
  state.counters["worst_late_ms"] = static_cast<double>(run.worstLateness * 1000);
  state.counters["core_share"] = (ProcessSeconds() - cpu0) / (WallSeconds() - wall0);
}
BENCHMARK(BM_WindowRealTime)->Arg(1)->Iterations(10000)->Repetitions(3)->Unit(benchmark::kMillisecond);

// 10 000 deadlines 1 ms apart on the time of day, each slept to as the real-time wait's last
// stretch sleeps, with no work between them. A wake-up that reads a later millisecond than its
// deadline's would have made a step late however short; deadlines do not slip, as the step
// timer's do not.
void BM_MachineAloneAtOneMillisecond(benchmark::State& state) {
  constexpr int64_t kDayMs = 86400000;
  auto millisecond = [] { return MillisecondOfDay(WallTimeOfDay()); };
  int64_t due = millisecond();
  int64_t late = 0, worst = 0;
  for (auto _ : state) {
    due = (due + 1) % kDayMs;
    SleepUntilWallTimeOfDay(static_cast<int32_t>(due), 2);
    const int64_t behind = ((millisecond() - due) % kDayMs + kDayMs) % kDayMs;
    if (behind >= 1 && behind < kDayMs / 2) {
      ++late;
      if (behind > worst) worst = behind;
    }
  }
  state.counters["late"] = static_cast<double>(late);
  state.counters["worst_late_ms"] = static_cast<double>(worst);
}
BENCHMARK(BM_MachineAloneAtOneMillisecond)->Iterations(10000)->Repetitions(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tavo

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

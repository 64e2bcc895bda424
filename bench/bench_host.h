// The host of the benchmarks: a surface nobody sees, a clock that advances with every event round,
// and host windows that answer at once.
#pragma once

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>

#include <cstdlib>
#include <string>

#include "device/null_host.h"

namespace tavo {

class BenchHost : public NullHost {
 public:
  explicit BenchHost(int width = 1280, int height = 1024, bool console = false)
      : NullHost(width, height), console_(console) {
    surface().fill(0xFFFFFFFFu);
  }
  void processEvents() override { ++clock_; }
  uint32_t tickCount() override { return clock_; }
  bool consoleMessages() const override { return console_; }
  void printMessage(const std::string&) override {}

 private:
  uint32_t clock_ = 0;
  bool console_ = false;
};

// The main of every benchmark program; text needs a Gui application on the offscreen platform.
inline int RunBenchmarks(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace tavo

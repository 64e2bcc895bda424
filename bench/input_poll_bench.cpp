// Cost of one pass of the input poll that every interactive loop runs on, with the pointer moving.
#include <memory>

#include "bench_host.h"
#include "device/screen_device.h"
#include "ui/app_context.h"
#include "ui/initialise.h"
#include "ui/input_poll.h"
#include "ui/pointer.h"

namespace tavo {
namespace {

struct Program {
  BenchHost host;
  std::unique_ptr<App> app = std::make_unique<App>();
  Program() {
    AttachDevice(app->dev, host);
    InitScreen(app->dev);
    Initialise(*app);
  }
};

void BM_PollInputIdle(benchmark::State& state) {
  Program p;
  HandleMouseEvent(p.app->dev.input, MouseEventKind::Moved, 600, 400);
  for (auto _ : state) benchmark::DoNotOptimize(PollInput(*p.app));
}
BENCHMARK(BM_PollInputIdle);

// The main loop's pass when the mouse moved: a poll and the XOR crosshair moved over the screen.
void BM_PollInputWithPointerMove(benchmark::State& state) {
  Program p;
  App& app = *p.app;
  int32_t x = 300;
  ShowPointer(app, 300, 400);
  for (auto _ : state) {
    int32_t old = x;
    x = x == 300 ? 301 : 300;
    HandleMouseEvent(app.dev.input, MouseEventKind::Moved, x, 400);
    PollInput(app);
    PointerMove(app, old, 400, x, 400);
  }
}
BENCHMARK(BM_PollInputWithPointerMove);

}  // namespace
}  // namespace tavo

int main(int argc, char** argv) { return tavo::RunBenchmarks(argc, argv); }

// Cost of a frame set-up with its axes, grid and labels: to a sink that draws nothing, to the script
// text, and on the screen device; and of the dash walk of one curve segment.
#include <benchmark/benchmark.h>

#include <sstream>

#include "bench_host.h"
#include "device/screen_device.h"
#include "draw/plot_screen_sink.h"
#include "plot/dash_pieces.h"
#include "plot/plot_layer.h"

namespace {

using namespace tavo;

// Times plot frames drawn through a PlotLayer, and a dash walk that needs no layer. What is
// attached to the layer decides where a frame goes: metrics alone, a script sink writing to a
// string stream, or a screen sink on a device. Layers and sinks are set up before the timed loop,
// so only the drawing calls are measured.
void BM_TimePlotFrameDiscarded(benchmark::State& state) {
  FixedTextMetrics metrics(1279, 1023);
  PlotLayer layer;
  layer.metrics = &metrics;
  for (auto _ : state) {
    PositivePlotFrame(layer, {0.01f, 0.01f, 0.9f, 0.9f}, 0, 27.5f, 0, 1.3f);
    benchmark::DoNotOptimize(layer.mapping);
  }
}
BENCHMARK(BM_TimePlotFrameDiscarded);

void BM_BodePhaseFrameDiscarded(benchmark::State& state) {
  FixedTextMetrics metrics(1279, 1023);
  PlotLayer layer;
  layer.metrics = &metrics;
  for (auto _ : state) {
    DecadePhaseFrame(layer, {0, 0, 1, 1}, -2, 0, -180, 0);
    benchmark::DoNotOptimize(layer.mapping);
  }
}
BENCHMARK(BM_BodePhaseFrameDiscarded);

void BM_TimePlotFrameToScript(benchmark::State& state) {
  FixedTextMetrics metrics(1279, 1023);
  PlotLayer layer;
  layer.metrics = &metrics;
  std::ostringstream out;
  layer.scriptSink.emplace(out, metrics, kDefaultAcadDialect);
  layer.ScriptRecording = true;
  for (auto _ : state) {
    // Emptying the stream keeps one frame in it; otherwise the text would grow with each round and
    // the byte count below, size times iterations, would be far too high.
    out.str("");
    PositivePlotFrame(layer, {0, 0, 1, 1}, 0, 27.5f, 0, 1.3f);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(out.str().size()));
}
BENCHMARK(BM_TimePlotFrameToScript);

void BM_TimePlotFrameOnScreen(benchmark::State& state) {
  BenchHost host;
  Device d;
  AttachDevice(d, host);
  InitScreen(d);
  ScreenPlotSink sink(d);
  PlotLayer layer;
  layer.screen = &sink;
  for (auto _ : state) PositivePlotFrame(layer, {0.01f, 0.01f, 0.9f, 0.9f}, 0, 27.5f, 0, 1.3f);
}
BENCHMARK(BM_TimePlotFrameOnScreen);

void BM_DashWalkAcrossTheFrame(benchmark::State& state) {
  const int style = static_cast<int>(state.range(0));
  int64_t pieces = 0;
  for (auto _ : state) {
    DashWalk w = BeginDashWalk(0, 0.1f, 1, 0.9f, style, 0);
    // NextDashPiece fills p and advances w until it returns false, so each iteration must begin a
    // new walk.
    for (DashPiece p; NextDashPiece(w, p);) {
      benchmark::DoNotOptimize(p);
      ++pieces;
    }
  }
  // The count already runs over all iterations, so it is not multiplied again: 20 pieces in each
  // of 1000 walks give 20000 items.
  state.SetItemsProcessed(pieces);
}
BENCHMARK(BM_DashWalkAcrossTheFrame)->Arg(0)->Arg(3);

}  // namespace

// RunBenchmarks creates the Gui application first, which the labels of the on-screen frame need.
int main(int argc, char** argv) { return tavo::RunBenchmarks(argc, argv); }

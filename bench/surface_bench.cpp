// The surface grid of a PI loop with two lags (both files written), one thread at n = 100 and all
// cores against one at n = 1000, also normalized as the surface command makes it; the hidden-line
// drawing of a surface with a peak at n = 25, 100, 500, 1000.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "../tests/frequency/surface_models.h"
#include "frequency/surface_grid.h"
#include "plot/floating_horizon.h"
#include "plot/surface_projection.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;

struct ScratchFolder {
  fs::path path = fs::temp_directory_path() / ("tavo_surface_bench_" + std::to_string(::getpid()));
  ScratchFolder() { fs::create_directories(path); }
  ~ScratchFolder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

// The grid alone, or normalized as the surface command makes it: the three steps one after the
// other (a second binary file), or the binary file normalized in place before its commit.
enum class GridOutput { Raw, NormalizedInThreeSteps, NormalizedInPlace };

void GridBench(benchmark::State& state, int32_t threads, GridOutput output = GridOutput::Raw) {
  ScratchFolder folder;
  const FrequencyModel model = PiLoopWithTwoLags();
  SurfaceGridRequest q;
  q.n = static_cast<int32_t>(state.range(0));
  q.threads = threads;
  SurfaceGridFiles files;
  files.binaryPath = (folder.path / kSurfaceBinaryFileName).string();
  files.textPath = (folder.path / kSurfaceTextFileName).string();
  for (auto _ : state) {
    int32_t index = 0;
    std::string error;
    HeightRange range;
    bool done = false;
    if (output == GridOutput::NormalizedInPlace) {
      done = ComputeNormalizedGrid(model, q, files, index, nullptr, range, error);
    } else {
      done = ComputeGrid(model, q, files, index, nullptr, error);
      if (done && output == GridOutput::NormalizedInThreeSteps)
        done = FindHeightRange(files, q.n, range, error) && Normalize(files, q.n, q.x1, q.x2, q.y1, q.y2, range, error);
    }
    if (!done) state.SkipWithError(error.c_str());
  }
  state.SetItemsProcessed(state.iterations() * q.n * q.n);
}

void BM_GridOneThread(benchmark::State& state) { GridBench(state, 1); }
void BM_GridAllCores(benchmark::State& state) { GridBench(state, 0); }
BENCHMARK(BM_GridOneThread)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridAllCores)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_NormalizedGridInThreeSteps(benchmark::State& state) { GridBench(state, 1, GridOutput::NormalizedInThreeSteps); }
void BM_NormalizedGridInPlace(benchmark::State& state) { GridBench(state, 1, GridOutput::NormalizedInPlace); }
BENCHMARK(BM_NormalizedGridInThreeSteps)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NormalizedGridInPlace)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
void BM_NormalizedGridAllCores(benchmark::State& state) { GridBench(state, 0, GridOutput::NormalizedInPlace); }
BENCHMARK(BM_NormalizedGridAllCores)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The text of 4096 heights spread over four decades, as the grid's text file writes them.
void BM_SurfaceRealText(benchmark::State& state) {
  std::vector<long double> heights(4096);
  for (size_t k = 0; k < heights.size(); ++k)
    heights[k] = std::pow(10.0L, -2.0L + 4.0L * static_cast<long double>((k * 2654435761u) % 4096) / 4096);
  size_t characters = 0;
  for (auto _ : state)
    for (long double h : heights) characters += SurfaceRealText(h).size();
  benchmark::DoNotOptimize(characters);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(heights.size()));
}
BENCHMARK(BM_SurfaceRealText)->Unit(benchmark::kMicrosecond);

// A normalized surface with a peak and a ripple, seen from the start view.
void BM_DrawSurface(benchmark::State& state) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  std::vector<SurfacePoint3> grid;
  for (int32_t i = 1; i <= n; ++i)
    for (int32_t j = 1; j <= n; ++j) {
      const long double x = (j - 1) / static_cast<long double>(n - 1), y = (i - 1) / static_cast<long double>(n - 1);
      const long double r2 = (x - 0.6L) * (x - 0.6L) + (y - 0.4L) * (y - 0.4L);
      grid.push_back({x, y, 0.8L * std::exp(-r2 * 30) + 0.1L * std::sin(12 * x) * std::cos(9 * y) + 0.1L});
    }
  SurfaceView view;
  SetUpView(view, -4, 0, 0, 4, 1279, 1023);
  int64_t segments = 0;
  for (auto _ : state) {
    DrawSurface(
        view, n, [&](int32_t i, int32_t j) { return grid[static_cast<size_t>((i - 1) * n + (j - 1))]; },
        [&](const SurfaceSegment&) { ++segments; }, nullptr);
  }
  state.counters["segments"] = benchmark::Counter(static_cast<double>(segments) / state.iterations());
}
BENCHMARK(BM_DrawSurface)->Arg(25)->Arg(100)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tavo

BENCHMARK_MAIN();

// The frequency sweep: 5001 points of a small control loop (one thread, all cores, with the
// derived values) and of the largest model the builder allows (59 elements, 60 unknowns), its
// frequencies alone, and an empty job on the worker pool; the surface's point solver over a grid
// of a small loop.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "diagram/diagram_model.h"
#include "diagram/dwk_file.h"
#include "frequency/complex_solver.h"
#include "frequency/frequency_sweep.h"
#include "frequency/model_builder.h"
#include "frequency/point_machine_code.h"
#include "frequency/surface_grid.h"
#include "frequency/worker_pool.h"
#include "../tests/frequency/surface_models.h"

namespace tavo {
namespace {

void Connect(Diagram& g, int fc, int fr, int tc, int tr, bool minus) {
  Connection& k = g.connections[++g.ConnectionCount];
  k.fromCol = fc;
  k.fromRow = fr;
  k.toCol = tc;
  k.toRow = tr;
  k.sign = minus ? -1 : 1;
}

// Builds the model from the diagram's file text, as the analysis does.
std::unique_ptr<FrequencyModel> ModelOf(Diagram& g) {
  std::string text;
  WriteDiagram(g, text);
  auto model = std::make_unique<FrequencyModel>();
  ClearModel(*model);
  ModelBuilderTables tables;
  TransferCells cells;
  if (!BuildFrequencyModel(text, cells, *model, tables, nullptr)) return nullptr;
  model->StartFrequency = 0.01;
  model->EndFrequency = 10;
  return model;
}

// PI -> PT1 -> PT1 with the second lag fed back; input at the PI, output at the second lag.
std::unique_ptr<FrequencyModel> SmallLoop() {
  auto g = std::make_unique<Diagram>();
  ResetDiagram(*g);
  Element(*g, 1, 1) = ElementCell{KindPI, 2, 4, 0};
  Element(*g, 2, 1) = ElementCell{KindPT1, 0.5, 1, 0};
  Element(*g, 3, 1) = ElementCell{KindPT1, 0.2, 3, 0};
  Connect(*g, 1, 1, 2, 1, false);
  Connect(*g, 2, 1, 3, 1, false);
  Connect(*g, 3, 1, 1, 1, true);
  g->FreqInputCell = {1, 1};
  g->FreqOutputCell = {3, 1};
  return ModelOf(*g);
}

// A chain of 59 lags in grid order, every fifteenth fed back to the first; output at the last one.
std::unique_ptr<FrequencyModel> LargestChain() {
  auto g = std::make_unique<Diagram>();
  ResetDiagram(*g);
  auto cell = [](int i) { return CellRef{1 + i / kRows, 1 + i % kRows}; };
  for (int i = 0; i < 59; ++i) {
    const CellRef c = cell(i);
    Element(*g, c.col, c.row) = ElementCell{KindPT1, 0.1 + 0.01 * i, 1.05, 0};
    if (i > 0) Connect(*g, cell(i - 1).col, cell(i - 1).row, c.col, c.row, false);
    if (i > 0 && i % 15 == 0) Connect(*g, c.col, c.row, 1, 1, true);
  }
  g->FreqInputCell = cell(0);
  g->FreqOutputCell = cell(58);
  return ModelOf(*g);
}

void RunSweep(benchmark::State& state, const FrequencyModel& model, int32_t threads = 1) {
  auto storage = std::make_unique<SweepStorage>();
  auto table = std::make_unique<ResponseTable>();
  for (auto _ : state) {
    Sweep(model, 6.2831855f, 5000, *storage, *table, nullptr, threads);
    benchmark::DoNotOptimize(table->points[2500].re);
  }
}

void BM_DerivedValues(benchmark::State& state) {
  auto model = SmallLoop();
  if (!model) return state.SkipWithError("model not built");
  auto storage = std::make_unique<SweepStorage>();
  auto table = std::make_unique<ResponseTable>();
  Sweep(*model, 6.2831855f, 5000, *storage, *table, nullptr);
  PlotRanges ranges;
  for (auto _ : state) {
    DerivedValues(*table, 5000, ranges);
    benchmark::DoNotOptimize(ranges.DbMax);
  }
}
BENCHMARK(BM_DerivedValues)->Unit(benchmark::kMicrosecond);

void BM_SweepSmallLoop(benchmark::State& state) {
  auto model = SmallLoop();
  if (!model || model->BlockCount != 4) return state.SkipWithError("model not built");
  RunSweep(state, *model);
}
BENCHMARK(BM_SweepSmallLoop)->Unit(benchmark::kMicrosecond);

// The same sweep shared among as many threads as it chooses (wall time).
void BM_SweepSmallLoopAllCores(benchmark::State& state) {
  auto model = SmallLoop();
  if (!model || model->BlockCount != 4) return state.SkipWithError("model not built");
  RunSweep(state, *model, 0);
}
BENCHMARK(BM_SweepSmallLoopAllCores)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Sweep and derived values, as the command line and the window run them one after the other.
void BM_SweepAndDerivedSmallLoop(benchmark::State& state) {
  auto model = SmallLoop();
  if (!model) return state.SkipWithError("model not built");
  auto storage = std::make_unique<SweepStorage>();
  auto table = std::make_unique<ResponseTable>();
  PlotRanges ranges;
  for (auto _ : state) {
    Sweep(*model, 6.2831855f, 5000, *storage, *table, nullptr, static_cast<int32_t>(state.range(0)));
    DerivedValues(*table, 5000, ranges);
    benchmark::DoNotOptimize(ranges.DbMax);
  }
}
BENCHMARK(BM_SweepAndDerivedSmallLoop)->Arg(1)->Arg(0)->ArgNames({"threads"})->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_SweepValuesOnlySmallLoop(benchmark::State& state) {
  auto model = SmallLoop();
  if (!model) return state.SkipWithError("model not built");
  auto storage = std::make_unique<SweepStorage>();
  for (auto _ : state)
    for (int k = 0; k <= 5000; ++k) benchmark::DoNotOptimize(SweepValue(*model, *storage, 0.01L + k * 0.01L));
}
BENCHMARK(BM_SweepValuesOnlySmallLoop)->Unit(benchmark::kMicrosecond);

// The same 5001 values through the batch entry, in the sweep's batches of 64 points.
void BM_SweepValuesBatchedSmallLoop(benchmark::State& state) {
  auto model = SmallLoop();
  if (!model) return state.SkipWithError("model not built");
  auto storage = std::make_unique<SweepStorage>();
  std::vector<long double> omegas(5001);
  std::vector<ComplexValue> values(omegas.size());
  for (size_t k = 0; k < omegas.size(); ++k) omegas[k] = 0.01L + static_cast<long double>(k) * 0.01L;
  for (auto _ : state) {
    for (size_t k = 0; k < omegas.size(); k += 64)
      SweepValues(*model, *storage, omegas.data() + k, values.data() + k,
                  static_cast<int32_t>(std::min<size_t>(64, omegas.size() - k)));
    benchmark::DoNotOptimize(values[2500].re);
  }
}
BENCHMARK(BM_SweepValuesBatchedSmallLoop)->Unit(benchmark::kMicrosecond);

// The 5001 frequencies of the sweep alone: the inline exponential against the C library's.
void PowersOfTen(benchmark::State& state, long double (*power)(long double)) {
  const long double l0 = Log10(0.01L * 6.2831855f), l1 = Log10(10.0L * 6.2831855f);
  for (auto _ : state) {
    long double sum = 0;
    for (int32_t k = 0; k <= 5000; ++k) sum += power((l1 - l0) * k / 5000 + l0);
    benchmark::DoNotOptimize(sum);
  }
}
void BM_SweepFrequencies(benchmark::State& state) { PowersOfTen(state, Pow10); }
void BM_SweepFrequenciesByLibrary(benchmark::State& state) { PowersOfTen(state, Pow10Library); }
BENCHMARK(BM_SweepFrequencies)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SweepFrequenciesByLibrary)->Unit(benchmark::kMicrosecond);

// A job of empty chunks on the worker pool: what sharing costs by itself (wall time).
void BM_WorkerPoolEmptyJob(benchmark::State& state) {
  const int32_t threads = static_cast<int32_t>(state.range(0));
  for (auto _ : state) ShareChunks(threads, threads, [](int32_t, int32_t) {});
}
BENCHMARK(BM_WorkerPoolEmptyJob)->Arg(4)->Arg(10)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_SweepLargestModel(benchmark::State& state) {
  auto model = LargestChain();
  if (!model || model->BlockCount != 60) return state.SkipWithError("model not built");
  RunSweep(state, *model);
}
BENCHMARK(BM_SweepLargestModel)->Unit(benchmark::kMillisecond);

void BM_PointMagnitudeLargestModel(benchmark::State& state) {
  auto model = LargestChain();
  if (!model) return state.SkipWithError("model not built");
  auto e = std::make_unique<PointEvaluation>();
  for (auto _ : state) benchmark::DoNotOptimize(PointMagnitude(*model, *e, -0.5L, 3.0L));
}
BENCHMARK(BM_PointMagnitudeLargestModel)->Unit(benchmark::kMicrosecond);

// The surface's point solver alone: the PI loop with two lags over the default grid of 100 x 100
// (sigma -4..0, frequency 0..4 Hz), where many points exchange rows.
void BM_SurfacePointsSmallLoop(benchmark::State& state) {
  const FrequencyModel model = PiLoopWithTwoLags();
  auto storage = std::make_unique<PointSolverStorage>();
  constexpr int32_t n = 100;
  const long double twoPi = 6.2831855f;
  for (auto _ : state) {
    long double sum = 0;
    for (int32_t i = 0; i < n; ++i)
      for (int32_t j = 0; j < n; ++j)
        sum += SurfaceMagnitude(model, *storage, twoPi * (-4.0L + 4.0L * j / (n - 1)), twoPi * 4.0L * i / (n - 1));
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * n * n);
}
BENCHMARK(BM_SurfacePointsSmallLoop)->Unit(benchmark::kMicrosecond);

// The same points a row at a time through the batch entry, as the grid takes them.
void BM_SurfacePointsBatchedSmallLoop(benchmark::State& state) {
  const FrequencyModel model = PiLoopWithTwoLags();
  auto storage = std::make_unique<PointSolverStorage>();
  constexpr int32_t n = 100;
  const long double twoPi = 6.2831855f;
  std::array<long double, n> sigmas, omegas, heights;
  std::array<ComplexValue, n> values;
  for (int32_t j = 0; j < n; ++j) sigmas[static_cast<size_t>(j)] = twoPi * (-4.0L + 4.0L * j / (n - 1));
  for (auto _ : state) {
    long double sum = 0;
    for (int32_t i = 0; i < n; ++i) {
      omegas.fill(twoPi * 4.0L * i / (n - 1));
      SurfaceMagnitudes(model, *storage, sigmas.data(), omegas.data(), heights.data(), values.data(), n);
      for (long double h : heights) sum += h;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * n * n);
}
BENCHMARK(BM_SurfacePointsBatchedSmallLoop)->Unit(benchmark::kMicrosecond);

// Turning a point program into machine code: the small loop's and the largest chain's first program.
void CompileBench(benchmark::State& state, const FrequencyModel& model) {
  auto storage = std::make_unique<PointSolverStorage>();
  SolvePoint(model, *storage, -0.5L, 3.0L);
  if (storage->programs.empty()) return state.SkipWithError("no program");
  size_t bytes = 0;
  for (auto _ : state) {
    const auto code = CompilePointProgram(storage->programs.front(), storage->prepared);
    if (!code) return state.SkipWithError("no machine code");
    bytes = code->CodeBytes();
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
void BM_CompilePointProgramSmallLoop(benchmark::State& state) { CompileBench(state, PiLoopWithTwoLags()); }
BENCHMARK(BM_CompilePointProgramSmallLoop)->Unit(benchmark::kMicrosecond);
void BM_CompilePointProgramLargestModel(benchmark::State& state) {
  auto model = LargestChain();
  if (!model) return state.SkipWithError("model not built");
  CompileBench(state, *model);
}
BENCHMARK(BM_CompilePointProgramLargestModel)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tavo

BENCHMARK_MAIN();

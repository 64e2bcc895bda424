// Writing and reading a full diagram: 300 blocks, 300 sources, 150 connections with 8 corners.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "diagram/diagram_model.h"
#include "diagram/dwk_file.h"

namespace {

using namespace tavo;

// Fills one Diagram to its limits and times its trip through the file text in both directions.
// FullDiagram gives each cell and connection values computed from its index, so each run handles
// the same content. The write benchmark turns that diagram into text again and again; the read
// benchmark writes it once, then parses the text repeatedly into a second diagram.
std::unique_ptr<Diagram> FullDiagram() {
  auto g = std::make_unique<Diagram>();
  ResetDiagram(*g);
  const uint8_t kinds[] = {1, 2, 3, 4, 5, 6, 7, 8, 10, 101, 102, 103, 104, 106, 107, 108};
  const uint8_t sources[] = {2, 3, 4, 5, 6, 12};
  int i = 0;
  for (int col = 1; col <= kColumns; ++col) {
    for (int row = 1; row <= kRows; ++row, ++i) {
      ElementCell& c = Element(*g, col, row);
      // The divisor must match the table's length. Cell i = 17 takes kinds[1] = 2, param1 18.5 and
      // the label "Block 17".
      c.kind = kinds[i % 16];
      c.param1 = 1.5 + i;
      c.param2 = -0.25 * i;
      c.param3 = 1e-3 * i;
      c.sumRight = i % 2;
      c.plotSelected = i % 3 == 0;
      c.plotThickness = 1;
      c.plotColor = static_cast<int16_t>(i % 16);
      c.label = "Block " + std::to_string(i);
      SignalCell& s = Signal(*g, col, row);
      s = SignalCell{sources[i % 6], 0.2 * (i + 1), 0.5, i % 2 ? 25.0 : 0.0};
    }
  }
  for (int n = 1; n <= kMaxConnections; ++n) {
    Connection& k = g->connections[n];
    // Slots count from 1, and the remainders keep the ends within columns 1 to 20 and rows 1 to
    // 15: n = 20 runs from (1, 6) to (1, 11) with sign -1.
    k = Connection{1 + n % 20, 1 + n % 15, 1 + (n * 7) % 20, 1 + (n * 11) % 15, n % 2 ? 1 : -1};
    for (int j = 0; j < kMaxCorners; ++j) k.corners[j] = CornerPoint{1 + (n + j) % 20, 1 + j, 10 + j, 90 - j};
  }
  g->ConnectionCount = kMaxConnections;
  return g;
}

void BM_WriteFullDiagram(benchmark::State& state) {
  auto g = FullDiagram();
  std::string out;
  for (auto _ : state) {
    out.clear();
    WriteDiagram(*g, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(out.size()));
}
BENCHMARK(BM_WriteFullDiagram)->Unit(benchmark::kMicrosecond);

void BM_ReadFullDiagram(benchmark::State& state) {
  auto g = FullDiagram();
  std::string bytes;
  WriteDiagram(*g, bytes);
  auto target = std::make_unique<Diagram>();
  ResetDiagram(*target);
  DwkReadResult result;
  for (auto _ : state) {
    ParseDiagram(bytes, *target, result);
    benchmark::DoNotOptimize(target.get());
  }
  // Checked after the loop, so the test is not timed; it judges the last parse only.
  if (!result.clean() || target->ConnectionCount != kMaxConnections) state.SkipWithError("the file did not read back");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_ReadFullDiagram)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

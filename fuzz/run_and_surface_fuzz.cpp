// Feeds arbitrary bytes as a diagram to what follows its reading: the time run (a bounded number of
// steps, as simulate does it, the outputs scaled for the plot's axes), and the frequency model of
// its transfer path on a small surface grid with its files, the height range, the normalization
// and the hidden-line picture through the floating horizon. So the time simulation, the surface's
// point solver, the grid, the plot's scaling and the horizon meet hostile parameters.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "diagram/diagram_model.h"
#include "diagram/dwk_format.h"
#include "frequency/frequency_model.h"
#include "frequency/model_builder.h"
#include "frequency/surface_grid.h"
#include "plot/floating_horizon.h"
#include "plot/surface_projection.h"
#include "plot/tick_scaling.h"
#include "simulation/run_context.h"
#include "simulation/simulation_driver.h"
#include "simulation/simulation_state.h"

namespace {

constexpr long kMaxSteps = 2000;

class SilentEvents : public tavo::RunEvents {
 public:
  void report(const tavo::RunEvent&) override {}
  bool askExternalFileName(std::string&) override { return false; }
};

const std::filesystem::path& Folder() {
  static const std::filesystem::path folder = [] {
    char name[] = "/tmp/tavo_run_surface_fuzz_XXXXXX";
    if (!::mkdtemp(name)) std::abort();
    return std::filesystem::path(name);
  }();
  return folder;
}

void TimeRun(tavo::Diagram& g) {
  using namespace tavo;
  auto state = std::make_unique<SimulationState>();
  SilentEvents events;
  AbsentConverterPorts ports;
  RunContext ctx{g, *state, events, ports};
  state->externalFileName.clear();
  if (BeginRun(ctx) == RunStart::Ready) {
    SimulationRun& run = *state->run;
    float lo = 0, hi = 0;
    const double dt = g.IterationInterval;
    for (long step = 0; step < kMaxSteps && state->SimOK && state->SimTime <= g.EndTime; ++step) {
      state->SimTime += dt;
      SimulationStep(ctx);
      bool unstable = false;
      for (int32_t b = 1; b <= run.blockCount; ++b) {
        unstable = unstable || OutputOutOfRange(run.BlockOutput[b]);
        const float y = static_cast<float>(run.BlockOutput[b]);
        lo = std::fmin(lo, y);
        hi = std::fmax(hi, y);
      }
      if (unstable) break;
    }
    const AxisScale s = ScaleAxis(hi, lo);
    if (!(s.step > 0) || s.ticks < 1) __builtin_trap();
    ClearRunNumbers(ctx);
  }
  FinishRun(ctx);
}

void Surface(const tavo::Diagram& g, std::string_view dwkText) {
  using namespace tavo;
  auto model = std::make_unique<FrequencyModel>();
  ClearModel(*model);
  auto tables = std::make_unique<ModelBuilderTables>();
  TransferCells cells;
  cells.input = g.FreqInputCell;
  cells.output = g.FreqOutputCell;
  cells.fixInput = cells.fixOutput = true;
  if (!BuildFrequencyModel(dwkText, cells, *model, *tables, [](const std::string&) {})) return;
  SurfaceGridRequest request;
  request.n = 6;
  request.x1 = -2;
  request.x2 = 0.5L;
  request.y1 = 0;
  request.y2 = 3;
  request.threads = 1;
  SurfaceGridFiles files;
  files.binaryPath = (Folder() / kSurfaceBinaryFileName).string();
  files.textPath = (Folder() / kSurfaceTextFileName).string();
  int32_t index = 0;
  std::string error;
  HeightRange heights;
  if (!ComputeGrid(*model, request, files, index, nullptr, error) ||
      !FindHeightRange(files, request.n, heights, error) ||
      !Normalize(files, request.n, request.x1, request.x2, request.y1, request.y2, heights, error))
    std::abort();  // the folder is this target's own: writing there cannot fail
  if (heights.zMin > heights.zMax || !(heights.zMax <= kSurfaceHeightCap)) __builtin_trap();
  SurfacePointFile points;
  if (!OpenSurfacePoints(points, files, request.n, error)) std::abort();
  SurfaceView view;
  SetUpView(view, request.x1, request.x2, request.y1, request.y2, 639, 479);
  DrawSurface(
      view, request.n,
      [&](int32_t i, int32_t j) {
        const SurfaceRecord r = ReadSurfacePoint(points, i, j);
        return SurfacePoint3{r.x, r.y, r.z};
      },
      [](const SurfaceSegment&) {}, nullptr);
  if (points.failed) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tavo;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto diagram = std::make_unique<Diagram>();
  ResetDiagram(*diagram);
  DwkReadResult read;
  ParseDiagram(bytes, *diagram, read);
  // A run is bounded by its step count, not by the file's end time and step.
  if (!(diagram->IterationInterval > 0) || !std::isfinite(diagram->IterationInterval)) diagram->IterationInterval = 0.01;
  diagram->EndTime = std::clamp(std::isfinite(diagram->EndTime) ? diagram->EndTime : 1.0, 0.0,
                                diagram->IterationInterval * kMaxSteps);
  TimeRun(*diagram);
  std::string dwkText;
  WriteDiagram(*diagram, dwkText);
  Surface(*diagram, dwkText);
  return 0;
}

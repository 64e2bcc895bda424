// Feeds arbitrary bytes to the two readers of the frequency analyses: as the temporary diagram text
// to the model builder, and as "frequ.dat" to the model reader. Whatever either accepts is swept
// over a few frequencies, so the solvers meet hostile source lists and coefficients; a model that
// was built must also survive its round trip through the file's text.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "frequency/complex_solver.h"
#include "frequency/frequency_model.h"
#include "frequency/frequency_sweep.h"
#include "frequency/model_builder.h"
#include "frequency/model_file.h"

namespace {

void SweepAFew(const tavo::FrequencyModel& model) {
  using namespace tavo;
  auto storage = std::make_unique<SweepStorage>();
  auto table = std::make_unique<ResponseTable>();
  FrequencyModel m = model;
  m.StartFrequency = 0.1;
  m.EndFrequency = 10;
  if (Sweep(m, 1.0f, 4, *storage, *table, nullptr)) {
    PlotRanges ranges;
    DerivedValues(*table, 4, ranges);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tavo;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  auto built = std::make_unique<FrequencyModel>();
  ClearModel(*built);
  auto tables = std::make_unique<ModelBuilderTables>();
  TransferCells cells;
  if (BuildFrequencyModel(bytes, cells, *built, *tables, [](const std::string&) {})) {
    if (built->BlockCount < 1 || built->BlockCount > kMaxModelBlocks) __builtin_trap();
    auto reread = std::make_unique<FrequencyModel>();
    ClearModel(*reread);
    if (!ParseModelFile(FormatModelFile(*built, AnalysisMode::Locus), AnalysisMode::Locus, *reread)) __builtin_trap();
    if (reread->BlockCount != built->BlockCount) __builtin_trap();
    SweepAFew(*reread);
  }

  auto read = std::make_unique<FrequencyModel>();
  ClearModel(*read);
  if (ParseModelFile(bytes, AnalysisMode::Surface, *read)) SweepAFew(*read);
  return 0;
}

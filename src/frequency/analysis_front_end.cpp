/*
 * Takes a diagram through its hand-over steps to the frequency results: diagram text to a file and
 * back, text to a built model, model to a file and back, then either the sweep or the surface
 * grid. Both read-backs go through the OutputFile the write left open, so that object must live
 * until the read. WriteTransferDiagram returns its reason in error; the later steps send theirs to
 * the report function and return only the outcome.
 */
#include "frequency/analysis_front_end.h"

#include "diagram/dwk_file.h"
#include "text/cp1252_text.h"
#include "text/output_file.h"

namespace tavo {

bool WriteTransferDiagram(Diagram& g, const AnalysisFiles& files, TransferDiagramFile& written, std::string& error) {
  std::string bytes;
  WriteDiagram(g, bytes);
  auto out = std::make_shared<OutputFile>();
  if (out->open(files.transferDiagram, FileUse::Scratch)) {
    out->append(bytes);
    if (out->commit()) {
      written = std::move(out);
      return true;
    }
  }
  error = out->error();
  // A file kept from an earlier write must not outlive a failed one, or ReadTransferDiagram would
  // return the older diagram's text.
  written.reset();
  return false;
}

bool ReadTransferDiagram(const TransferDiagramFile& written, std::string& dwkText, const AnalysisReportFn& report) {
  std::string reason;
  // The reason is dropped: a null written and a failed read give the same note.
  if (written && ReadHandleWhole(written->handle(), kMaxDiagramFileBytes, dwkText, reason)) return true;
  report(AnalysisNote::TransferFileMissing, kTransferFileMissingCaption);
  return false;
}

HandOver HandOverModel(std::string_view dwkText, const CellRef& input, const CellRef& output, AnalysisMode mode,
                       FrequencyModel& built, FrequencyModel& evaluated, const AnalysisReportFn& report,
                       const AnalysisFiles& files) {
  TransferCells cells;
  cells.input = input;
  cells.output = output;
  cells.fixInput = cells.fixOutput = true;
  auto tables = std::make_unique<ModelBuilderTables>();
  if (!BuildFrequencyModel(dwkText, cells, built, *tables,
                           [&](const std::string& message) { report(AnalysisNote::ModelRefused, message); }))
    return HandOver::Refused;
  std::string error;
  OutputFile handOver;
  if (!WriteModelFile(handOver, files.model, built, mode, error)) {
    // The reason is UTF-8 and notes are Windows-1252, so it is converted before being joined in.
    report(AnalysisNote::ModelNotWritten, FileBaseName(files.model) + " nicht schreibbar (" + Utf8ToCp1252(error) + ")");
    return HandOver::Failed;
  }
  // Cleared only once the file is written: after Refused or a failed write, evaluated keeps its
  // former content, so callers must go by the return value.
  ClearModel(evaluated);
  if (!ReadModelBack(handOver, mode, evaluated)) {
    report(AnalysisNote::ModelNotRead, kModelFileReadMessage);
    return HandOver::Failed;
  }
  return HandOver::Ready;
}

bool SweepResponse(const FrequencyModel& model, float frequencyUnitFactor, int32_t pointCount,
                   FrequencyResponse& response, const SweepProgressFn& progress, const AnalysisReportFn& report) {
  // Set before the sweep: after a false return pointCount is already the new one while ranges
  // still belong to the previous call.
  response.pointCount = pointCount;
  if (!Sweep(model, frequencyUnitFactor, pointCount, *response.storage, *response.table, progress)) {
    report(AnalysisNote::ModelNotRead, kModelFileReadMessage);
    return false;
  }
  DerivedValues(*response.table, pointCount, response.ranges);
  return true;
}

bool ComputeSurfaceFiles(const FrequencyModel& model, const SurfaceGridRequest& request, SurfaceGridFiles& grid,
                         HeightRange& heights, const PointProgressFn& progress, const AnalysisReportFn& report,
                         const AnalysisFiles& files) {
  grid = SurfaceGridFiles{};
  grid.binaryPath = files.surfaceBinary;
  grid.textPath = files.surfaceText;
  int32_t lastPointIndex = 0;
  std::string error;
  if (!ComputeNormalizedGrid(model, request, grid, lastPointIndex, progress, heights, error)) {
    // A grid its caller stopped is no failure to report.
    if (!error.empty()) report(AnalysisNote::GridFailed, "Gitter nicht schreibbar (" + Utf8ToCp1252(error) + ")");
    return false;
  }
  return true;
}

}  // namespace tavo

// The front end of both frequency analyses, in the window and on the command line:
//
//   WriteTransferDiagram  the whole diagram into the temporary diagram file ("tmp.dwk"), as the
//                         transfer-path choice leaves it for the model builder
//   ReadTransferDiagram   that file's text back, from this run's own file
//   HandOverModel         the model builder on the diagram's text, the model written to "frequ.dat"
//                         and read back from this run's own file for the evaluation
//   SweepResponse         locus and Bode: the sweep and its derived values
//   ComputeSurfaceFiles   the surface: the grid into "3DDATEN.DPL" and "3D_dat.txt", the range
//                         of its heights, the normalized binary file
//
// Every finding goes to the caller's AnalysisReportFn, German and in Windows-1252; the window
// shows it on the screen, the command line prints it. The names of the files are AnalysisFiles'.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "frequency/frequency_model.h"
#include "frequency/frequency_sweep.h"
#include "frequency/model_builder.h"
#include "frequency/model_file.h"
#include "frequency/surface_grid.h"
#include "text/output_file.h"

namespace tavo {

struct Diagram;

// The whole diagram as the model builder reads it.
constexpr const char* kTransferDiagramFile = "tmp.dwk";

// The files the front end hands over through, in the working folder.
struct AnalysisFiles {
  std::string transferDiagram = kTransferDiagramFile;
  std::string model = kModelFileName;
  std::string surfaceBinary = kSurfaceBinaryFileName;
  std::string surfaceText = kSurfaceTextFileName;
};

// The caption of the settings panel's error label when the temporary diagram cannot be read.
constexpr const char* kTransferFileMissingCaption = "Fehler! TMK.dwk  existiert nicht!";

enum class AnalysisNote {
  TransferFileMissing,  // the temporary diagram cannot be read: kTransferFileMissingCaption
  ModelRefused,         // one finding of the model builder (an element without a frequency response,
                        // a limit, no output element); the model is not used
  ModelNotWritten,      // frequ.dat cannot be written: "frequ.dat nicht schreibbar (reason)"
  ModelNotRead,         // frequ.dat cannot be read back or evaluated: kModelFileReadMessage
  GridFailed,           // a surface file cannot be written or read: "Gitter nicht schreibbar (reason)"
};
using AnalysisReportFn = std::function<void(AnalysisNote note, const std::string& text)>;

// The temporary diagram this run wrote, kept open after it took its name: it is read back from
// there, whatever another run has put under the name since.
using TransferDiagramFile = std::shared_ptr<OutputFile>;

// False with the reason (German, UTF-8) when the file cannot be written whole.
bool WriteTransferDiagram(Diagram& g, const AnalysisFiles& files, TransferDiagramFile& written, std::string& error);

// False after TransferFileMissing (also when nothing was written).
bool ReadTransferDiagram(const TransferDiagramFile& written, std::string& dwkText, const AnalysisReportFn& report);

enum class HandOver {
  Ready,    // evaluated holds the model as read back
  Refused,  // the builder refused the diagram (reported, one note per finding); frequ.dat is not written
  Failed,   // frequ.dat could not be written or read back (reported)
};

// built must be cleared (ClearModel) and carry the ranges the panel accepted; cells are fixed to
// the given ones.
HandOver HandOverModel(std::string_view dwkText, const CellRef& input, const CellRef& output, AnalysisMode mode,
                       FrequencyModel& built, FrequencyModel& evaluated, const AnalysisReportFn& report,
                       const AnalysisFiles& files = {});

// The points k = 0..pointCount of the sweep and the ranges of the three plots.
struct FrequencyResponse {
  std::unique_ptr<SweepStorage> storage = std::make_unique<SweepStorage>();
  std::unique_ptr<ResponseTable> table = std::make_unique<ResponseTable>();
  int32_t pointCount = 0;
  PlotRanges ranges;
};

// False after ModelNotRead when the model cannot be evaluated.
bool SweepResponse(const FrequencyModel& model, float frequencyUnitFactor, int32_t pointCount,
                   FrequencyResponse& response, const SweepProgressFn& progress, const AnalysisReportFn& report);

// The surface over request's rectangle: grid holds this run's files and heights their range before
// normalizing. False after GridFailed, or without a report when request.cancelled stopped the grid.
bool ComputeSurfaceFiles(const FrequencyModel& model, const SurfaceGridRequest& request, SurfaceGridFiles& grid,
                         HeightRange& heights, const PointProgressFn& progress, const AnalysisReportFn& report,
                         const AnalysisFiles& files = {});

}  // namespace tavo

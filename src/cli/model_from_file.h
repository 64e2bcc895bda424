// The command line's way into the analysis front end that tavo-cli freq and surface share: read a
// diagram file, take its input and output cells (or the ones given), and hand the model over
// through frequ.dat as the window does, with the front end's messages on the console.
#pragma once

#include <string>

#include "diagram/diagram_model.h"
#include "frequency/analysis_front_end.h"

namespace tavo {

struct FrequencyModel;

struct TransferWords {
  bool haveIn = false, haveOut = false;
  CellRef in, out;
};

enum class ModelFromFile {
  Built,
  Unusable,  // the file cannot be read, a cell holds no block, or frequ.dat failed: the message has been shown
  Refused,   // an element cannot be represented or a limit is passed: the builder said so
};

// The front end's findings for command on stderr: the builder's as they are, the others after the
// command's name.
AnalysisReportFn ConsoleAnalysisReport(const std::string& command);

// built keeps the ranges it was given; evaluated holds the model read back when Built.
ModelFromFile HandOverModelFromFile(const std::string& command, const std::string& file, const TransferWords& cells,
                                    AnalysisMode mode, FrequencyModel& built, FrequencyModel& evaluated);

}  // namespace tavo

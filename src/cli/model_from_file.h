// The front end that tavo-cli freq and surface share: read a diagram file, take its input and output
// cells (or the ones given), and build the frequency model as the window does from "tmp.dwk".
#pragma once

#include <string>

#include "diagram/diagram_model.h"

namespace tavo {

struct FrequencyModel;

struct TransferWords {
  bool haveIn = false, haveOut = false;
  CellRef in, out;
};

enum class ModelFromFile {
  Built,
  Unusable,  // the file cannot be read or a cell holds no block: the message has been shown
  Refused,   // an element cannot be represented or a limit is passed: the builder said so
};

// model keeps the ranges it was given.
ModelFromFile BuildModelFromFile(const std::string& command, const std::string& file, const TransferWords& cells,
                                 FrequencyModel& model);

}  // namespace tavo

// `tavo-cli check --format json`: the diagram as it was read, and the reader's problems.
#pragma once

#include <string>

#include "cli/output_format.h"
#include "diagram/diagram_model.h"
#include "diagram/dwk_format.h"

namespace tavo {

// kindName gives the English name of a block kind / signal kind, as the table prints it.
Json DiagramJson(const std::string& file, const Diagram& g, const DwkReadResult& read,
                 const char* (*blockKindName)(int), const char* (*signalKindName)(int));

}  // namespace tavo

// The tables of `simulate --summary` and `freq --margins`, made from their JSON documents, so that
// one file and many files show the same columns (many files add the file column in front).
#pragma once

#include <string>
#include <vector>

#include "cli/output_format.h"

namespace tavo {

// One row per block of every document (UTF-8).
std::string StepSummaryTable(const std::vector<Json>& documents, bool fileColumn);
// One row per document.
std::string MarginsTable(const std::vector<Json>& documents, bool fileColumn);

}  // namespace tavo

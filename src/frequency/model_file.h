// "frequ.dat": the text form of the FrequencyModel, the hand-over between the model builder and
// the evaluation. Lines end in CR LF; integers in their shortest form, reals in the 23-character
// scientific field of the diagram file, each followed by its label (code page 437 bytes).
#pragma once

#include <string>
#include <string_view>

#include "frequency/frequency_model.h"

namespace tavo {

// Locus and Bode, or the surface, which also carries the two sigma lines.
enum class AnalysisMode { Locus, Surface };

constexpr const char* kModelFileName = "frequ.dat";
constexpr const char* kModelFileReadMessage = "Die Datei frequ.dat ist nicht lesbar!";

// The file's bytes for model.
std::string FormatModelFile(const FrequencyModel& model, AnalysisMode mode);

// Writes the file; false with an English reason when it cannot be written whole.
bool WriteModelFile(const std::string& path, const FrequencyModel& model, AnalysisMode mode,
                    std::string& error);

// Reads the leading number of each line in the order of the writer; labels are not compared.
// False when a line is missing or does not begin with the number it should, or when a count lies
// outside the model's tables (BlockCount 1..60, InputCount 0..5); the model is then unusable.
bool ParseModelFile(std::string_view text, AnalysisMode mode, FrequencyModel& model);

// ReadModel: the file at path into model. False when it cannot be opened or parsed.
bool ReadModel(const std::string& path, AnalysisMode mode, FrequencyModel& model);

}  // namespace tavo

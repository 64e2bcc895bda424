// "frequ.dat": the text form of the FrequencyModel, the hand-over between the model builder and
// the evaluation. Lines end in CR LF; integers in their shortest form, reals in the 23-character
// scientific field of the diagram file, each followed by its label (code page 437 bytes).
#pragma once

#include <string>
#include <string_view>

#include "frequency/frequency_model.h"
#include "text/output_file.h"

namespace tavo {

// Locus and Bode, or the surface, which also carries the two sigma lines.
enum class AnalysisMode { Locus, Surface };

constexpr const char* kModelFileName = "frequ.dat";
constexpr const char* kModelFileReadMessage = "Die Datei frequ.dat ist nicht lesbar!";

// The file's bytes for model.
std::string FormatModelFile(const FrequencyModel& model, AnalysisMode mode);

// Writes the file whole or not at all; false with the reason (German, UTF-8).
bool WriteModelFile(const std::string& path, const FrequencyModel& model, AnalysisMode mode,
                    std::string& error);
// The same through out, which stays open after the rename so that ReadModelBack reads what this run
// wrote, whatever another run has put under the name since.
bool WriteModelFile(OutputFile& out, const std::string& path, const FrequencyModel& model, AnalysisMode mode,
                    std::string& error);

// Reads the leading number of each line in the order of the writer; labels are not compared.
// False when a line is missing or does not begin with the number it should, or when a count lies
// outside the model's tables (BlockCount 1..60, InputCount 0..5); the model is then unusable.
bool ParseModelFile(std::string_view text, AnalysisMode mode, FrequencyModel& model);

// More than the longest file the writer can make (every block's lines, each under 128 bytes with its
// label); a larger one is no model file.
constexpr size_t kMaxModelFileBytes = (2 + kMaxModelBlocks * (3 + kMaxBlockInputs + kMaxCoefficients) + 4) * 128;

// ReadModel: the file at path into model. False when it cannot be opened, is no regular file, is
// larger than the format allows or cannot be parsed.
bool ReadModel(const std::string& path, AnalysisMode mode, FrequencyModel& model);
// The file this run wrote through out, read back from its handle.
bool ReadModelBack(OutputFile& out, AnalysisMode mode, FrequencyModel& model);

}  // namespace tavo

/*
 * Turns a FrequencyModel into numbered, labelled text lines and reads such text back into a model.
 * Writer and parser share one fixed line order and no field names, so a change to the order in
 * FormatModelFile needs the same change in ParseModelFile. Both file writers go through
 * FormatModelFile and both readers through ParseModelFile, which draws its numbers from a
 * LineReader. The analysis mode must match on both sides, since it decides whether the two sigma
 * lines belong to the text.
 */
#include "frequency/model_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "diagram/dwk_file.h"

namespace tavo {

namespace {

constexpr const char* kCrLf = "\r\n";
// Code page 437: \x94 is o-umlaut, \x84 a-umlaut.
constexpr const char* kCountLabel = "    Anzahl der Bl\x94" "cke incl. Eingang und Summationsstellen";
constexpr const char* kOutputLabel = "    Nummer des Ausgangsblocks";
constexpr const char* kInputCountLabel = "                          Anzahl der belegten Eing\x84nge";
constexpr const char* kSourceLabel = "                          Nr. des Quellblocks";
constexpr const char* kCoefficientCountLabel = "    Anzahl der Koeffizienten";
constexpr const char* kCoefficientLabel = "    Koeffizient Nr. ";
constexpr const char* kStartLabel = "    Anfangskreisfrequenz";
constexpr const char* kEndLabel = "    Endkreisfrequenz";

void IntLine(std::string& out, int64_t v, std::string_view label) {
  out += std::to_string(v);
  out += label;
  out += kCrLf;
}

void RealLine(std::string& out, double v, std::string_view label) {
  AppendFileReal(out, v);
  out += label;
  out += kCrLf;
}

// Hands out one number per line and moves on even when the line does not parse, so a failed read
// cannot be retried. It only views the text, which must outlive it.
class LineReader {
 public:
  explicit LineReader(std::string_view t) : t_(t) {}

  bool integer(int32_t& out) {
    std::string_view line;
    if (!next(line)) return false;
    size_t i = SkipBlanks(line);
    const char* b = line.data() + i;
    const char* e = line.data() + line.size();
    // std::from_chars accepts a minus sign but no plus sign, so a plus is stepped over first.
    if (b < e && *b == '+') ++b;
    auto [p, ec] = std::from_chars(b, e, out);
    // Stopping at a blank lets the label follow: "12    Anzahl" gives 12, while "1.5" is refused
    // because parsing stops at the point.
    return ec == std::errc() && Ends(p, e);
  }

  bool real(double& out) {
    std::string_view line;
    if (!next(line)) return false;
    size_t i = SkipBlanks(line);
    const char* b = line.data() + i;
    const char* e = line.data() + line.size();
    if (b < e && *b == '+') ++b;
    // std::from_chars would also take "inf" and "nan"; this turns them away by their first letter,
    // and the isfinite test below catches "-inf".
    if (b >= e || !(*b == '-' || *b == '.' || (*b >= '0' && *b <= '9'))) return false;
    auto [p, ec] = std::from_chars(b, e, out, std::chars_format::general);
    return ec == std::errc() && Ends(p, e) && std::isfinite(out);
  }

 private:
  static size_t SkipBlanks(std::string_view line) {
    size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    return i;
  }
  // The number must end the line or be followed by a blank (its label).
  static bool Ends(const char* p, const char* e) { return p == e || *p == ' ' || *p == '\t'; }

  // CR LF, a lone CR and a lone LF each end one line. An empty line counts as a line and then
  // fails as a number.
  bool next(std::string_view& line) {
    if (pos_ >= t_.size()) return false;
    size_t end = pos_;
    while (end < t_.size() && t_[end] != '\r' && t_[end] != '\n') ++end;
    line = t_.substr(pos_, end - pos_);
    pos_ = end;
    if (pos_ < t_.size() && t_[pos_] == '\r') ++pos_;
    if (pos_ < t_.size() && t_[pos_] == '\n') ++pos_;
    return true;
  }

  std::string_view t_;
  size_t pos_ = 0;
};

}  // namespace

std::string FormatModelFile(const FrequencyModel& model, AnalysisMode mode) {
  std::string out;
  IntLine(out, model.BlockCount, kCountLabel);
  IntLine(out, model.OutputBlock, kOutputLabel);
  // Keeps the loop inside Blocks. The count line above carries the unclamped value, so text from a
  // model with a count outside the table is refused by ParseModelFile.
  const int32_t count = std::clamp(model.BlockCount, 0, kMaxModelBlocks);
  for (int32_t n = 1; n <= count; ++n) {
    const ModelBlock& b = model.Blocks[n];
    out += std::to_string(b.Code) + "    Block Nr. " + std::to_string(n) + BlockFileName(b.Code) + kCrLf;
    IntLine(out, b.InputCount, kInputCountLabel);
    // All source slots are written, whatever InputCount says, so every block takes the same number
    // of lines.
    for (int k = 1; k <= kMaxBlockInputs; ++k) IntLine(out, b.Sources[k], kSourceLabel);
    // Slot 0 holds the number of coefficients, stored and written as a real like the coefficients
    // themselves.
    RealLine(out, b.Coefficients[0], kCoefficientCountLabel);
    for (int k = 1; k <= kMaxCoefficients; ++k)
      RealLine(out, b.Coefficients[k], std::string(kCoefficientLabel) + std::to_string(k));
  }
  RealLine(out, model.StartFrequency, kStartLabel);
  RealLine(out, model.EndFrequency, kEndLabel);
  if (mode == AnalysisMode::Surface) {
    RealLine(out, model.SigmaLeft, "");
    RealLine(out, model.SigmaRight, "");
  }
  return out;
}

bool WriteModelFile(const std::string& path, const FrequencyModel& model, AnalysisMode mode,
                    std::string& error) {
  return WriteWholeFile(path, FormatModelFile(model, mode), error, FileUse::Scratch);
}

bool WriteModelFile(OutputFile& out, const std::string& path, const FrequencyModel& model, AnalysisMode mode,
                    std::string& error) {
  if (out.open(path, FileUse::Scratch)) {
    out.append(FormatModelFile(model, mode));
    if (out.commit()) return true;
  }
  // Reached when either the open or the commit failed; out holds the reason for both.
  error = out.error();
  return false;
}

// Fields are stored as they are read, so a false return can leave the model partly overwritten.
bool ParseModelFile(std::string_view text, AnalysisMode mode, FrequencyModel& model) {
  LineReader r(text);
  if (!r.integer(model.BlockCount) || !r.integer(model.OutputBlock)) return false;
  // Must come before the loop, which uses the count to index Blocks.
  if (model.BlockCount < 1 || model.BlockCount > kMaxModelBlocks) return false;
  for (int32_t n = 1; n <= model.BlockCount; ++n) {
    ModelBlock& b = model.Blocks[n];
    if (!r.integer(b.Code) || !r.integer(b.InputCount)) return false;
    if (b.InputCount < 0 || b.InputCount > kMaxBlockInputs) return false;
    for (int k = 1; k <= kMaxBlockInputs; ++k)
      if (!r.integer(b.Sources[k])) return false;
    for (int k = 0; k <= kMaxCoefficients; ++k)
      if (!r.real(b.Coefficients[k])) return false;
  }
  if (!r.real(model.StartFrequency) || !r.real(model.EndFrequency)) return false;
  // Text written for Locus fails here when read as Surface; the reverse succeeds, because lines
  // after the last expected one are not looked at.
  if (mode == AnalysisMode::Surface && (!r.real(model.SigmaLeft) || !r.real(model.SigmaRight))) return false;
  return true;
}

bool ReadModel(const std::string& path, AnalysisMode mode, FrequencyModel& model) {
  std::string text, reason;
  return ReadRegularFile(path, kMaxModelFileBytes, text, reason) && ParseModelFile(text, mode, model);
}

bool ReadModelBack(OutputFile& out, AnalysisMode mode, FrequencyModel& model) {
  std::string text, reason;
  return ReadHandleWhole(out.handle(), kMaxModelFileBytes, text, reason) && ParseModelFile(text, mode, model);
}

}  // namespace tavo

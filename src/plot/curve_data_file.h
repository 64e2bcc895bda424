// "Dyndat.tmp": the curve points of a run recorded for a script, one text line per drawn point:
// the output number right-aligned in 5 characters, a blank, the time, a blank, the value; both
// reals in the 23-character scientific form " d.ddddddddddddddE+dddd". Nothing reads it back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace tavo {

constexpr const char* kCurveDataFileName = "Dyndat.tmp";

// The longest line: 5 + 1 + 23 + 1 + 23 and the line end, with room for a wide output number.
constexpr size_t kCurveDataLineMax = 80;

// An 80-bit real in 23 characters: a blank or "-", one digit, ".", 14 digits, "E", the exponent's
// sign and four digits. Values without digits are right-aligned words ("Nan", "+Inf", "-Inf").
// Writes into out (at least 24 bytes) and returns the length, 23.
size_t FormatCurveReal(char* out, long double value);
// One line with its CR LF, into out (kCurveDataLineMax bytes); returns the length.
size_t FormatCurveDataLine(char* out, int32_t output, long double t, long double y);

struct CurveDataFile {
  std::FILE* file = nullptr;
  bool failed = false;  // a write did not reach the file
};

// Rewrites the file from empty; false when it cannot be created.
bool OpenCurveDataFile(CurveDataFile& f, const std::string& path);
// Appends one line; does nothing while the file is not open. Allocates nothing.
void WriteCurveDataLine(CurveDataFile& f, int32_t output, long double t, long double y);
// Closes the file; false when any write or the close failed.
bool CloseCurveDataFile(CurveDataFile& f);

}  // namespace tavo

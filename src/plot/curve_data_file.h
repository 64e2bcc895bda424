// "Dyndat.tmp": the curve points of a run recorded for a script, one text line per drawn point:
// the output number right-aligned in 5 characters, a blank, the time, a blank, the value; both
// reals in the 23-character scientific form " d.ddddddddddddddE+dddd". Nothing reads it back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "text/output_file.h"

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
  OutputFile file;  // takes the name when it is closed whole
};

// Begins the file under a name of its own; false (and f.file.error()) when it cannot be made.
bool OpenCurveDataFile(CurveDataFile& f, const std::string& path);
// Appends one line; does nothing while the file is not open. Allocates nothing.
void WriteCurveDataLine(CurveDataFile& f, int32_t output, long double t, long double y);
// Closes the file and gives it its name; false (and f.file.error()) when any write failed, and the
// file is then gone. True when it was never opened.
bool CloseCurveDataFile(CurveDataFile& f);
// Removes a file begun and not closed.
void DiscardCurveDataFile(CurveDataFile& f);

}  // namespace tavo

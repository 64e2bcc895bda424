/*
 * Turns curve points into fixed-width text lines and hands them to an OutputFile, which holds the
 * state. Each line is built in a local buffer from the output number and two reals of exactly 23
 * characters, then appended by its length. Opening comes first; writing and closing both ask
 * whether the file is being written and otherwise leave it alone.
 */
#include "plot/curve_data_file.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace tavo {

namespace {

// word may have at most 23 characters, because 23 - n is unsigned and would wrap.
size_t RightAligned(char* out, const char* word) {
  const size_t n = std::strlen(word);
  std::memset(out, ' ', 23 - n);
  std::memcpy(out + 23 - n, word, n);
  out[23] = '\0';
  return 23;
}

}  // namespace

size_t FormatCurveReal(char* out, long double value) {
  if (std::isnan(value)) return RightAligned(out, "Nan");
  if (std::isinf(value)) return RightAligned(out, value < 0 ? "-Inf" : "+Inf");
  // %.14Le gives d.dddddddddddddde+XX (at least two exponent digits, at most four for 80 bits).
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.14Le", std::fabs(value));
  const char* e = std::strchr(buf, 'e');
  const int exponent = std::atoi(e + 1);
  const int magnitude = exponent < 0 ? -exponent : exponent;
  // Negative zero gets a blank like positive zero, hence the second test. For -1234.5 buf holds
  // 1.23450000000000e+03 and the result is -1.23450000000000E+0003.
  out[0] = std::signbit(value) && value != 0 ? '-' : ' ';
  std::memcpy(out + 1, buf, 16);  // d.dddddddddddddd
  out[17] = 'E';
  out[18] = exponent < 0 ? '-' : '+';
  out[19] = static_cast<char>('0' + magnitude / 1000 % 10);
  out[20] = static_cast<char>('0' + magnitude / 100 % 10);
  out[21] = static_cast<char>('0' + magnitude / 10 % 10);
  out[22] = static_cast<char>('0' + magnitude % 10);
  out[23] = '\0';
  return 23;
}

size_t FormatCurveDataLine(char* out, int32_t output, long double t, long double y) {
  int n = std::snprintf(out, kCurveDataLineMax, "%5d ", static_cast<int>(output));
  size_t len = static_cast<size_t>(n);
  len += FormatCurveReal(out + len, t);
  out[len++] = ' ';
  len += FormatCurveReal(out + len, y);
  // The CR overwrites the terminator left by the second real, so the line has no null at its end
  // and only len delimits it.
  out[len++] = '\r';
  out[len++] = '\n';
  return len;
}

bool OpenCurveDataFile(CurveDataFile& f, const std::string& path) { return f.file.open(path, FileUse::Scratch); }

void WriteCurveDataLine(CurveDataFile& f, int32_t output, long double t, long double y) {
  if (!f.file.writing()) return;
  char line[kCurveDataLineMax];
  f.file.append(line, FormatCurveDataLine(line, output, t, y));
}

bool CloseCurveDataFile(CurveDataFile& f) { return !f.file.writing() || f.file.commit(); }

void DiscardCurveDataFile(CurveDataFile& f) { f.file.discard(); }

}  // namespace tavo

#include "frequency/surface_grid.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <thread>

#include "frequency/worker_pool.h"
#include "text/number_text.h"

namespace tavo {

namespace {

static_assert(std::numeric_limits<long double>::digits == 64, "the records hold x87 80-bit reals");
static_assert(std::endian::native == std::endian::little, "the records' bytes are copied as they lie in memory");

// Points a helper thread must have to be worth starting: some milliseconds of solving, far more
// than the start of a thread costs.
constexpr int64_t kPointsPerThread = 1 << 15;

// About a quarter of a million points per round of the threads: the buffers stay small for the
// largest grids while every round has enough rows to share.
constexpr int64_t kPointsPerRound = 1 << 18;

void PutReal(unsigned char* at, long double v) { std::memcpy(at, &v, 10); }
// Loaded straight from the bytes (one FLD m80): a copy into an aligned variable first would be two
// stores that the load cannot take its value from, a stall on every value.
// A packed member may lie at any byte for both compilers (an alignment attribute on the typedef
// alone is not taken as such by every sanitizer).
struct [[gnu::packed, gnu::may_alias]] UnalignedReal {
  long double value;
};
long double GetReal(const unsigned char* at) { return reinterpret_cast<const UnalignedReal*>(at)->value; }
void PutInt(unsigned char* at, int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  for (int b = 0; b < 4; ++b) at[b] = static_cast<unsigned char>(u >> (8 * b));
}
int32_t GetInt(const unsigned char* at) {
  uint32_t u = 0;
  for (int b = 0; b < 4; ++b) u |= static_cast<uint32_t>(at[b]) << (8 * b);
  return static_cast<int32_t>(u);
}

// One row of the grid as it goes to the files, with the progress captions of its points.
struct RowOutput {
  std::vector<unsigned char> records;
  std::string text;
  std::vector<std::pair<std::string, std::string>> progress;
  HeightRange heights;  // of the row's records, as FindHeightRange takes them along the row
  // The text holds an earlier row of the same grid in the usual widths: every byte but the fields a
  // row fills in is the pattern's already, as in the records once they are made.
  bool textHoldsPattern = false;
};

// (v - lo) / (hi - lo), the normalization of one coordinate; an empty range maps to 0.
long double UnitOf(long double v, long double lo, long double hi) {
  const long double width = hi - lo;
  return width != 0 ? (v - lo) / width : 0.0L;
}

struct GridAxes {
  std::vector<long double> sigma, freq;  // [0..n-1], by repeated addition
  std::vector<long double> scaledSigma;  // sigma * unitFactor, the solver's sigma in every row
  // x and y as the records hold them: sigma and freq, or normalized by the ranges.
  std::vector<long double> recordSigma, recordFreq;
};

GridAxes GridCoordinates(const SurfaceGridRequest& r) {
  GridAxes a;
  const int32_t n = r.n;
  const long double dSigma = (r.x2 - r.x1) / (n - 1);
  const long double dFreq = (r.y2 - r.y1) / (n - 1);
  a.sigma.resize(static_cast<size_t>(n));
  a.freq.resize(static_cast<size_t>(n));
  a.scaledSigma.resize(static_cast<size_t>(n));
  long double f = r.y1 - dFreq;
  for (int32_t i = 0; i < n; ++i) a.freq[static_cast<size_t>(i)] = f = f + dFreq;
  long double s = r.x1 - dSigma;
  for (int32_t j = 0; j < n; ++j) a.sigma[static_cast<size_t>(j)] = s = s + dSigma;
  for (int32_t j = 0; j < n; ++j) a.scaledSigma[static_cast<size_t>(j)] = a.sigma[static_cast<size_t>(j)] * r.unitFactor;
  a.recordSigma = a.sigma;
  a.recordFreq = a.freq;
  return a;
}

// The records' x and y normalized as Normalize makes them: each depends on its sigma or frequency
// alone, so they are made once per axis.
void NormalizeRecordAxes(GridAxes& a, const SurfaceGridRequest& r) {
  for (long double& x : a.recordSigma) x = UnitOf(x, r.x1, r.x2);
  for (long double& y : a.recordFreq) y = UnitOf(y, r.y1, r.y2);
}

// Room for the text of one real, whichever path writes it.
constexpr size_t kSurfaceRealRoom = 48;
char* WriteSurfaceReal(char* out, const long double& value);
void AppendSurfaceReal(std::string& out, long double value);
void AppendIndex(std::string& out, int32_t v);

// The usual line: sigma, frequency and height in 12 characters each, the indices in 4, two blanks
// between the fields and CR LF at the end.
constexpr size_t kUsualLineWidth = 54;
constexpr size_t kFrequencyColumn = 14, kHeightColumn = 28, kFrequencyIndexColumn = 42;

// The text of a line is sigma, frequency and height, each 12 characters, and the two indices;
// sigma and j repeat in every row and frequency and i along it, so their texts are made once. A row
// starts as a copy of its pattern, the parts that are the same in every row already in place.
struct AxisTexts {
  std::vector<unsigned char> recordPattern;  // n records with sigma, the zero bytes and j
  std::string linePattern;                   // n usual lines with sigma and j, when usualWidths
  bool usualWidths = false;                  // every sigma text 12 characters, every j text 4
};

AxisTexts MakeAxisTexts(const GridAxes& axes, int32_t n) {
  AxisTexts t;
  std::vector<std::string> sigmaTexts(static_cast<size_t>(n)), jTexts(static_cast<size_t>(n));
  t.recordPattern.assign(static_cast<size_t>(n) * kSurfaceRecordSize, 0);
  t.usualWidths = true;
  for (int32_t j = 1; j <= n; ++j) {
    const size_t at = static_cast<size_t>(j - 1);
    AppendSurfaceReal(sigmaTexts[at], axes.sigma[at]);
    AppendIndex(jTexts[at], j);
    unsigned char* record = t.recordPattern.data() + at * kSurfaceRecordSize;
    std::memcpy(record, &axes.recordSigma[at], 10);
    std::memcpy(record + 36, &j, 4);
    t.usualWidths = t.usualWidths && sigmaTexts[at].size() == 12 && jTexts[at].size() == 4;
  }
  if (t.usualWidths) {
    t.linePattern.reserve(static_cast<size_t>(n) * kUsualLineWidth);
    for (int32_t j = 1; j <= n; ++j) {
      const size_t at = static_cast<size_t>(j - 1);
      t.linePattern += sigmaTexts[at];
      t.linePattern.append(kUsualLineWidth - 12 - 4 - 2, ' ');
      t.linePattern += jTexts[at];
      t.linePattern += "\r\n";
    }
  }
  return t;
}

// The 10 bytes of an 80-bit real, read as integers: compared without the x87 unit.
struct RealBytes {
  uint64_t low = 0;
  uint16_t high = 0;
  explicit RealBytes(const unsigned char* at) {
    std::memcpy(&low, at, 8);
    std::memcpy(&high, at + 8, 2);
  }
  explicit RealBytes(const long double& v) : RealBytes(reinterpret_cast<const unsigned char*>(&v)) {}
  bool operator==(const RealBytes&) const = default;
};

// The smallest and largest height of a row's records, as FindHeightRange takes them along it.
// Heights neither negative nor NaN, each in its one encoding, are in the order of their bytes read as
// one integer, sign and exponent first: the search runs in integer registers, where 80-bit reals
// carried from one element to the next would go through memory. Other rows are searched as reals.
HeightRange RowHeightRange(const unsigned char* records, int32_t n) {
  using Key = unsigned __int128;
  bool ordered = true;
  Key low = ~Key{0}, high = 0;
  const unsigned char* lowAt = records + 20;
  const unsigned char* highAt = records + 20;
  for (int32_t j = 0; j < n; ++j) {
    const unsigned char* z = records + static_cast<size_t>(j) * kSurfaceRecordSize + 20;
    const RealBytes bytes(z);
    const uint64_t significand = bytes.low;
    const uint16_t top = bytes.high;
    // Sign clear, finite, and the integer bit set exactly for the normal numbers.
    ordered = ordered && top < 0x7fff && (top == 0) == !(significand >> 63);
    const Key key = Key{top} << 64 | significand;
    if (key < low) {
      low = key;
      lowAt = z;
    }
    if (key > high) {
      high = key;
      highAt = z;
    }
  }
  HeightRange range;
  if (ordered) {
    range.zMin = GetReal(lowAt);
    range.zMax = GetReal(highAt);
    return range;
  }
  range.zMin = range.zMax = GetReal(records + 20);
  for (int32_t j = 0; j < n; ++j) {
    const long double z = GetReal(records + static_cast<size_t>(j) * kSurfaceRecordSize + 20);
    range.zMin = std::min(range.zMin, z);
    range.zMax = std::max(range.zMax, z);
  }
  return range;
}

void ComputeRow(const FrequencyModel& model, const SurfaceGridRequest& r, const GridAxes& axes,
                const AxisTexts& texts, int32_t i, int64_t firstIndex, bool withProgress, PointSolverStorage& storage,
                RowOutput& out) {
  const int32_t n = r.n;
  out.progress.clear();
  // The records start as the pattern; frequency, height and i are copied in below from where their
  // 80-bit values lie, so no value goes through the x87 unit on its way to the file.
  if (out.records.empty()) out.records.assign(texts.recordPattern.begin(), texts.recordPattern.end());
  const long double& f = axes.freq[static_cast<size_t>(i - 1)];
  const long double& recordF = axes.recordFreq[static_cast<size_t>(i - 1)];
  const long double omega = f * r.unitFactor;
  char frequencyText[kSurfaceRealRoom];
  const size_t frequencySize = static_cast<size_t>(WriteSurfaceReal(frequencyText, f) - frequencyText);
  std::string iText;
  AppendIndex(iText, i);
  // Every real's text is 12 characters; the indices take more than 4 from 10000 on.
  const bool usual = texts.usualWidths && frequencySize == 12 && iText.size() == 4;
  if (usual && !out.textHoldsPattern) out.text.assign(texts.linePattern);
  out.textHoldsPattern = usual;
  char height[kSurfaceRealRoom];
  RealBytes lastHeight(r.poleLimit);
  bool haveHeight = false;
  // The solver takes the points of the row in batches and prepares the model once for each.
  constexpr int32_t kBatch = 64;
  long double omegas[kBatch], heights[kBatch];
  const long double* cut[kBatch];
  ComplexValue values[kBatch];
  // Byte copies: an 80-bit store each would take longer than the whole row's omegas need.
  for (int32_t k = 0; k < std::min(kBatch, n); ++k) std::memcpy(&omegas[k], &omega, sizeof omega);
  for (int32_t begin = 1; begin <= n; begin += kBatch) {
    const int32_t count = std::min(kBatch, n + 1 - begin);
    SurfaceMagnitudes(model, storage, axes.scaledSigma.data() + (begin - 1), omegas, heights, values, count);
    // The cut at the pole limit: where each height's bytes are taken from, the height or the
    // limit, chosen without a branch that the heights would decide.
    for (int32_t k = 0; k < count; ++k) cut[k] = heights[k] > r.poleLimit ? &r.poleLimit : &heights[k];
    for (int32_t k = 0; k < count; ++k) {
      const int32_t j = begin + k;
      const long double* h = cut[k];
      unsigned char* record = out.records.data() + static_cast<size_t>(j - 1) * kSurfaceRecordSize;
      std::memcpy(record + 10, &recordF, 10);
      std::memcpy(record + 20, h, 10);
      std::memcpy(record + 32, &i, 4);
      // Heights repeat where the surface is cut off at the pole limit.
      if (const RealBytes bytes(*h); !haveHeight || !(bytes == lastHeight)) {
        WriteSurfaceReal(height, *h);
        lastHeight = bytes;
        haveHeight = true;
      }
      if (usual) {
        char* at = out.text.data() + static_cast<size_t>(j - 1) * kUsualLineWidth;
        std::memcpy(at + kFrequencyColumn, frequencyText, 12);
        std::memcpy(at + kHeightColumn, height, 12);
        std::memcpy(at + kFrequencyIndexColumn, iText.data(), 4);
      }
      const int64_t index = firstIndex + static_cast<int64_t>(i - 1) * n + (j - 1);
      if (withProgress && index % 40 == 0)
        out.progress.emplace_back(PointPositionCaption(axes.scaledSigma[static_cast<size_t>(j - 1)], omega),
                                  PointValueCaption(values[k]));
    }
  }
  // Lines of other widths come from grids of 10000 points a side and more only: made from the
  // records' heights the plain way.
  if (!usual) {
    out.text.clear();
    for (int32_t j = 1; j <= n; ++j) {
      const long double h = GetReal(out.records.data() + static_cast<size_t>(j - 1) * kSurfaceRecordSize + 20);
      AppendSurfaceTextLine(out.text, {axes.sigma[static_cast<size_t>(j - 1)], f, h, i, j});
    }
  }
  out.heights = RowHeightRange(out.records.data(), n);
}

// This run's binary file, written and not yet committed, or an empty reason why not.
OutputFile* GridBinary(SurfaceGridFiles& files, std::string& error) {
  if (files.binary && files.binary->handle() >= 0) return files.binary.get();
  error = files.binaryPath + " wurde nicht geschrieben";
  return nullptr;
}

}  // namespace

void EncodeSurfaceRecord(const SurfaceRecord& r, unsigned char out[kSurfaceRecordSize]) {
  std::memset(out, 0, kSurfaceRecordSize);
  PutReal(out, r.x);
  PutReal(out + 10, r.y);
  PutReal(out + 20, r.z);
  PutInt(out + 32, r.i);
  PutInt(out + 36, r.j);
}

SurfaceRecord DecodeSurfaceRecord(const unsigned char in[kSurfaceRecordSize]) {
  return {GetReal(in), GetReal(in + 10), GetReal(in + 20), GetInt(in + 32), GetInt(in + 36)};
}

namespace {


// value * 10^(3 - e) with one rounding, or false when the power is not exact.
bool ScaledDigits(long double a, int e, long double& x) {
  const int k = 3 - e;
  if (k >= 0 && k < kExactPowersOfTen) {
    x = a * kExactPowerOfTen[static_cast<size_t>(k)];
    return true;
  }
  if (k < 0 && -k < kExactPowersOfTen) {
    x = a / kExactPowerOfTen[static_cast<size_t>(-k)];
    return true;
  }
  return false;
}

// ilogb without the library call for normal 80-bit reals: the biased exponent field.
int BinaryExponent(long double a) {
  unsigned char bytes[10];
  std::memcpy(bytes, &a, sizeof bytes);
  uint64_t mantissa = 0;
  std::memcpy(&mantissa, bytes, 8);
  const int biased = (bytes[8] | (bytes[9] << 8)) & 0x7fff;
  if (biased == 0 || !(mantissa >> 63)) return std::ilogb(a);
  return biased - 16383;
}

// 10^0 .. 10^22, each exact in a double (5^22 < 2^53).
constexpr int kExactDoublePowers = 23;
constexpr std::array<double, kExactDoublePowers> kDoublePowers = PowersOfTen<double, kExactDoublePowers>();

// x in [1000, 10000) rounded to its four digits, 9999.5 and up carried into e; false within a hair
// of a tie or of 1000, which the C library's exact path decides. y = x + 0.5 and its nearest integer
// come from adding and taking away 2^52, which leaves the integer in the low bits: away from a
// tie y is not within a millionth of that integer, and floor(y) is the rounded x, without the
// slow conversions between doubles and integers.
bool RoundedFourDigits(double x, int& e, int& digits) {
  if (x < 1000.000001) return false;
  constexpr double kShift = 0x1p52;
  const double y = x + 0.5;
  const double shifted = y + kShift;
  const double fraction = y - (shifted - kShift);  // y less its nearest integer, in [-0.5, 0.5]
  if (std::fabs(fraction) < 1e-6) return false;
  const int nearest = static_cast<int>(std::bit_cast<uint64_t>(shifted) & ((uint64_t{1} << 52) - 1));
  digits = nearest - (fraction < 0 ? 1 : 0);
  if (digits >= 10000) {
    digits = 1000;
    ++e;
  }
  return true;
}

// The four digits and the decimal exponent of d > 0, a within 2^-52 relative of the value to be
// written, whose binary exponent is `binary`, in double arithmetic: its scaling by an exact power
// adds 2^-53 relative, so x lies within 1e4 * 2^-51 < 5e-12 of the exactly scaled value, far inside
// the margins of one millionth kept from a tie and from 1000. False beyond the powers it has or
// near a tie.
bool FourDigitsOfDouble(double d, int binary, int& e, int& digits) {
  e = DecimalExponentGuess(binary);
  double x = 0;
  for (int tries = 0;; ++tries) {
    const int k = 3 - e;
    if (tries == 3 || k >= kExactDoublePowers || -k >= kExactDoublePowers) return false;
    x = k >= 0 ? d * kDoublePowers[static_cast<size_t>(k)] : d / kDoublePowers[static_cast<size_t>(-k)];
    if (x < 1000) --e;
    else if (x >= 10000) ++e;
    else break;
  }
  return RoundedFourDigits(x, e, digits);
}

// The binary exponents whose decimal exponent a table decides: for each, the exponent e of the
// numbers below the next power of ten and that power (rounded; a value on the wrong side of it
// falls outside [1000, 10000) and is done the long way).
constexpr int kLowestTableBinary = -60, kHighestTableBinary = 80;
struct Decade {
  double nextPower = 0;
  int e = 0;
};
constexpr std::array<Decade, kHighestTableBinary - kLowestTableBinary + 1> kDecades = [] {
  std::array<Decade, kHighestTableBinary - kLowestTableBinary + 1> t{};
  for (int b = kLowestTableBinary; b <= kHighestTableBinary; ++b) {
    Decade& d = t[static_cast<size_t>(b - kLowestTableBinary)];
    d.e = DecimalExponentGuess(b);
    double p = 1;
    for (int k = 0; k < d.e + 1; ++k) p *= 10;
    for (int k = 0; k > d.e + 1; --k) p /= 10;
    d.nextPower = p;
  }
  return t;
}();
// 10^-22 .. 10^22: the exact powers, below 10^0 their reciprocals rounded (within 2^-53).
constexpr std::array<double, 2 * kExactDoublePowers - 1> kDoubleScales = [] {
  std::array<double, 2 * kExactDoublePowers - 1> t{};
  for (int k = 0; k < kExactDoublePowers; ++k) {
    t[static_cast<size_t>(kExactDoublePowers - 1 + k)] = kDoublePowers[static_cast<size_t>(k)];
    t[static_cast<size_t>(kExactDoublePowers - 1 - k)] = 1 / kDoublePowers[static_cast<size_t>(k)];
  }
  return t;
}();

// FourDigitsOfDouble without its loop and its division: the exponent from the table, then one
// product. With the scale's own rounding x lies within 1e4 * 2^-50 < 1e-11 of the exactly scaled
// value, still far inside the margins.
bool FourDigitsByTable(double d, int binary, int& e, int& digits) {
  if (binary < kLowestTableBinary || binary > kHighestTableBinary) return FourDigitsOfDouble(d, binary, e, digits);
  const Decade& decade = kDecades[static_cast<size_t>(binary - kLowestTableBinary)];
  e = decade.e + (d >= decade.nextPower ? 1 : 0);
  const double x = d * kDoubleScales[static_cast<size_t>(kExactDoublePowers - 1 + 3 - e)];
  if (!(x >= 1000 && x < 10000)) return FourDigitsOfDouble(d, binary, e, digits);
  return RoundedFourDigits(x, e, digits);
}

char* WritePrinted(char* out, long double value) {
  char digits[48];
  std::snprintf(digits, sizeof digits, "%.3Le", std::fabs(value));  // "d.ddde+XX"
  const char* e = std::strchr(digits, 'e');
  const int exponent = e ? std::atoi(e + 1) : 0;
  const int n = std::snprintf(out, kSurfaceRealRoom, "%c%.5sE%c%04d", std::signbit(value) ? '-' : ' ', digits,
                              exponent < 0 ? '-' : '+', exponent < 0 ? -exponent : exponent);
  return out + n;
}

uint64_t DigitPair(int v) {
  uint16_t pair = 0;
  std::memcpy(&pair, kDigitPairs + 2 * v, 2);
  return pair;
}

// The 12 characters "sd.dddEsdddd" of four digits (1000..9999, or 0) and an exponent below 10000,
// put together in two registers and stored at once.
char* PutFourDigits(char* out, bool negative, int digits, int e) {
  const int magnitude = e < 0 ? -e : e;
  const uint64_t first = DigitPair(digits / 100), last = DigitPair(digits % 100);
  const uint64_t head = static_cast<uint64_t>(negative ? '-' : ' ') | (first & 0xff) << 8 | uint64_t{'.'} << 16 |
                        (first >> 8) << 24 | last << 32 | uint64_t{'E'} << 48 |
                        static_cast<uint64_t>(e < 0 ? '-' : '+') << 56;
  const uint32_t tail = static_cast<uint32_t>(DigitPair(magnitude / 100 % 100) | DigitPair(magnitude % 100) << 16);
  std::memcpy(out, &head, 8);
  std::memcpy(out + 8, &tail, 4);
  return out + 12;
}

// The 12 characters of a real the usual way: from the 80-bit value's own bytes, its significand
// cut to the 53 bits of a double (within 2^-52 relative), so neither the x87 unit nor a conversion
// is involved. Zero, values beyond the double powers, near a tie, and the rest go the 80-bit way.
bool WriteSurfaceRealFromBytes(char* out, const long double& value) {
  uint64_t significand = 0;
  uint16_t top = 0;
  std::memcpy(&significand, &value, 8);
  std::memcpy(&top, reinterpret_cast<const unsigned char*>(&value) + 8, 2);
  const bool negative = (top >> 15) != 0;
  const int binary = (top & 0x7fff) - 16383;
  if (significand >> 63 && binary > -1000 && binary < 1000) {
    const uint64_t bits = static_cast<uint64_t>(binary + 1023) << 52 | (significand >> 11 & ((uint64_t{1} << 52) - 1));
    int e = 0, digits = 0;
    if (!FourDigitsByTable(std::bit_cast<double>(bits), binary, e, digits)) return false;
    PutFourDigits(out, negative, digits, e);
    return true;
  }
  if (significand == 0 && (top & 0x7fff) == 0) {
    PutFourDigits(out, negative, 0, 0);
    return true;
  }
  return false;
}

// The 12 characters of one real in 80-bit arithmetic, for what the bytes' way leaves, written at
// out (kSurfaceRealRoom free). The four digits come from one exactly rounded scaling; values whose
// digits would sit within a hair of a rounding boundary take the C library's exact path.
char* WriteSurfaceRealInLongDouble(char* out, long double value) {
  if (!std::isfinite(value)) return out + std::snprintf(out, kSurfaceRealRoom, "%12Lg", value);
  const long double a = std::fabs(value);
  int e = 0;
  int digits = 0;
  if (a != 0) {
    e = DecimalExponentGuess(BinaryExponent(a));
    long double x = 0;
    for (int tries = 0; tries < 3; ++tries) {
      if (!ScaledDigits(a, e, x)) return WritePrinted(out, value);
      if (x < 1000) --e;
      else if (x >= 10000) ++e;
      else break;
    }
    if (!(x >= 1000 && x < 10000)) return WritePrinted(out, value);
    // Rounded as a double (within 2^-40 of x), so the conversions to an integer run on SSE,
    // without the two switches of the x87 rounding mode each would take.
    if (x < 1000.000001L || !RoundedFourDigits(static_cast<double>(x), e, digits)) return WritePrinted(out, value);
  }
  return PutFourDigits(out, std::signbit(value), digits, e);
}

// Every path writes 12 characters: "%12Lg" pads the texts of infinities and NaNs, and the exponent
// of an 80-bit real has at most four digits.
char* WriteSurfaceReal(char* out, const long double& value) {
  if (WriteSurfaceRealFromBytes(out, value)) return out + 12;
  return WriteSurfaceRealInLongDouble(out, value);
}

void AppendSurfaceReal(std::string& out, long double value) {
  char buf[kSurfaceRealRoom];
  out.append(buf, WriteSurfaceReal(buf, value));
}

// An index right-aligned in 4 characters (wider when it needs more).
void AppendIndex(std::string& out, int32_t v) {
  char buf[16];
  int at = sizeof buf;
  const bool negative = v < 0;
  uint32_t u = negative ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
  do {
    buf[--at] = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u != 0);
  if (negative) buf[--at] = '-';
  while (static_cast<int>(sizeof buf) - at < 4) buf[--at] = ' ';
  out.append(buf + at, sizeof buf - static_cast<size_t>(at));
}

}  // namespace

std::string SurfaceRealText(long double value) {
  std::string out;
  AppendSurfaceReal(out, value);
  return out;
}

void AppendSurfaceTextLine(std::string& out, const SurfaceRecord& r) {
  AppendSurfaceReal(out, r.x);
  out += "  ";
  AppendSurfaceReal(out, r.y);
  out += "  ";
  AppendSurfaceReal(out, r.z);
  out += "  ";
  AppendIndex(out, r.i);
  out += "  ";
  AppendIndex(out, r.j);
  out += "\r\n";
}

std::string SurfaceTextLine(const SurfaceRecord& r) {
  std::string out;
  AppendSurfaceTextLine(out, r);
  return out;
}

namespace {

// The height of a point from its solve: the cap where it is singular, or its value overflowed.
long double HeightOf(SolveStatus status, ComplexValue g) {
  if (status != SolveStatus::Solved) return kSurfaceHeightCap;
  const long double magnitude = std::sqrt(g.re * g.re + g.im * g.im);
  // An overflow (infinity or NaN) stands for a pole as well.
  return magnitude <= kSurfaceHeightCap ? magnitude : kSurfaceHeightCap;
}

}  // namespace

long double SurfaceMagnitude(const FrequencyModel& model, PointSolverStorage& storage, long double sigma,
                             long double omega, ComplexValue* value) {
  const SolveStatus status = SolvePoint(model, storage, sigma, omega);
  const int32_t last = std::clamp(model.BlockCount, 1, kMaxModelBlocks) - 1;
  const ComplexValue g = storage.solution[static_cast<size_t>(last)];
  if (value) *value = g;
  return HeightOf(status, g);
}

void SurfaceMagnitudes(const FrequencyModel& model, PointSolverStorage& storage, const long double* sigmas,
                       const long double* omegas, long double* heights, ComplexValue* values, int32_t count) {
  std::array<SolveStatus, 64> statuses;
  for (int32_t begin = 0; begin < count; begin += static_cast<int32_t>(statuses.size())) {
    const int32_t part = std::min(count - begin, static_cast<int32_t>(statuses.size()));
    SolvePoints(model, storage, sigmas + begin, omegas + begin, statuses.data(), values + begin, part);
    for (int32_t k = 0; k < part; ++k) heights[begin + k] = HeightOf(statuses[static_cast<size_t>(k)], values[begin + k]);
  }
}

int32_t GridThreadCount(int64_t points) {
  const int64_t cores = std::max<int64_t>(1, std::thread::hardware_concurrency());
  return static_cast<int32_t>(std::clamp<int64_t>(points / kPointsPerThread, 1, cores));
}

namespace {

// Records read, changed and written back at a time: 40 kB, with the quotients' 16 kB, little
// enough that the allocator keeps the buffers on its heap from one grid to the next instead of
// handing fresh pages (each a page fault) to every grid.
constexpr int64_t kRecordsPerPass = 1024;

// The heights of the binary file's records normalized by range, in place: the file's pages are
// written over rather than a second file's made. The records go in chunks, shared among the
// threads, each read, changed and written back by one of them; the file must be flushed. The
// quotients go to an array of their own first and are copied into the records from there, since
// bytes just stored from the x87 unit cannot be loaded again without a stall; a height cut at the
// pole limit repeats, and the same bytes give the same quotient. False with the errno of the
// first read or write that failed.
bool NormalizeHeightsInPlace(const OutputFile& binary, int64_t total, const HeightRange& range, int32_t threads,
                             bool& readFailed, int& failure) {
  const int32_t chunks = static_cast<int32_t>((total + kRecordsPerPass - 1) / kRecordsPerPass);
  std::atomic<int> readError{0}, writeError{0};
  ShareChunks(chunks, threads, [&](int32_t chunk, int32_t) {
    if (readError.load() != 0 || writeError.load() != 0) return;
    const int64_t first = static_cast<int64_t>(chunk) * kRecordsPerPass;
    const size_t want = static_cast<size_t>(std::min(total - first, kRecordsPerPass));
    const uint64_t offset = static_cast<uint64_t>(first) * kSurfaceRecordSize;
    std::vector<unsigned char> buf(want * kSurfaceRecordSize);
    std::vector<long double> units(want);
    std::vector<uint32_t> unitOf(want);
    int error = 0;
    if (!binary.readFlushed(offset, buf.data(), buf.size(), error)) {
      readError.store(error);
      return;
    }
    uint32_t last = 0;
    for (size_t k = 0; k < want; ++k) {
      const unsigned char* z = buf.data() + k * kSurfaceRecordSize + 20;
      if (k == 0 || std::memcmp(z, z - kSurfaceRecordSize, 10) != 0) {
        units[k] = UnitOf(GetReal(z), range.zMin, range.zMax);
        last = static_cast<uint32_t>(k);
      }
      unitOf[k] = last;
    }
    for (size_t k = 0; k < want; ++k)
      std::memcpy(buf.data() + k * kSurfaceRecordSize + 20, &units[unitOf[k]], 10);
    if (!binary.rewriteFlushed(offset, buf.data(), buf.size(), error)) writeError.store(error);
  });
  readFailed = readError.load() != 0;
  failure = readFailed ? readError.load() : writeError.load();
  return failure == 0;
}

// ComputeGrid, and with range the normalization before the binary file takes its name.
bool WriteGrid(const FrequencyModel& model, const SurfaceGridRequest& request, SurfaceGridFiles& files,
               int32_t& lastPointIndex, const PointProgressFn& progress, HeightRange* range, std::string& error) {
  const int32_t n = request.n;
  if (n < 2) {
    error = "ein Gitter braucht mindestens 2 Punkte je Achse";
    return false;
  }
  // Each file under a name of its own until it is complete: another run in the folder writes its own.
  files.binary = std::make_shared<OutputFile>();
  OutputFile& binary = *files.binary;
  OutputFile text;
  if (!binary.open(files.binaryPath, FileUse::Scratch)) {
    error = binary.error();
    return false;
  }
  if (!text.open(files.textPath, FileUse::Scratch)) {
    error = text.error();
    binary.discard();
    return false;
  }
  GridAxes axes = GridCoordinates(request);
  if (range) NormalizeRecordAxes(axes, request);
  const AxisTexts texts = MakeAxisTexts(axes, n);
  const int64_t firstIndex = lastPointIndex;
  const bool withProgress = static_cast<bool>(progress);

  int32_t roundRows = static_cast<int32_t>(std::clamp<int64_t>(kPointsPerRound / n, 1, n));
  int32_t threads = request.threads > 0 ? request.threads : GridThreadCount(static_cast<int64_t>(n) * n);
  threads = std::clamp(threads, 1, roundRows);
  // One thread writes each row as it is done, through one reused buffer.
  if (threads == 1) roundRows = 1;

  // With helpers, the writes of a round (the kernel's page allocation, the larger part of them)
  // run in the next round's job, a file a chunk, beside the computation of its rows, once every
  // row's captions are out and no stop was asked; the rounds take turns with two sets of rows.
  const bool writeApart = threads > 1;
  std::vector<RowOutput> rowSets[2] = {std::vector<RowOutput>(static_cast<size_t>(roundRows)),
                                       std::vector<RowOutput>(writeApart ? static_cast<size_t>(roundRows) : 0)};
  const std::vector<RowOutput>* pending = nullptr;  // rows whose captions are out, to be written
  int32_t pendingRows = 0;
  auto writePending = [&](int32_t file) {
    for (int32_t r = 0; r < pendingRows; ++r) {
      const RowOutput& row = (*pending)[static_cast<size_t>(r)];
      if (file == 0) binary.append(row.records.data(), row.records.size());
      else text.append(row.text);
    }
  };
  auto storage = std::make_unique<PointSolverStorage>();
  bool ok = true, stopped = false;
  HeightRange heights;
  for (int32_t begin = 1, round = 0; begin <= n && ok && !stopped; begin += roundRows, ++round) {
    const int32_t end = std::min(n + 1, begin + roundRows);
    std::vector<RowOutput>& rows = rowSets[writeApart ? round % 2 : 0];
    const int32_t writes = pendingRows > 0 ? 2 : 0;
    // The rows of a round are shared with the worker pool's helpers, a row at a time.
    ShareChunks(writes + end - begin, threads, [&](int32_t chunk, int32_t worker) {
      if (chunk < writes) {
        writePending(chunk);
        return;
      }
      const int32_t r = chunk - writes;
      ComputeRow(model, request, axes, texts, begin + r, firstIndex, withProgress,
                 worker == 0 ? *storage : ThreadOwnStorage<PointSolverStorage>(), rows[static_cast<size_t>(r)]);
    });
    pendingRows = 0;
    ok = binary.good() && text.good();
    for (int32_t r = 0; r < end - begin && ok && !stopped; ++r) {
      const RowOutput& row = rows[static_cast<size_t>(r)];
      for (const auto& [position, value] : row.progress) progress(position, value);
      if (!writeApart) {
        binary.append(row.records.data(), row.records.size());
        text.append(row.text);
      }
      // Row after row, in the order FindHeightRange reads the records.
      if (begin + r == 1) {
        heights = row.heights;
      } else {
        heights.zMin = std::min(heights.zMin, row.heights.zMin);
        heights.zMax = std::max(heights.zMax, row.heights.zMax);
      }
      ok = binary.good() && text.good();
      if (ok && request.cancelled && request.cancelled()) stopped = true;
    }
    if (writeApart && ok && !stopped) {
      pending = &rows;
      pendingRows = end - begin;
    }
  }
  if (pendingRows > 0) {
    ShareChunks(2, 2, [&](int32_t file, int32_t) { writePending(file); });
    ok = binary.good() && text.good();
  }
  lastPointIndex = static_cast<int32_t>(firstIndex + static_cast<int64_t>(n) * n);
  // Both files whole before either takes its name: a text file that fails at its last bytes must
  // not leave a new binary file beside the old text.
  if (ok && !stopped) ok = binary.flush() && text.flush();
  if (ok && !stopped && range) {
    *range = heights;
    bool readFailed = false;
    int failure = 0;
    if (!NormalizeHeightsInPlace(binary, static_cast<int64_t>(n) * n, heights, threads, readFailed, failure)) {
      if (readFailed) {
        error = files.binaryPath + " kann nicht gelesen werden: " + std::strerror(failure);
        binary.discard();
        text.discard();
        return false;
      }
      binary.keepFailure(failure);
      ok = false;
    }
  }
  if (stopped) {
    binary.discard();
    text.discard();
    files.binary.reset();
    error.clear();
    return false;
  }
  if (!ok) {
    // The file that failed gives its reason from its commit; both are removed.
    OutputFile& failed = binary.good() ? text : binary;
    failed.commit();
    error = failed.error();
    binary.discard();
    text.discard();
    return false;
  }
  if (!binary.commit()) {
    error = binary.error();
    text.discard();
    return false;
  }
  if (!text.commit()) {
    error = text.error();
    return false;
  }
  return true;
}

}  // namespace

bool ComputeGrid(const FrequencyModel& model, const SurfaceGridRequest& request, SurfaceGridFiles& files,
                 int32_t& lastPointIndex, const PointProgressFn& progress, std::string& error) {
  return WriteGrid(model, request, files, lastPointIndex, progress, nullptr, error);
}

bool ComputeNormalizedGrid(const FrequencyModel& model, const SurfaceGridRequest& request, SurfaceGridFiles& files,
                           int32_t& lastPointIndex, const PointProgressFn& progress, HeightRange& range,
                           std::string& error) {
  return WriteGrid(model, request, files, lastPointIndex, progress, &range, error);
}

bool FindHeightRange(SurfaceGridFiles& files, int32_t n, HeightRange& range, std::string& error) {
  OutputFile* in = GridBinary(files, error);
  if (!in || n < 1) {
    if (in) error = files.binaryPath + " kann nicht gelesen werden";
    return false;
  }
  const int64_t total = static_cast<int64_t>(n) * n;
  std::vector<unsigned char> buf(static_cast<size_t>(std::min<int64_t>(total, 4096)) * kSurfaceRecordSize);
  bool first = true;
  long double lo = 0, hi = 0;
  for (int64_t done = 0; done < total;) {
    const size_t want = static_cast<size_t>(std::min<int64_t>(total - done, 4096));
    if (!in->readAt(static_cast<uint64_t>(done) * kSurfaceRecordSize, buf.data(), want * kSurfaceRecordSize)) {
      error = files.binaryPath + " kann nicht gelesen werden: weniger als n * n S\xC3\xA4tze";
      return false;
    }
    for (size_t k = 0; k < want; ++k) {
      const long double z = GetReal(buf.data() + k * kSurfaceRecordSize + 20);
      if (first) {
        lo = hi = z;
        first = false;
      }
      lo = std::min(lo, z);
      hi = std::max(hi, z);
    }
    done += static_cast<int64_t>(want);
  }
  range.zMax = hi;
  range.zMin = lo;
  return true;
}

bool Normalize(SurfaceGridFiles& files, int32_t n, long double x1, long double x2, long double y1,
               long double y2, const HeightRange& range, std::string& error) {
  OutputFile* in = GridBinary(files, error);
  if (!in || n < 1) {
    if (in) error = files.binaryPath + " kann nicht gelesen werden";
    return false;
  }
  // A new file, so that the name always holds a complete one.
  auto out = std::make_shared<OutputFile>();
  if (!out->open(files.binaryPath, FileUse::Scratch)) {
    error = out->error();
    return false;
  }
  const int64_t total = static_cast<int64_t>(n) * n;
  std::vector<unsigned char> buf(static_cast<size_t>(std::min<int64_t>(total, 4096)) * kSurfaceRecordSize);
  for (int64_t done = 0; done < total && out->good();) {
    const size_t want = static_cast<size_t>(std::min<int64_t>(total - done, 4096));
    if (!in->readAt(static_cast<uint64_t>(done) * kSurfaceRecordSize, buf.data(), want * kSurfaceRecordSize)) {
      error = files.binaryPath + " kann nicht gelesen werden: weniger als n * n S\xC3\xA4tze";
      return false;
    }
    for (size_t k = 0; k < want; ++k) {
      unsigned char* rec = buf.data() + k * kSurfaceRecordSize;
      PutReal(rec, UnitOf(GetReal(rec), x1, x2));
      PutReal(rec + 10, UnitOf(GetReal(rec + 10), y1, y2));
      PutReal(rec + 20, UnitOf(GetReal(rec + 20), range.zMin, range.zMax));
    }
    out->append(buf.data(), want * kSurfaceRecordSize);
    done += static_cast<int64_t>(want);
  }
  if (!out->commit()) {
    error = out->error();
    return false;
  }
  files.binary = std::move(out);
  return true;
}

SurfacePointFile::~SurfacePointFile() {
  if (bytes) ::munmap(const_cast<unsigned char*>(bytes), size);
}

namespace {

// Maps the n x n records of the open file fd; the caller keeps fd.
bool MapSurfacePoints(SurfacePointFile& file, int fd, int32_t n, const std::string& path, std::string& error) {
  if (file.bytes) ::munmap(const_cast<unsigned char*>(file.bytes), file.size);
  file.bytes = nullptr;
  file.size = 0;
  file.n = n;
  file.failed = true;
  struct stat st {};
  const size_t wanted = static_cast<size_t>(n > 0 ? n : 0) * static_cast<size_t>(n > 0 ? n : 0) * kSurfaceRecordSize;
  if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<size_t>(st.st_size) < wanted ||
      wanted == 0) {
    error = path + " kann nicht gelesen werden";
    return false;
  }
  void* map = ::mmap(nullptr, wanted, PROT_READ, MAP_PRIVATE, fd, 0);
  if (map == MAP_FAILED) {
    error = path + " kann nicht gelesen werden: " + std::strerror(errno);
    return false;
  }
  file.bytes = static_cast<const unsigned char*>(map);
  file.size = wanted;
  file.failed = false;
  return true;
}

}  // namespace

bool OpenSurfacePoints(SurfacePointFile& file, const std::string& binaryPath, int32_t n, std::string& error) {
  std::string reason;
  const int fd = OpenRegularFile(binaryPath, reason);
  if (fd < 0) {
    error = binaryPath + " kann nicht gelesen werden: " + reason;
    file.failed = true;
    return false;
  }
  const bool ok = MapSurfacePoints(file, fd, n, binaryPath, error);
  ::close(fd);
  return ok;
}

bool OpenSurfacePoints(SurfacePointFile& file, const SurfaceGridFiles& files, int32_t n, std::string& error) {
  if (!files.binary) return OpenSurfacePoints(file, files.binaryPath, n, error);
  return MapSurfacePoints(file, files.binary->handle(), n, files.binaryPath, error);
}

SurfaceRecord ReadSurfacePoint(SurfacePointFile& file, int32_t i, int32_t j) {
  if (file.failed || i < 1 || i > file.n || j < 1 || j > file.n) {
    file.failed = true;
    return {};
  }
  // Each read may touch a page of its own (a curve across the rows), so after this many reads the
  // pages are given back; the file's pages stay in the page cache and come back on the next touch.
  constexpr uint32_t kReadsPerRelease = 49152;  // at most 192 MB of 4 kB pages
  if (++file.readsSinceRelease == kReadsPerRelease) {
    file.readsSinceRelease = 0;
    if (file.size > size_t{kReadsPerRelease} * 4096)
      ::madvise(const_cast<unsigned char*>(file.bytes), file.size, MADV_DONTNEED);
  }
  const size_t at = (static_cast<size_t>(i - 1) * file.n + (j - 1)) * kSurfaceRecordSize;
  const unsigned char* rec = file.bytes + at;
  return DecodeSurfaceRecord(rec);
}

}  // namespace tavo

#include "frequency/frequency_sweep.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <thread>

#include "frequency/worker_pool.h"

namespace tavo {

namespace {

const long double kLn10 = std::log(10.0L);
constexpr long double kPi = 3.141592653589793238462643383279502884L;
constexpr float kQuarterTurn = 0.7853982f;
constexpr long double kMagnitudeFloor = 1e-12L;

bool FitsFloat(long double v) {
  return std::isfinite(v) && std::fabs(v) <= static_cast<long double>(std::numeric_limits<float>::max());
}

}  // namespace

long double Log10(long double x) {
  if (!(x > 0)) return std::numeric_limits<long double>::quiet_NaN();
  return std::log(x) / kLn10;
}

long double Pow10Library(long double x) {
  if (x >= 0) return std::exp(x * kLn10);
  return 1.0L / std::exp(std::fabs(x) * kLn10);
}

namespace {

#if defined(__x86_64__) && defined(__GLIBC__)
// e^y for 2^-67 <= y <= 11000 by the C library's own x87 sequence for that range, inline: log2 e
// split in two parts for the reduction, f2xm1 on the fraction and fscale by the rounded exponent.
// The library saves the control word and sets round to nearest around the two frndint; that is the
// mode the program always runs in, so the bits are the same without the two slow control word
// loads, and without the call and the result checks, which pass for a normal finite result. The
// test compares it with std::exp over many millions of arguments.
constexpr long double kLog2eHigh = 0xB8AAp-15L;
constexpr long double kLog2eLow = 0xECA5705FC2EEFA20p-81L;
constexpr bool kInlineExp = true;

long double InlineExp(long double y) {
  long double r;
  asm("fldl2e\n\t"
      "fmul %%st(1), %%st\n\t"
      "frndint\n\t"
      "fld %%st(1)\n\t"
      "frndint\n\t"
      "fld %%st(1)\n\t"
      "fldt %2\n\t"
      "fld %%st(2)\n\t"
      "fmul %%st(1), %%st\n\t"
      "fsubp %%st, %%st(2)\n\t"
      "fld %%st(4)\n\t"
      "fsub %%st(3), %%st\n\t"
      "fmulp %%st, %%st(1)\n\t"
      "faddp %%st, %%st(1)\n\t"
      "fldt %3\n\t"
      "fmul %%st(4), %%st\n\t"
      "faddp %%st, %%st(1)\n\t"
      "f2xm1\n\t"
      "fld1\n\t"
      "faddp %%st, %%st(1)\n\t"
      "fstp %%st(1)\n\t"
      "fscale\n\t"
      "fstp %%st(1)\n\t"
      "fstp %%st(1)\n\t"
      : "=t"(r)
      : "0"(y), "m"(kLog2eHigh), "m"(kLog2eLow)
      : "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)", "st(7)");
  return r;
}
#else
constexpr bool kInlineExp = false;
long double InlineExp(long double y) { return std::exp(y); }
#endif

long double Exp(long double y) {
  if (kInlineExp && y >= 0x1p-67L && y <= 11000) return InlineExp(y);
  return std::exp(y);
}

}  // namespace

long double ExponentialInline(long double y) { return Exp(y); }

long double Pow10(long double x) {
  if (x >= 0) return Exp(x * kLn10);
  return 1.0L / Exp(std::fabs(x) * kLn10);
}

std::string SweepValueCaption(float re, float im) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%10.5f%s%10.5f", static_cast<double>(re), im < 0 ? " - j " : " + j ",
                static_cast<double>(std::fabs(im)));
  return buf;
}

namespace {

// Points [from, to) of the table; each depends on its k alone.
void SweepPoints(const FrequencyModel& model, long double l0, long double l1, int32_t n, int32_t from, int32_t to,
                 SweepStorage& storage, ResponseTable& table) {
  // The solver takes the points in batches, which lets it run several side by side.
  constexpr int32_t kBatch = 64;
  long double omegas[kBatch];
  ComplexValue values[kBatch];
  for (int32_t begin = from; begin < to; begin += kBatch) {
    const int32_t count = std::min(kBatch, to - begin);
    for (int32_t i = 0; i < count; ++i) omegas[i] = Pow10((l1 - l0) * (begin + i) / n + l0);
    SweepValues(model, storage, omegas, values, count);
    for (int32_t i = 0; i < count; ++i) {
      const ComplexValue g = values[i];
      ResponsePoint& p = table.points[begin + i];
      p = ResponsePoint{};
      p.defined = IsDefined(g) && FitsFloat(g.re) && FitsFloat(g.im);
      if (p.defined) {
        p.re = static_cast<float>(g.re);
        p.im = static_cast<float>(g.im);
      }
      p.overflow = !p.defined && IsDefined(g);
      p.omega = static_cast<float>(omegas[i]);
    }
  }
}

constexpr int32_t kSweepPointsPerChunk = 50;

void ReportSweepProgress(const ResponseTable& table, int32_t from, int32_t to, const SweepProgressFn& progress) {
  for (int32_t k = from; k < to; ++k) {
    if (k % 20 != 0) continue;
    const ResponsePoint& p = table.points[k];
    char index[16];
    std::snprintf(index, sizeof index, "%6d", k);
    progress(index, SweepValueCaption(p.re, p.im));
  }
}

}  // namespace

int32_t SweepThreadCount(int32_t points) {
  if (points < kSweepPointsForThreads) return 1;
  const int32_t cores = static_cast<int32_t>(std::max(1u, std::thread::hardware_concurrency()));
  return std::clamp(points / kSweepPointsPerThread, 1, cores);
}

bool Sweep(const FrequencyModel& model, float factor, int32_t n, SweepStorage& storage, ResponseTable& table,
           const SweepProgressFn& progress, int32_t threads) {
  if (n < 1 || n > kMaxPointCount) return false;
  const long double lower = static_cast<long double>(model.StartFrequency) * factor;
  const long double upper = static_cast<long double>(model.EndFrequency) * factor;
  if (!(lower > 0) || !(upper > 0) || !std::isfinite(lower) || !std::isfinite(upper)) return false;
  const long double l0 = Log10(lower), l1 = Log10(upper);
  const int32_t points = n + 1;
  const int32_t workers = std::clamp(threads > 0 ? threads : SweepThreadCount(points), 1, points);
  if (workers == 1) {
    // On one thread the progress follows the points as they are computed.
    for (int32_t k = 0; k < points; k += 20) {
      const int32_t to = std::min(points, k + 20);
      SweepPoints(model, l0, l1, n, k, to, storage, table);
      if (progress) ReportSweepProgress(table, k, k + 1, progress);
    }
  } else {
    // Chunks of some 15 us of work, several per thread, so the threads end close together.
    const int32_t chunkPoints = std::max(kSweepPointsPerChunk, points / (workers * 8));
    const int32_t chunks = (points + chunkPoints - 1) / chunkPoints;
    ShareChunks(chunks, workers, [&](int32_t chunk, int32_t worker) {
      SweepPoints(model, l0, l1, n, chunk * chunkPoints, std::min(points, (chunk + 1) * chunkPoints),
                  worker == 0 ? storage : ThreadOwnStorage<SweepStorage>(), table);
    });
    if (progress) ReportSweepProgress(table, 0, points, progress);
  }
  table.undefinedCount = 0;
  table.overflowCount = 0;
  for (int32_t k = 0; k < points; ++k) {
    if (!table.points[k].defined) ++table.undefinedCount;
    if (table.points[k].overflow) ++table.overflowCount;
  }
  table.LastPointIndex = n;
  return true;
}

float PhaseDegreesExtended(float re, float im) {
  if (re != 0) {
    const long double a = std::atan(static_cast<long double>(im) / re) * 180.0L / kPi;
    if (re > 0) return static_cast<float>(a);
    return static_cast<float>(im >= 0 ? a + 180.0L : a - 180.0L);
  }
  return im > 0 ? 90.0f : -90.0f;
}

float MagnitudeDbExtended(float re, float im) {
  const long double r = re, i = im;
  long double m = std::sqrt(r * r + i * i);
  if (m < kMagnitudeFloor) m = kMagnitudeFloor;
  return static_cast<float>(20.0L * std::log(m) / kLn10);
}

// The derived values in double arithmetic, which is several times cheaper than the 80-bit one, and
// the float of the 80-bit result whenever the double result D decides it. With u = 2^-64 and
// v = 2^-53 the unit roundoffs, and assuming no more than 2^-56 relative error for logl and atanl
// and 2^-50 for log and atan (the C library stays within a few units in the last place):
//
// Magnitude, W = 10 log10 Q, Q = re^2 + im^2 (the products of floats are exact in both formats).
//   80-bit: q = Q(1+e), m = sqrt(q)(1+e'), so ln m = ln sqrt Q + d with |d| <= 2u; logl, the
//   product with 20, the quotient and the constant ln 10 add relative errors: |L - W| <= 8.69 * 2u
//   + |W| 2^-55.
//   double: s = Q(1+f), |ln s - ln Q| <= 1.01 v; log, the constant 10/ln 10 and the product:
//   |D - W| <= 4.39 v + |W| 2^-49.
//   Together |D - L| < 2^-50 + 2^-48 |D|, and the check takes E = (1 + |D|) 2^-46. Below the floor
//   of 1e-12 on |G| the 80-bit path decides (s < 2e-24 leaves the double path with a margin).
// Phase, T = atan(im/re) 180/pi. A relative error g of the quotient moves atan by at most
//   |atan x| |g| (x / (1 + x^2) <= atan x for x >= 0), so both results have relative errors:
//   |L - T| <= |T| 2^-55, |D - T| <= |T| 2^-49.4. For re < 0 the sum with +-180 has at least the
//   magnitude of T (T in [-90, 90], the sign chosen away from it), so the bound carries over
//   relative to the result: E = |D| 2^-46.
// Round to nearest is monotone: when D - E and D + E give the same float, L, which lies between
// them, gives it too. E is at least four times the bound, far more than the half unit by which the ends are
// rounded to double, so the rounded ends still lie on either side of L. Otherwise (about one point
// in 2^20) the 80-bit path computes the value.
namespace {

constexpr double kTenOverLn10 = 4.3429448190325182765112891891660508;
constexpr double kDegreesPerRadian = 57.295779513082320876798154814105170;
const double kBoundScale = std::ldexp(1.0, -46);

// The float every value in [d - e, d + e] rounds to, or false when they round to different ones.
bool DecidedFloat(double d, double e, float& out) {
  const float lo = static_cast<float>(d - e), hi = static_cast<float>(d + e);
  if (lo != hi) return false;
  out = lo;
  return true;
}

}  // namespace

float MagnitudeDb(float re, float im) {
  const double r = re, i = im;
  const double s = r * r + i * i;
  if (s >= 2e-24) {
    const double d = std::log(s) * kTenOverLn10;
    float out;
    if (DecidedFloat(d, (1 + std::fabs(d)) * kBoundScale, out)) return out;
  }
  return MagnitudeDbExtended(re, im);
}

float PhaseDegrees(float re, float im) {
  if (re == 0) return im > 0 ? 90.0f : -90.0f;
  double d = std::atan(static_cast<double>(im) / re) * kDegreesPerRadian;
  if (re < 0) d = im >= 0 ? d + 180 : d - 180;
  float out;
  if (DecidedFloat(d, std::fabs(d) * kBoundScale, out)) return out;
  return PhaseDegreesExtended(re, im);
}

void DerivedValues(ResponseTable& table, int32_t n, PlotRanges& r) {
  r = PlotRanges{};
  bool first = true;
  for (int32_t k = 0; k <= n; ++k) {
    ResponsePoint& p = table.points[k];
    if (!p.defined) {
      p.magnitudeDb = 0;
      p.phaseDeg = 0;
      continue;
    }
    const long double re = p.re, im = p.im;
    if (first) {
      // The range starts at the first point's magnitude, with a floor of 1e-12 on |G|^2.
      long double q = re * re + im * im;
      if (std::fabs(q) < kMagnitudeFloor) q = kMagnitudeFloor;
      r.DbMin = r.DbMax = static_cast<float>(10.0L * std::log(q) / kLn10);
    }
    r.ReMax = std::max(r.ReMax, p.re);
    r.ReMin = std::min(r.ReMin, p.re);
    r.ImMax = std::max(r.ImMax, p.im);
    r.ImMin = std::min(r.ImMin, p.im);
    p.magnitudeDb = MagnitudeDb(p.re, p.im);
    r.DbMax = std::max(r.DbMax, p.magnitudeDb);
    r.DbMin = std::min(r.DbMin, p.magnitudeDb);
    // A flat magnitude gets a range of its own, which later points may widen again.
    if (std::fabs(r.DbMax - r.DbMin) < 0.1f) {
      r.DbMax = 1;
      r.DbMin = -1;
    }
    p.phaseDeg = PhaseDegrees(p.re, p.im);
    if (first) r.PhaseMax = r.PhaseMin = p.phaseDeg;
    r.PhaseMax = std::max(r.PhaseMax, p.phaseDeg);
    r.PhaseMin = std::min(r.PhaseMin, p.phaseDeg);
    first = false;
  }
  if (first) {
    // No point has a value: the plots get the ranges of a flat response.
    r.DbMax = 1;
    r.DbMin = -1;
  }
  if (r.ReMax == 0 && r.ReMin == 0 && r.ImMax == 0 && r.ImMin == 0) {
    r.ReMax = 1;
    r.ReMin = -1;
    r.ImMax = 1;
    r.ImMin = -1;
  }
  if (r.PhaseMin == 0 && r.PhaseMax == 0) {
    r.PhaseMin = -kQuarterTurn;
    r.PhaseMax = kQuarterTurn;
  }
  if (r.PhaseMin == r.PhaseMax && r.PhaseMax > 0) r.PhaseMin = -kQuarterTurn;
  if (r.PhaseMin == r.PhaseMax && r.PhaseMin < 0) r.PhaseMax = kQuarterTurn;
}

void EqualLocusScales(PlotRanges& r) {
  const float spanRe = r.ReMax - r.ReMin, spanIm = r.ImMax - r.ImMin;
  if (spanRe > spanIm)
    r.ImMax = r.ImMin + spanRe;
  else if (spanIm > spanRe)
    r.ReMax = r.ReMin + spanIm;
}

namespace {

// Decades of angular frequencies the table can hold lie within +-50; the rest (an infinity, a NaN)
// would be an undefined conversion to an integer.
constexpr long double kDecadeBound = 1000;

long double BoundedDecade(long double a) {
  if (!std::isfinite(a)) return 0;
  return std::clamp(std::trunc(a), -kDecadeBound, kDecadeBound);
}

}  // namespace

int32_t UpperDecade(long double a) {
  const long double t = BoundedDecade(a);
  return static_cast<int32_t>(t) + (a >= 0 && a - t > 0.001L && t < kDecadeBound ? 1 : 0);
}

int32_t LowerDecade(long double b) {
  const long double t = BoundedDecade(b);
  return static_cast<int32_t>(t) - (b < 0 && b - t < -0.001L && t > -kDecadeBound ? 1 : 0);
}

long double BodeAxisValue(const ResponsePoint& p, float factor) {
  return Log10(static_cast<long double>(p.omega) / factor);
}

DecadeRange FrequencyDecades(const ResponseTable& table, int32_t n, float factor) {
  return {LowerDecade(BodeAxisValue(table.points[0], factor)), UpperDecade(BodeAxisValue(table.points[n], factor))};
}

void AddMagnitudeHeadroom(PlotRanges& r) {
  r.DbMax = static_cast<float>(r.DbMax + (static_cast<long double>(r.DbMax) - r.DbMin) * 0.1L);
}

}  // namespace tavo

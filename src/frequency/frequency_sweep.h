// The frequency response for the locus and Bode plots: a logarithmic grid of PointCount + 1 angular
// frequencies, G(j*omega) at each (stored in 32-bit reals), the magnitude in dB and the phase
// derived from the stored values, and the ranges the three plots are drawn in.
//
//   Sweep          omega_k = 10^((L1 - L0) * k / N + L0), L = log10 of the panel value times the
//                  unit factor; progress every 20 points
//   DerivedValues  dB with a floor of 1e-12, phase in (-180, 180] without unwrapping, the ranges
//   then per plot  EqualLocusScales (locus), FrequencyDecades and AddMagnitudeHeadroom (magnitude),
//                  FrequencyDecades (phase)
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "frequency/analysis_panel.h"
#include "frequency/complex_solver.h"
#include "frequency/frequency_model.h"

namespace tavo {

struct ResponsePoint {
  float omega = 0;        // rad/s
  float re = 0, im = 0;   // G(j*omega)
  float magnitudeDb = 0;  // 20 log10 |G|
  float phaseDeg = 0;     // (-180, 180]
  // False where G has no value (a zero pivot, a zero divisor, an overflow): re and im are 0 then,
  // the point takes no part in the ranges and the plots leave a gap there.
  bool defined = true;
  bool overflow = false;  // undefined because G is beyond what 32 bits hold
};

struct ResponseTable {
  std::array<ResponsePoint, kMaxPointCount + 1> points{};  // [0..PointCount]
  int32_t LastPointIndex = 0;
  int32_t undefinedCount = 0;
  int32_t overflowCount = 0;  // of the undefined: G has a value, but beyond what 32 bits hold
};

struct PlotRanges {
  float ReMin = 0, ReMax = 0, ImMin = 0, ImMax = 0;
  float DbMin = 0, DbMax = 0;
  float PhaseMin = 0, PhaseMax = 0;
};

// Whole decades of the frequency axis in the panel's unit.
struct DecadeRange {
  int32_t lo = 0, hi = 0;
};

// ln x / ln 10; NaN for x <= 0 (the caller reports such an argument).
long double Log10(long double x);
// e^(x ln 10), as 1 / e^(|x| ln 10) for negative x, through ExponentialInline; Pow10Library
// calls std::exp and is the reference.
long double Pow10(long double x);
long double Pow10Library(long double x);
// e^y, the same bits as std::exp: the C library's x87 sequence written inline where it applies.
long double ExponentialInline(long double y);

// Progress captions: the point index ("   120") for lb_aktwerte_Cap and the value
// ("   0.50000 - j    0.50000") for LB_G.
using SweepProgressFn = std::function<void(const std::string& index, const std::string& value)>;

// Threads for a sweep asked to share its points: one per 500 points from 1000 points on, at most
// one per core. The helpers come from the process's worker pool, started at the first sweep that
// shares and parked between sweeps. A sweep is about a millisecond of work, so a command that runs
// one sweep is faster on its own thread (starting the pool's threads costs as much); the sweep
// takes this many only when its caller asks with threads = 0.
constexpr int32_t kSweepPointsForThreads = 1000;
constexpr int32_t kSweepPointsPerThread = 500;
int32_t SweepThreadCount(int32_t points);

// Fills points 0..pointCount. False, with the table untouched, when the range does not give two
// positive angular frequencies or pointCount lies outside 1..5000. The storage is the caller's;
// helper threads keep their own from one sweep to the next. threads: 1 the caller's thread alone, 0 as SweepThreadCount says,
// more that many; the table is the same whatever their number. progress is called on the caller's
// thread for every twentieth point, in order: as the points are computed on one thread, after all
// of them on several.
bool Sweep(const FrequencyModel& model, float frequencyUnitFactor, int32_t pointCount, SweepStorage& storage,
           ResponseTable& table, const SweepProgressFn& progress, int32_t threads = 1);

// The caption LB_G shows for a stored point.
std::string SweepValueCaption(float re, float im);

// Fills magnitudeDb and phaseDeg of points 0..pointCount and computes the ranges.
void DerivedValues(ResponseTable& table, int32_t pointCount, PlotRanges& ranges);

// The phase of a stored value in degrees: 90 / -90 on the imaginary axis (-90 for 0).
float PhaseDegrees(float re, float im);
// 20 log10 |G| of a stored value, |G| at least 1e-12.
float MagnitudeDb(float re, float im);
// The same two in 80-bit arithmetic: the reference, and the way out where the double arithmetic
// above cannot tell the float (see MagnitudeDb).
float PhaseDegreesExtended(float re, float im);
float MagnitudeDbExtended(float re, float im);

// Locus: the shorter of the two spans is widened to the longer one (stored back).
void EqualLocusScales(PlotRanges& ranges);

// The decades of the first and last point's frequency in the panel's unit, with 0.001 decade of
// tolerance at both ends.
DecadeRange FrequencyDecades(const ResponseTable& table, int32_t pointCount, float frequencyUnitFactor);
int32_t UpperDecade(long double a);
int32_t LowerDecade(long double b);

// 10 % headroom above the magnitude curve; raises DbMax each time it is called.
void AddMagnitudeHeadroom(PlotRanges& ranges);

// x of a point on the Bode plots: log10 of its frequency in the panel's unit.
long double BodeAxisValue(const ResponsePoint& point, float frequencyUnitFactor);

}  // namespace tavo

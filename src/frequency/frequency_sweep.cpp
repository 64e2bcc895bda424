#include "frequency/frequency_sweep.h"

#include <cmath>
#include <cstdio>
#include <limits>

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

long double Pow10(long double x) {
  if (x >= 0) return std::exp(x * kLn10);
  return 1.0L / std::exp(std::fabs(x) * kLn10);
}

std::string SweepValueCaption(float re, float im) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%10.5f%s%10.5f", static_cast<double>(re), im < 0 ? " - j " : " + j ",
                static_cast<double>(std::fabs(im)));
  return buf;
}

bool Sweep(const FrequencyModel& model, float factor, int32_t n, SweepStorage& storage, ResponseTable& table,
           const SweepProgressFn& progress) {
  if (n < 1 || n > kMaxPointCount) return false;
  const long double lower = static_cast<long double>(model.StartFrequency) * factor;
  const long double upper = static_cast<long double>(model.EndFrequency) * factor;
  if (!(lower > 0) || !(upper > 0) || !std::isfinite(lower) || !std::isfinite(upper)) return false;
  const long double l0 = Log10(lower), l1 = Log10(upper);
  table.undefinedCount = 0;
  for (int32_t k = 0; k <= n; ++k) {
    const long double omega = Pow10((l1 - l0) * k / n + l0);
    const ComplexValue g = SweepValue(model, storage, omega);
    ResponsePoint& p = table.points[k];
    p = ResponsePoint{};
    p.defined = IsDefined(g) && FitsFloat(g.re) && FitsFloat(g.im);
    if (p.defined) {
      p.re = static_cast<float>(g.re);
      p.im = static_cast<float>(g.im);
    } else {
      ++table.undefinedCount;
    }
    p.omega = static_cast<float>(omega);
    if (k % 20 == 0 && progress) {
      char index[16];
      std::snprintf(index, sizeof index, "%6d", k);
      progress(index, SweepValueCaption(p.re, p.im));
    }
  }
  table.LastPointIndex = n;
  return true;
}

float PhaseDegrees(float re, float im) {
  if (re != 0) {
    const long double a = std::atan(static_cast<long double>(im) / re) * 180.0L / kPi;
    if (re > 0) return static_cast<float>(a);
    return static_cast<float>(im >= 0 ? a + 180.0L : a - 180.0L);
  }
  return im > 0 ? 90.0f : -90.0f;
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
    long double m = std::sqrt(re * re + im * im);
    if (m < kMagnitudeFloor) m = kMagnitudeFloor;
    p.magnitudeDb = static_cast<float>(20.0L * std::log(m) / kLn10);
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

int32_t UpperDecade(long double a) {
  const long double t = std::trunc(a);
  return static_cast<int32_t>(t) + (a >= 0 && a - t > 0.001L ? 1 : 0);
}

int32_t LowerDecade(long double b) {
  const long double t = std::trunc(b);
  return static_cast<int32_t>(t) - (b < 0 && b - t < -0.001L ? 1 : 0);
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

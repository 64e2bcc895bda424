#include "plot/tick_scaling.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "plot/plot_frame.h"

namespace tavo {

namespace {

float RoundF(float x) { return static_cast<float>(RoundHalfEven(x)); }

// -3 * ((|e| + 2) div 3) for small magnitudes, (e div 3) * 3 otherwise, with div toward zero. A
// unit the normalisation lost to underflow (0) or overflow has no power of ten: the labels go
// without one rather than with the exponent of log10(0).
int32_t LabelExponent(float m) {
  if (!(m > 0) || !std::isfinite(m)) return 0;
  const int32_t e = RoundHalfEven(std::log10(static_cast<double>(m)));
  if (m >= 0.1f) return (e / 3) * 3;
  return -3 * ((std::abs(e) + 2) / 3);
}

}  // namespace

AxisScale ScaleAxis(float upper, float lower) {
  float a = upper, b = lower;
  if (!std::isfinite(a) || !std::isfinite(b)) {
    a = 1;
    b = 0;
  }
  if (a < b) std::swap(a, b);
  float f = std::fabs(a - b);
  if (!(f > 0) || !std::isfinite(f)) {
    // Zero width: the normalisation below would never end. Widen upwards.
    const float w = std::fmax(1.0f, std::fabs(b) / 10.0f);
    a = b + w;
    f = std::fabs(a - b);
    if (!(f > 0)) {  // b too large for w to show in 32 bits
      a = b * (b > 0 ? 1.1f : 0.9f);
      f = std::fabs(a - b);
    }
  }

  // 1. Normalise f = h * m with 1 <= h < 10.
  float m = 1, h = f;
  for (int guard = 0; (h >= 10 || h < 1) && guard < 200; ++guard) {
    if (h >= 10) {
      m = m * 10;
      h = h / 10;
    }
    if (h < 1) {
      m = m / 10;
      h = h * 10;
    }
  }
  // 2. Step in units of m.
  const int32_t k = RoundHalfEven(h);
  float step = k > 9 ? 2.0f : k >= 4 ? 1.0f : k >= 2 ? 0.5f : 0.2f;
  // 3. First tick at or below the lower bound.
  float origin = RoundF(b / step / m) * step;
  if (origin - 0.001f * step > b / m) origin = origin - step;
  origin = origin * m;
  step = step * m;
  // 4. Whole intervals up to the upper bound; one more interval may not be enough (5.4 .. 8.1).
  // A range so small that its unit underflows leaves a step of 0 and an infinite count: the
  // count is bounded, as a frame of more than a few dozen intervals is no frame to draw anyway.
  constexpr int32_t kMostTicks = 1000;
  int32_t ticks = std::clamp(RoundHalfEven(f / step), 1, kMostTicks);
  for (int guard = 0; static_cast<float>(ticks) * step + origin < a && guard < 1000 && ticks < kMostTicks; ++guard)
    ticks = ticks + 1;

  AxisScale s;
  s.origin = origin;
  s.step = step;
  s.ticks = ticks;
  // 5. Power of ten of the labels.
  s.exponent = LabelExponent(m);
  const float p = static_cast<float>(std::pow(10.0, s.exponent));
  s.labelOrigin = origin / p;
  s.labelStep = step / p;
  return s;
}

std::string StrReal(double value, int width, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%*.*f", width, decimals, value);
  return buf;
}

std::string StrInt(long long value, int width) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%*lld", width, value);
  return buf;
}

std::string AxisLabelText(float value, float labelStep, int decimals) {
  if (std::fabs(value) < std::fabs(labelStep) * 0.001f) value = 0;
  return StrReal(value, 0, labelStep >= 1 ? 0 : decimals);
}

}  // namespace tavo

#include "simulation/step_figures.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace tavo {

namespace {

// Time where the straight line from sample k-1 to sample k reaches level (in progress units).
double CrossingTime(const std::vector<double>& t, const std::vector<double>& d, size_t k, double level) {
  if (k == 0 || d[k] == d[k - 1]) return t[k];
  return t[k - 1] + (level - d[k - 1]) / (d[k] - d[k - 1]) * (t[k] - t[k - 1]);
}

// The first time the progress reaches level, if it does.
std::optional<double> FirstReach(const std::vector<double>& t, const std::vector<double>& d, double level) {
  for (size_t k = 0; k < d.size(); ++k)
    if (d[k] >= level) return CrossingTime(t, d, k, level);
  return std::nullopt;
}

StepFigure Value(double v) { return StepFigure{v, FigureGap::None}; }
StepFigure Gap(FigureGap why) { return StepFigure{std::nullopt, why}; }

}  // namespace

StepFigures ComputeStepFigures(const std::vector<double>& t, const std::vector<double>& y, double bandPercent) {
  StepFigures f;
  const size_t n = std::min(t.size(), y.size());
  if (n == 0) {
    f.riseTime = f.peak = f.peakTime = f.overshootPercent = f.settlingTime = f.undershootPercent =
        Gap(FigureGap::NoChange);
    return f;
  }
  const double t0 = t[0], tEnd = t[n - 1], span = tEnd - t0;
  f.initial = y[0];
  double sum = 0;
  size_t count = 0;
  for (size_t k = 0; k < n; ++k) {
    if (t[k] >= tEnd - 0.01 * span) {
      sum += y[k];
      ++count;
    }
  }
  f.final = sum / static_cast<double>(count);
  const double change = f.final - f.initial;
  double largest = 0;
  for (size_t k = 0; k < n; ++k) largest = std::max(largest, std::fabs(y[k]));

  if (!(std::fabs(change) > 1e-12 * largest)) {
    // Without a change only the peak means something: the sample farthest from the start.
    size_t far = 0;
    for (size_t k = 1; k < n; ++k)
      if (std::fabs(y[k] - f.initial) > std::fabs(y[far] - f.initial)) far = k;
    f.peak = Value(y[far]);
    f.peakTime = Value(t[far]);
    f.riseTime = f.overshootPercent = f.settlingTime = f.undershootPercent = Gap(FigureGap::NoChange);
    return f;
  }

  // Progress: 0 at the initial value, 1 at the final one, whichever way the output goes.
  std::vector<double> d(n);
  for (size_t k = 0; k < n; ++k) d[k] = (y[k] - f.initial) / change;

  const std::optional<double> t10 = FirstReach(t, d, 0.1), t90 = FirstReach(t, d, 0.9);
  f.riseTime = t10 && t90 ? Value(*t90 - *t10) : Gap(FigureGap::NoCrossing);

  size_t top = 0, bottom = 0;
  for (size_t k = 1; k < n; ++k) {
    if (d[k] > d[top]) top = k;
    if (d[k] < d[bottom]) bottom = k;
  }
  f.peak = Value(y[top]);
  f.peakTime = Value(t[top]);
  f.overshootPercent = Value(std::max(0.0, d[top] - 1) * 100);
  f.undershootPercent = Value(std::max(0.0, -d[bottom]) * 100);

  const double band = bandPercent / 100;
  auto outside = [&](size_t k) { return std::fabs(d[k] - 1) > band; };
  f.settled = true;
  for (size_t k = 0; k < n; ++k)
    if (t[k] >= tEnd - 0.05 * span && outside(k)) f.settled = false;
  if (!f.settled) {
    f.settlingTime = Gap(FigureGap::NotSettled);
    return f;
  }
  size_t last = n;  // the last sample outside the band
  for (size_t k = n; k-- > 0;) {
    if (outside(k)) {
      last = k;
      break;
    }
  }
  if (last == n) {
    f.settlingTime = Value(t0);
  } else {
    const double edge = d[last] > 1 ? 1 + band : 1 - band;
    f.settlingTime = Value(CrossingTime(t, d, last + 1, edge));
  }
  return f;
}

}  // namespace tavo

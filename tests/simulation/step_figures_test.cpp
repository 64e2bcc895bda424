// Step-response figures on sampled closed forms: each figure within one step of the exact value.
#include "simulation/step_figures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace tavo {
namespace {

// Serves as both the sample spacing and the tolerance for the times compared below.
constexpr double kDt = 0.01;

// Exact figures of one case. An empty rise or peakTime is not compared; overshoot, settling and
// undershoot are read without a check, so each case must set them.
struct Exact {
  std::optional<double> rise, peakTime, overshoot, settling, undershoot;
};

// One sampled response: y is evaluated from 0 to end, and band is the settling band in percent, so
// 2 corresponds to 0.02 in LastBandExit.
struct Case {
  std::string name;
  std::function<double(double)> y;
  double end;
  double band;
  double final;
  Exact exact;
  bool settled;
};

// PT2 with damping z and natural frequency w, unit step.
double Pt2(double t, double z, double w) {
  const double wd = w * std::sqrt(1 - z * z);
  return 1 - std::exp(-z * w * t) * (std::cos(wd * t) + z / std::sqrt(1 - z * z) * std::sin(wd * t));
}

// The last time |y - 1| = band, searched backwards from the end on a fine grid and then bisected.
double LastBandExit(const std::function<double(double)>& y, double end, double band) {
  // Requires y to lie inside the band at end. The coarse search stops at the first point outside
  // it, so the crossing lies between t and t + 1e-4.
  double t = end;
  while (t > 0 && std::fabs(y(t) - 1) <= band) t -= 1e-4;
  // The bisection keeps lo outside the band and hi inside it.
  double lo = t, hi = t + 1e-4;
  for (int i = 0; i < 60; ++i) {
    const double mid = (lo + hi) / 2;
    (std::fabs(y(mid) - 1) > band ? lo : hi) = mid;
  }
  return lo;
}

std::vector<Case> Cases() {
  const double z = 0.3, w = 1 / (2 * z);  // the loop K/(s(1+s)) with K = w^2
  // Captures z and w by value, because the returned cases still call it after this function has
  // ended.
  const auto pt2 = [=](double t) { return Pt2(t, z, w); };
  const double wd = w * std::sqrt(1 - z * z);
  // Rise of the PT2: the two level crossings before the first peak, bisected.
  const auto firstReach = [](const std::function<double(double)>& y, double level, double hi) {
    // Bisection needs y below level before the crossing and above it after, hence the first peak
    // as upper limit: beyond it the response swings back.
    double lo = 0;
    for (int i = 0; i < 80; ++i) {
      const double mid = (lo + hi) / 2;
      (y(mid) < level ? lo : hi) = mid;
    }
    return lo;
  };
  const double peak = std::numbers::pi / wd;
  // The slope is e^(-t) (2t - 1), so the minimum is at t = 0.5 with y = 1 - 2 e^(-0.5) = -0.213,
  // an undershoot of 21.3 %.
  const auto nonMinimum = [](double t) { return 1 - std::exp(-t) - 2 * t * std::exp(-t); };  // (1-s)/(1+s)^2
  return {
      {"PT1, T = 2", [](double t) { return 1 - std::exp(-t / 2); }, 60, 2, 1,
       {2 * std::log(9.0), std::nullopt, 0.0, 2 * std::log(50.0), 0.0}, true},
      {"PT1, T = 2, 5 % band", [](double t) { return 1 - std::exp(-t / 2); }, 60, 5, 1,
       {2 * std::log(9.0), std::nullopt, 0.0, 2 * std::log(20.0), 0.0}, true},
      {"PT2, damping 0.3", pt2, 60, 2, 1,
       {firstReach(pt2, 0.9, peak) - firstReach(pt2, 0.1, peak), peak,
        100 * std::exp(-std::numbers::pi * z / std::sqrt(1 - z * z)), LastBandExit(pt2, 60, 0.02), 0.0},
       true},
      {"falling PT1 from 3 to 1", [](double t) { return 1 + 2 * std::exp(-t); }, 40, 2, 1,
       {std::log(9.0), std::nullopt, 0.0, std::log(50.0), 0.0}, true},
      {"non-minimum phase (1-s)/(1+s)^2", nonMinimum, 60, 2, 1,
       {std::nullopt, std::nullopt, 0.0, LastBandExit(nonMinimum, 60, 0.02),
        100 * (2 * std::exp(-0.5) - 1)},
       true},
  };
}

TEST(StepFigures, ClosedFormsWithinOneStep) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    std::vector<double> t, y;
    // The small allowance keeps the sample at end when k * kDt rounds to slightly more than it.
    for (long k = 0; k * kDt <= c.end + 1e-9; ++k) {
      t.push_back(k * kDt);
      y.push_back(c.y(k * kDt));
    }
    const StepFigures f = ComputeStepFigures(t, y, c.band);
    EXPECT_NEAR(f.final, c.final, 1e-6);
    EXPECT_EQ(f.settled, c.settled);
    if (c.exact.rise) {
      // ASSERT ends the test before an empty optional would be dereferenced.
      ASSERT_TRUE(f.riseTime.value);
      EXPECT_NEAR(*f.riseTime.value, *c.exact.rise, kDt);
    }
    if (c.exact.peakTime) {
      ASSERT_TRUE(f.peakTime.value);
      EXPECT_NEAR(*f.peakTime.value, *c.exact.peakTime, kDt);
    }
    ASSERT_TRUE(f.overshootPercent.value);
    EXPECT_NEAR(*f.overshootPercent.value, *c.exact.overshoot, 0.05);
    ASSERT_TRUE(f.settlingTime.value);
    EXPECT_NEAR(*f.settlingTime.value, *c.exact.settling, kDt);
    ASSERT_TRUE(f.undershootPercent.value);
    EXPECT_NEAR(*f.undershootPercent.value, *c.exact.undershoot, 0.05);
  }
}

TEST(StepFigures, NeverSettlingAndNoChangeNameTheGap) {
  std::vector<double> t, sine, impulse, ramp;
  for (long k = 0; k <= 2000; ++k) {
    t.push_back(k * kDt);
    sine.push_back(1 - std::cos(k * kDt));   // swings about 1 for ever
    impulse.push_back(k * kDt * std::exp(-k * kDt * 2));  // back to 0: no change
    ramp.push_back(k < 500 ? 0.0 : 1.0);     // a jump: the levels are reached at one step
  }
  const StepFigures swinging = ComputeStepFigures(t, sine, 2);
  EXPECT_FALSE(swinging.settled);
  EXPECT_FALSE(swinging.settlingTime.value);
  EXPECT_EQ(swinging.settlingTime.gap, FigureGap::NotSettled);
  // A rise time is still expected although the response never settles.
  EXPECT_TRUE(swinging.riseTime.value);

  const StepFigures back = ComputeStepFigures(t, impulse, 2);
  EXPECT_EQ(back.riseTime.gap, FigureGap::NoChange);
  EXPECT_EQ(back.settlingTime.gap, FigureGap::NoChange);
  // With no net change there is no step height to take a percentage of, while the time of the peak
  // remains defined.
  EXPECT_FALSE(back.overshootPercent.value);
  ASSERT_TRUE(back.peakTime.value);
  EXPECT_NEAR(*back.peakTime.value, 0.5, kDt);  // t e^(-2t) peaks at 1/2

  const StepFigures jump = ComputeStepFigures(t, ramp, 2);
  ASSERT_TRUE(jump.riseTime.value);
  // The jump lies between the samples at 4.99 and 5.00. Interpolated linearly, 10 % is reached at
  // 4.991 and 90 % at 4.999, which gives 0.008.
  EXPECT_NEAR(*jump.riseTime.value, 0.8 * kDt, 1e-9);
  ASSERT_TRUE(jump.settlingTime.value);
  // The 2 % band is entered at the level 0.98, that is 0.98 of a step after 4.99, at 4.9998.
  EXPECT_NEAR(*jump.settlingTime.value, 4.99 + 0.98 * kDt, 1e-9);
}

}  // namespace
}  // namespace tavo

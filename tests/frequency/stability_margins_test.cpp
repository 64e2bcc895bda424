// Gain and phase margins against the closed form of K / (s (1 + s) (1 + s/5)).
#include "frequency/stability_margins.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "frequency/frequency_fixture.h"

namespace tavo {
namespace {

struct Swept {
  std::unique_ptr<FrequencyModel> model;
  std::unique_ptr<SweepStorage> storage = std::make_unique<SweepStorage>();
  std::unique_ptr<ResponseTable> table = std::make_unique<ResponseTable>();
  int32_t n = 0;
};

// Swept from 0.01 to 100 rad/s on a coarse grid, so the refinement has to do the work.
Swept Sweep(std::unique_ptr<FrequencyModel> model, int32_t points) {
  Swept s;
  s.model = std::move(model);
  s.model->StartFrequency = 0.01f;
  s.model->EndFrequency = 100.0f;
  s.n = points;
  EXPECT_TRUE(Sweep(*s.model, 1.0f, points, *s.storage, *s.table, nullptr));
  PlotRanges ranges;
  DerivedValues(*s.table, points, ranges);
  return s;
}

std::unique_ptr<FrequencyModel> ThirdOrderLoop(double k) {
  return MakeModel({MakeBlock(CodeP, {k}, {1}), MakeBlock(CodeI, {1}, {2}), MakeBlock(CodePT1, {1, 1}, {3}),
                    MakeBlock(CodePT1, {1, 0.2}, {4})});
}

// |G(j w)| = 1 for the loop: w^2 (1 + w^2) (1 + w^2 / 25) = K^2, bisected.
double ExactGainCrossover(double k) {
  double lo = 1e-6, hi = 100;
  for (int i = 0; i < 200; ++i) {
    const double w = std::sqrt(lo * hi);
    (w * w * (1 + w * w) * (1 + w * w / 25) < k * k ? lo : hi) = w;
  }
  return std::sqrt(lo * hi);
}

TEST(StabilityMargins, ThirdOrderLoopAgainstClosedForm) {
  for (double k : {0.5, 2.0, 10.0}) {
    for (int32_t points : {40, 5000}) {
      SCOPED_TRACE("K = " + std::to_string(k) + ", " + std::to_string(points) + " points");
      const Swept s = Sweep(ThirdOrderLoop(k), points);
      const StabilityMargins m = FindStabilityMargins(*s.model, *s.table, s.n);
      // Phase -180 where atan w + atan(w / 5) = 90 deg: w = sqrt 5, |G| = K / 6 there.
      ASSERT_EQ(m.phaseCrossovers.size(), 1u);
      EXPECT_NEAR(m.phaseCrossovers[0], std::sqrt(5.0), std::sqrt(5.0) * 1e-6);
      ASSERT_TRUE(m.gainMarginDb);
      EXPECT_NEAR(*m.gainMarginDb, 20 * std::log10(6 / k), 1e-5);
      const double wc = ExactGainCrossover(k);
      ASSERT_TRUE(m.gainCrossover);
      EXPECT_NEAR(*m.gainCrossover, wc, wc * 1e-6);
      const double pm = 90 - (std::atan(wc) + std::atan(wc / 5)) * 180 / std::numbers::pi;
      ASSERT_TRUE(m.phaseMarginDeg);
      EXPECT_NEAR(*m.phaseMarginDeg, pm, 1e-4);
      EXPECT_EQ(*m.phaseMarginDeg < 0, k > 6);  // unstable beyond K = 6
    }
  }
}

TEST(StabilityMargins, CrossingsOutsideTheRangeAreInfinite) {
  // A lag of gain 0.5 never reaches |G| = 1 and never reaches -180 deg.
  const Swept lag = Sweep(MakeModel({MakeBlock(CodePT1, {0.5, 1}, {1})}), 500);
  const StabilityMargins m = FindStabilityMargins(*lag.model, *lag.table, lag.n);
  EXPECT_TRUE(m.phaseMarginInfinite());
  EXPECT_TRUE(m.gainMarginInfinite());
  EXPECT_FALSE(m.gainCrossover);
  EXPECT_TRUE(m.phaseCrossovers.empty());

  // 2 / (s (1 + s)) crosses |G| = 1 once; its phase only approaches -180 deg.
  const Swept gain = Sweep(MakeModel({MakeBlock(CodePT1, {2, 1}, {1}), MakeBlock(CodeI, {1}, {2})}), 500);
  const StabilityMargins g = FindStabilityMargins(*gain.model, *gain.table, gain.n);
  ASSERT_TRUE(g.gainCrossover);
  EXPECT_NEAR(*g.gainCrossover, std::sqrt((std::sqrt(17.0) - 1) / 2), 1e-6);
  EXPECT_TRUE(g.gainMarginInfinite());
}

}  // namespace
}  // namespace tavo

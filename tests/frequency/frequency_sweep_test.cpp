// The logarithmic grid, the derived values and the plot ranges.
#include "frequency/frequency_sweep.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "frequency_fixture.h"

namespace tavo {
namespace {

// Runs small models through Sweep and DerivedValues and checks the frequency grid, the stored
// points, the plot ranges, the decade limits and the phase. Run sets the frequencies in the model,
// sweeps n intervals into the fixture's table and derives the ranges from that same table, so a
// test reads both afterwards. Tests that need a progress callback or a refusal call Sweep
// directly. The factor turns a panel frequency into omega; this one is 2 pi in single precision,
// not kilohertz.
constexpr float kHz = 6.2831855f;

struct SweepTest : ::testing::Test {
  std::unique_ptr<SweepStorage> storage = std::make_unique<SweepStorage>();
  std::unique_ptr<ResponseTable> table = std::make_unique<ResponseTable>();
  PlotRanges ranges;

  // n counts intervals, so points 0 to n are filled. A failed ASSERT leaves only this helper; the
  // calling test goes on.
  void Run(FrequencyModel& m, double from, double to, int32_t n, float factor = kHz) {
    m.StartFrequency = from;
    m.EndFrequency = to;
    ASSERT_TRUE(Sweep(m, factor, n, *storage, *table, nullptr));
    DerivedValues(*table, n, ranges);
  }
};

TEST_F(SweepTest, TwoIntervalsGiveTheGeometricMean) {
  auto m = MakeModel({MakeBlock(CodeP, {1}, {1})});
  Run(*m, 0.1, 1000, 2, 1.0f);
  EXPECT_FLOAT_EQ(table->points[0].omega, 0.1f);
  // Four decades in two intervals give a factor of 100 each: 0.1, 10, 1000. A linear grid would
  // have 500.05 in the middle.
  EXPECT_FLOAT_EQ(table->points[1].omega, 10.0f);
  EXPECT_FLOAT_EQ(table->points[2].omega, 1000.0f);
  EXPECT_EQ(table->LastPointIndex, 2);
}

TEST_F(SweepTest, StoredValuesAreSinglesOfTheSweep) {
  auto m = MakeModel({MakeBlock(CodePT1, {2, 1}, {1})});
  Run(*m, 0.01, 10, 50);
  for (int k = 0; k <= 50; ++k) {
    const ResponsePoint& p = table->points[k];
    // Starting from the stored omega keeps the rounding of the grid out of the comparison.
    const long double w = p.omega;
    // Within single rounding of 2 / (1 + jw) at the stored omega.
    EXPECT_NEAR(p.re, static_cast<double>(2 / (1 + w * w)), 1e-6);
    EXPECT_NEAR(p.im, static_cast<double>(-2 * w / (1 + w * w)), 1e-6);
    EXPECT_FLOAT_EQ(p.magnitudeDb, static_cast<float>(20 * std::log10(std::hypot(double(p.re), double(p.im)))));
  }
  EXPECT_NEAR(table->points[0].omega, 0.0628318, 1e-6);
  EXPECT_NEAR(table->points[50].omega, 62.8318, 1e-4);
}

TEST_F(SweepTest, ProgressEveryTwentyPoints) {
  auto m = MakeModel({MakeBlock(CodePT1, {2, 1}, {1})});
  m->StartFrequency = 1;
  m->EndFrequency = 10;
  std::vector<std::string> index, value;
  // Points 0 to 45 report at 0, 20 and 40; the last point gets no call of its own. At omega 1 the
  // value is 2 / (1 + j) = 1 - j.
  ASSERT_TRUE(Sweep(*m, 1.0f, 45, *storage, *table, [&](const std::string& i, const std::string& v) {
    index.push_back(i);
    value.push_back(v);
  }));
  ASSERT_EQ(index.size(), 3u);
  EXPECT_EQ(index[0], "     0");
  EXPECT_EQ(index[2], "    40");
  EXPECT_EQ(value[0], "   1.00000 - j    1.00000");
}

TEST_F(SweepTest, RefusedRanges) {
  auto m = MakeModel({MakeBlock(CodeP, {1}, {1})});
  // One bad value per case: start zero, end negative, no interval, and one interval more than the
  // 5000 that LagLocusRangesWithEqualScales sweeps.
  for (auto [from, to, n] : {std::tuple{0.0, 1.0, 10}, {1.0, -1.0, 10}, {1.0, 2.0, 0}, {1.0, 2.0, 5001}}) {
    m->StartFrequency = from;
    m->EndFrequency = to;
    EXPECT_FALSE(Sweep(*m, kHz, n, *storage, *table, nullptr)) << from << " " << to << " " << n;
  }
}

TEST_F(SweepTest, PureGainRanges) {
  auto m = MakeModel({MakeBlock(CodeP, {1}, {1})});
  Run(*m, 0.01, 10, 100);
  EXPECT_EQ(ranges.PhaseMin, -0.7853982f);
  EXPECT_EQ(ranges.PhaseMax, 0.7853982f);
  // A constant 0 dB has no height, so the range opens by 1 on both sides.
  EXPECT_EQ(ranges.DbMin, -1);
  EXPECT_EQ(ranges.DbMax, 1);
  EXPECT_EQ(ranges.ReMin, 0);
  EXPECT_EQ(ranges.ReMax, 1);
  AddMagnitudeHeadroom(ranges);
  // The headroom is a tenth of the current span, so repeated calls add up: 1 + 0.2 = 1.2, then 1.2
  // + 0.22 = 1.42.
  EXPECT_FLOAT_EQ(ranges.DbMax, 1.2f);
  AddMagnitudeHeadroom(ranges);
  EXPECT_FLOAT_EQ(ranges.DbMax, 1.42f);
}

TEST_F(SweepTest, LargeGainWidensTheFlatRangeAgain) {
  auto m = MakeModel({MakeBlock(CodeP, {10}, {1})});
  Run(*m, 0.01, 10, 10);
  // A constant 20 dB gives -1 to 20, not 19 to 21.
  EXPECT_EQ(ranges.DbMin, -1);
  EXPECT_FLOAT_EQ(ranges.DbMax, 20);
}

TEST_F(SweepTest, PureIntegratorRanges) {
  auto m = MakeModel({MakeBlock(CodeI, {1}, {1})});
  Run(*m, 0.01, 10, 100);
  EXPECT_EQ(ranges.ReMin, 0);
  EXPECT_EQ(ranges.ReMax, 0);
  EXPECT_EQ(ranges.ImMax, 0);
  EXPECT_LT(ranges.ImMin, -2);  // -1 / (2 pi 0.01)
  EXPECT_EQ(ranges.PhaseMin, -90);
  // The phase is -90 at each point, yet the upper limit stays where the pure gain has it.
  EXPECT_EQ(ranges.PhaseMax, 0.7853982f);
}

TEST_F(SweepTest, LagLocusRangesWithEqualScales) {
  auto m = MakeModel({MakeBlock(CodePT1, {1, 1}, {1})});
  // The dense grid puts a point close to omega 1, where the imaginary part reaches its minimum of
  // -0.5.
  Run(*m, 0.01, 10, 5000);
  EXPECT_EQ(ranges.ReMin, 0);
  EXPECT_NEAR(ranges.ReMax, 0.996, 0.001);
  EXPECT_NEAR(ranges.ImMin, -0.5, 1e-6);
  EXPECT_EQ(ranges.ImMax, 0);
  EqualLocusScales(ranges);
  // ImMin stays and ImMax rises until both axes span the same: -0.5 + 0.996 = 0.496.
  EXPECT_FLOAT_EQ(ranges.ImMax, ranges.ImMin + ranges.ReMax - ranges.ReMin);
  EXPECT_NEAR(ranges.ImMax, 0.496, 0.001);
}

TEST_F(SweepTest, DecadesInThePanelUnit) {
  auto m = MakeModel({MakeBlock(CodeP, {1}, {1})});
  Run(*m, 0.01, 10, 624);
  const DecadeRange d = FrequencyDecades(*table, 624, kHz);
  EXPECT_EQ(d.lo, -2);
  EXPECT_EQ(d.hi, 1);
  Run(*m, 0.05, 2, 10, 1.0f);
  const DecadeRange e = FrequencyDecades(*table, 10, 1.0f);
  // log10(0.05) is about -1.3 and goes down to -2; log10(2) is about 0.3 and goes up to 1.
  EXPECT_EQ(e.lo, -2);
  EXPECT_EQ(e.hi, 1);
  struct Case {
    long double a;
    int32_t upper, lower;
  };
  // An overshoot of 0.0005 is taken as rounding and stays in the decade; 0.002 moves on to the
  // next one.
  for (const Case& c : {Case{1.0005L, 1, 1}, {1.002L, 2, 1}, {-0.5L, 0, -1}, {-1.0005L, -1, -1}, {-1.002L, -1, -2},
                        {0, 0, 0}}) {
    EXPECT_EQ(UpperDecade(c.a), c.upper) << static_cast<double>(c.a);
    EXPECT_EQ(LowerDecade(c.a), c.lower) << static_cast<double>(c.a);
  }
}

TEST(DecadeTest, ValuesNoIntegerHoldsStayBounded) {
  // log10 of an infinite or missing frequency: the conversion to an integer would be undefined.
  const long double values[] = {INFINITY, -INFINITY, NAN, 1e30L, -1e30L};
  for (long double v : values) {
    for (int32_t d : {UpperDecade(v), LowerDecade(v)}) {
      EXPECT_GE(d, -1001) << static_cast<double>(v);
      EXPECT_LE(d, 1001) << static_cast<double>(v);
    }
  }
}

TEST(PhaseTest, Quadrants) {
  struct Case {
    float re, im, deg;
  };
  // The origin gives -90 here, where atan2(0, 0) would give 0.
  const Case cases[] = {{-1, 0, 180}, {0, 0, -90}, {0, 2, 90}, {0, -2, -90}, {1, 1, 45}, {-1, 1, 135}, {-1, -1, -135}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(PhaseDegrees(c.re, c.im), c.deg) << c.re << " " << c.im;
}

TEST(PowTest, LogAndPower) {
  EXPECT_NEAR(static_cast<double>(Pow10(-2)), 0.01, 1e-18);
  EXPECT_NEAR(static_cast<double>(Pow10(3)), 1000, 1e-12);
  EXPECT_NEAR(static_cast<double>(Log10(1000)), 3, 1e-18);
  // NaN, where std::log10(0) gives minus infinity.
  EXPECT_TRUE(std::isnan(Log10(0)));
}

TEST_F(SweepTest, PointsWithoutValueTakeNoPartInTheRanges) {
  // An I block with TI = 0 before a gain: every point divides by zero.
  auto none = MakeModel({MakeBlock(CodeI, {0}, {1})});
  Run(*none, 1, 10, 4);
  EXPECT_EQ(table->undefinedCount, 5);
  EXPECT_FALSE(table->points[2].defined);
  EXPECT_EQ(ranges.DbMin, -1);
  EXPECT_EQ(ranges.DbMax, 1);
  EXPECT_EQ(ranges.ReMax, 1);
  for (int k = 0; k <= 4; ++k) {
    // Points without a value hold plain numbers, so the defined flag has to be asked, not the
    // value.
    EXPECT_EQ(table->points[k].re, 0);
    EXPECT_FALSE(std::isnan(table->points[k].magnitudeDb));
  }
}

}  // namespace
}  // namespace tavo

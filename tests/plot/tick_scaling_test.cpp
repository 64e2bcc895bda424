/*
 * Checks how a value range becomes an axis with round tick steps, and how the numbers on it are
 * written. ScaleAxis takes two bounds and returns an origin, a step and an interval count,
 * together with the same origin and step divided by a power of ten for the labels. AxisLabelText
 * then turns such a label value into text, using the step to decide whether decimals are needed.
 * Fixed cases pin exact results, a random sweep checks that the frame covers its range, and
 * degenerate ranges check that the results stay usable.
 */
#include "plot/tick_scaling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace tavo {
namespace {

// The upper bound comes first, as in the call to ScaleAxis. The field ticks counts intervals, so
// the frame ends at origin + ticks * step.
struct ScaleCase {
  float upper, lower;
  float origin, step;
  int32_t ticks;
  int32_t exponent;
  float labelOrigin, labelStep;
};

const ScaleCase kScaleCases[] = {
    {27.5f, 0, 0, 5, 6, 0, 0, 5},                 // frame 0..30, step from k = 3
    {1.3f, 0, 0, 0.2f, 7, 0, 0, 0.2f},            // k = 1; 6.5 rounds to 6, one more covers 1.3
    {25000, 0, 0, 5000, 5, 3, 0, 5},              // labels in thousands
    {8.1f, 5.4f, 5, 0.5f, 7, 0, 5, 0.5f},         // needs two more intervals than rnd(f / step)
    {1.3f, -1.3f, -1.5f, 0.5f, 6, 0, -1.5f, 0.5f},
    {9.6f, 0, 0, 2, 5, 0, 0, 2},                  // k > 9
    {6, 0, 0, 1, 6, 0, 0, 1},                     // 4 <= k <= 9
    {100, 0, 0, 20, 5, 0, 0, 20},                 // m = 100 keeps exponent 0
    {0, 27.5f, 0, 5, 6, 0, 0, 5},                 // bounds in either order
};

TEST(TickScaling, Cases) {
  for (const ScaleCase& c : kScaleCases) {
    SCOPED_TRACE(testing::Message() << c.lower << " .. " << c.upper);
    const AxisScale s = ScaleAxis(c.upper, c.lower);
    EXPECT_FLOAT_EQ(s.origin, c.origin);
    EXPECT_FLOAT_EQ(s.step, c.step);
    EXPECT_EQ(s.ticks, c.ticks);
    EXPECT_EQ(s.exponent, c.exponent);
    EXPECT_NEAR(s.labelOrigin, c.labelOrigin, 1e-5);
    EXPECT_FLOAT_EQ(s.labelStep, c.labelStep);
  }
}

TEST(TickScaling, ThousandthsFactorOutMinusThree) {
  // 32-bit m may give a fifth interval; the labels are what matters.
  const AxisScale s = ScaleAxis(0.002f, 0);
  EXPECT_EQ(s.exponent, -3);
  EXPECT_FLOAT_EQ(s.labelStep, 0.5f);
  EXPECT_NEAR(s.step, 0.0005f, 1e-9);
  EXPECT_TRUE(s.ticks == 4 || s.ticks == 5);
  // The fourth label is 3 * 0.5 = 1.50 and stands for 0.0015 once the exponent -3 is applied.
  EXPECT_EQ(AxisLabelText(s.labelOrigin + 3 * s.labelStep, s.labelStep, 2), "1.50");
}

// 0.02 is labelled as 20 thousandths and 200000 as 200 thousands, whereas 0.2 stays without a
// factor.
TEST(TickScaling, ExponentIsMultipleOfThreeTowardsLargerLabels) {
  struct Case { float upper; int32_t exponent; };
  const Case cases[] = {{0.02f, -3}, {0.2f, 0}, {2000, 3}, {200000, 3}, {2e6f, 6}, {2e-5f, -6}};
  for (const Case& c : cases) EXPECT_EQ(ScaleAxis(c.upper, 0).exponent, c.exponent) << c.upper;
}

// The fixed seed repeats the same sequence on each run. Where the added width is too small for a
// float of the size of a, b equals a, so the sweep can also meet ranges without width.
TEST(TickScaling, FrameCoversEveryRangeInWholeIntervals) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> mag(-6, 6), sign(-1, 1);
  for (int i = 0; i < 20000; ++i) {
    const float a = std::pow(10.0f, mag(rng)) * (sign(rng) < 0 ? -1 : 1);
    const float b = a + std::pow(10.0f, mag(rng));
    const AxisScale s = ScaleAxis(b, a);
    // The first tick may lie up to a thousandth of a step above the lower bound, plus 32-bit rounding.
    ASSERT_LE(s.origin, a + std::fabs(s.step) * 1e-3f + std::fabs(a) * 1e-6f) << a << " " << b;
    // No tolerance is allowed at the upper end: a curve that reaches b must not leave the frame.
    ASSERT_GE(s.origin + s.ticks * s.step, b) << a << " " << b;
    ASSERT_GE(s.ticks, 1);
    ASSERT_LE(s.ticks, 13) << a << " " << b;
    ASSERT_EQ(s.exponent % 3, 0);
  }
}

// A range without width is widened so that the value lies inside the frame; for 0 the frame is 0
// .. 1. For NaN and infinity no particular frame is expected, only a finite step.
TEST(TickScaling, ZeroWidthAndNonFiniteRangesStillScale) {
  const float values[] = {0, 5, -5, 1e6f, 3e30f};
  for (float v : values) {
    SCOPED_TRACE(v);
    const AxisScale s = ScaleAxis(v, v);
    EXPECT_GT(s.step, 0);
    EXPECT_LE(s.origin, v + std::fabs(v) * 1e-6f);
    EXPECT_GT(s.origin + s.ticks * s.step, v);
  }
  const AxisScale z = ScaleAxis(0, 0);
  EXPECT_FLOAT_EQ(z.origin, 0);
  EXPECT_FLOAT_EQ(z.origin + z.ticks * z.step, 1);
  const AxisScale n = ScaleAxis(NAN, 1);
  EXPECT_TRUE(std::isfinite(n.step));
  EXPECT_GE(n.ticks, 1);
  const AxisScale inf = ScaleAxis(INFINITY, 0);
  EXPECT_TRUE(std::isfinite(inf.step));
}

// The last three widths are below the smallest normal float, and 1.4e-45 is the smallest positive
// one, so a tenth of it is already zero. The limit of 1000 only guards against a runaway count.
TEST(TickScaling, RangesWhoseUnitUnderflowsKeepABoundedCount) {
  const float widths[] = {1e-30f, 1e-40f, 1e-44f, 1.4e-45f};
  for (float w : widths) {
    SCOPED_TRACE(w);
    for (const AxisScale& s : {ScaleAxis(w, 0), ScaleAxis(0, -w)}) {
      EXPECT_GE(s.ticks, 1);
      EXPECT_LE(s.ticks, 1000);
    }
  }
}

// A whole-numbered step suppresses the decimals even when two are asked for, and a tiny negative
// rest prints as 0.00 without a minus sign.
TEST(TickScaling, LabelTexts) {
  struct Case { float value, step; int decimals; const char* text; };
  const Case cases[] = {
      {25, 5, 2, "25"},   {0.6000001f, 0.2f, 2, "0.60"}, {0.6000001f, 0.2f, 1, "0.6"},
      {-1e-8f, 0.2f, 2, "0.00"}, {-135, 45, 1, "-135"}, {1.5f, 0.5f, 1, "1.5"},
  };
  for (const Case& c : cases) EXPECT_EQ(AxisLabelText(c.value, c.step, c.decimals), c.text);
}

// The width is a minimum: shorter numbers are padded on the left, longer ones are written in full
// and not cut.
TEST(TickScaling, StrFormatting) {
  EXPECT_EQ(StrReal(5, 6, 4), "5.0000");
  EXPECT_EQ(StrReal(-123, 6, 4), "-123.0000");
  EXPECT_EQ(StrReal(1.5, 10, 4), "    1.5000");
  EXPECT_EQ(StrReal(42, 1, 5), "42.00000");
  EXPECT_EQ(StrInt(7, 4), "   7");
  EXPECT_EQ(StrInt(12345, 4), "12345");
}

}  // namespace
}  // namespace tavo

// The coordinate system of the surface: axis placement, the step rule, ticks that name the values
// they mark, and degenerate ranges and axes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "plot/surface_axes.h"

namespace tavo {
namespace {

// The first callback gives 8 pixels per character and the second 12 for any text, so the tick
// layout does not depend on an installed font.
TextMetrics FixedMetrics() { return {[](const std::string& t) { return static_cast<int32_t>(8 * t.size()); }, [](const std::string&) { return 12; }}; }

// Each case expects a first tick on a whole multiple of the step and enough steps to reach the
// upper bound. For 0.3 .. 4.3 the ticks start at 0 and five steps of 1 end at 5; for 0 .. 95 five
// steps of 20 end at 100. The decimals belong to the number after the power of ten is taken out: a
// step of 500 with exponent 3 is written 0.5 and needs one decimal, while 0.002 with exponent -3
// is written 2 and needs none.
TEST(SurfaceAxes, StepRule) {
  struct Case {
    long double lower, upper, first, step;
    int32_t count, exponent, decimals;
  } cases[] = {
      {0, 4, 0, 1, 4, 0, 0},          {-4, 0, -4, 1, 4, 0, 0},     {0, 2, 0, 0.5L, 4, 0, 1},
      {0.3L, 4.3L, 0, 1, 5, 0, 0},    {0, 2000, 0, 500, 4, 3, 1},  {0, 0.01L, 0, 0.002L, 5, -3, 0},
      {-1, 1, -1, 0.5L, 4, 0, 1},     {0, 95, 0, 20, 5, 0, 0},
  };
  for (const Case& c : cases) {
    const TickStep s = TickStepRule(c.lower, c.upper);
    EXPECT_NEAR(static_cast<double>(s.first), static_cast<double>(c.first), 1e-12) << static_cast<double>(c.upper);
    EXPECT_NEAR(static_cast<double>(s.step), static_cast<double>(c.step), 1e-12) << static_cast<double>(c.upper);
    EXPECT_EQ(s.count, c.count) << static_cast<double>(c.upper);
    EXPECT_EQ(s.exponent, c.exponent) << static_cast<double>(c.upper);
    EXPECT_EQ(s.decimals, c.decimals) << static_cast<double>(c.upper);
  }
  // A range without width yields no steps, and its only position is the bound itself.
  const TickStep empty = TickStepRule(5, 5);
  EXPECT_EQ(empty.count, 0);
  EXPECT_EQ(empty.first, 5);
}

// The three axes run parallel to the screen edges, so a value fixes one pixel coordinate by simple
// proportion. Screen y grows downwards, which is why the two upright axes end at a smaller y than
// the origin.
SurfaceFrame StraightFrame() {
  SurfaceFrame f;
  f.origin = {100, 500};
  f.sigma = {{100, 500}, {500, 500}};      // 400 pixels to the right
  f.frequency = {{100, 500}, {100, 200}};  // 300 pixels up
  f.height = {{100, 500}, {100, 300}};     // 200 pixels up
  return f;
}

// Every number names the point its mark sits on.
TEST(SurfaceAxes, TicksSitWhereTheirValuesLie) {
  // The bounds come in pairs for sigma, frequency and height. Sigma starts off a whole step on
  // purpose, so a mark placed by tick number instead of by value would miss its pixel.
  const SurfaceAxisRanges r{0.3L, 4.3L, -1, 3, 0, 2};
  int32_t frequency = 0, sigma = 0, height = 0;
  for (const AxisTick& t : AxisTicks(StraightFrame(), r, FixedMetrics())) {
    const double value = std::strtod(t.text.c_str(), nullptr);
    // The ticks are told apart by geometry alone. The x > 100 condition loses no sigma tick,
    // because the first one, at 1, already lies at 100 + 400 * 0.7 / 4 = 170.
    if (t.mark.from.y == 500 && t.mark.from.x > 100) {  // sigma ticks run along the bottom
      ++sigma;
      EXPECT_EQ(t.mark.from.x, static_cast<int32_t>(std::nearbyint(100 + 400 * (value - 0.3) / 4))) << t.text;
      EXPECT_EQ(t.mark.to.y, 510);  // away from the frequency axis
    } else if (t.mark.to.x == 107) {
      ++frequency;
      // The value -1 belongs at y = 500 and 3 at y = 200, with 75 pixels between whole numbers.
      EXPECT_EQ(t.mark.from.y, static_cast<int32_t>(std::nearbyint(500 - 300 * (value + 1) / 4))) << t.text;
    } else {
      ++height;
      EXPECT_EQ(t.mark.to.x, 90);
      // The height 0.5 belongs at 500 - 200 * 0.5 / 2 = 450.
      EXPECT_EQ(t.mark.from.y, static_cast<int32_t>(std::nearbyint(500 - 200 * value / 2))) << t.text;
      EXPECT_TRUE(t.exponentText.empty());
    }
    // Numbers are padded on the left to seven characters; strtod above skips those blanks.
    EXPECT_EQ(t.text.size(), 7u);
  }
  EXPECT_EQ(sigma, 4);      // 1, 2, 3, 4 within 0.3 .. 4.3
  EXPECT_EQ(frequency, 5);  // -1 .. 3
  EXPECT_EQ(height, 5);     // 0, 0.5 .. 2
}

// Heights up to 2000 are written in thousands: the number ends in '*' and the exponent "3" is
// handed over as a separate text. Zero carries no power.
TEST(SurfaceAxes, LargeHeightsCarryTheirPowerOfTen) {
  const SurfaceAxisRanges r{0, 1, 0, 1, 0, 2000};
  bool sawFactor = false;
  for (const AxisTick& t : AxisTicks(StraightFrame(), r, FixedMetrics())) {
    if (t.mark.to.x != 90) continue;
    const double value = std::strtod(t.text.c_str(), nullptr);
    if (value == 0) {
      EXPECT_TRUE(t.exponentText.empty());
      continue;
    }
    sawFactor = true;
    EXPECT_EQ(t.exponentText, "3");
    EXPECT_EQ(t.text.back(), '*');
    // The number read back must be multiplied by 1000 before it is placed: 0.5 stands for 500 and
    // belongs at 500 - 200 * 500 / 2000 = 450.
    EXPECT_EQ(t.mark.from.y, static_cast<int32_t>(std::nearbyint(500 - 200 * value * 1000 / 2000))) << t.text;
  }
  // Without this check the test would also pass if no height tick had been found.
  EXPECT_TRUE(sawFactor);
}

// The height numbers start at 0 at the foot of the axis, not at the lowest height of the grid.
TEST(SurfaceAxes, HeightNumbersCountFromZero) {
  struct Case { long double zMin, zMax; std::vector<std::string> texts; std::string exponent; };
  const Case cases[] = {
      {0.5L, 2, {"    0.0", "    0.5", "    1.0", "    1.5", "    2.0"}, ""},
      {1.2L, 1.3L, {"    0.0", "    0.2", "    0.4", "    0.6", "    0.8", "    1.0", "    1.2"}, ""},
      {150, 2000, {"    0.0", "    0.5*", "    1.0*", "    1.5*", "    2.0*"}, "3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<double>(c.zMin) << " .. " << static_cast<double>(c.zMax));
    const SurfaceAxisRanges r{0, 1, 0, 1, c.zMin, c.zMax};
    std::vector<std::string> texts;
    for (const AxisTick& t : AxisTicks(StraightFrame(), r, FixedMetrics())) {
      if (t.mark.to.x != 90) continue;  // height ticks point left of the vertical axis
      // The factor 1000 is enough here because "3" is the only exponent in the table.
      const double value = std::strtod(t.text.c_str(), nullptr) * (t.exponentText.empty() ? 1 : 1000);
      // Only zMax enters the position, not zMin. With zMax = 1.3 the number 0.2 belongs at 500 -
      // 30.8, rounded to 469.
      EXPECT_EQ(t.mark.from.y, static_cast<int32_t>(std::nearbyint(500 - 200 * value / static_cast<double>(c.zMax))))
          << t.text;
      if (value != 0) {
        EXPECT_EQ(t.exponentText, c.exponent);
      }
      texts.push_back(t.text);
    }
    // Comparing the whole list also fixes order and count: for 1.3 the numbers stop at 1.2, since
    // 1.4 would lie beyond the axis.
    EXPECT_EQ(texts, c.texts);
  }
}

TEST(SurfaceAxes, EmptyRangesAndZeroLengthAxesStaySafe) {
  SurfaceFrame f;
  // All axis ends fall on one pixel, so both the pixel length and the value range that a position
  // is computed from are zero.
  f.origin = f.sigma.from = f.sigma.to = f.frequency.from = f.frequency.to = f.height.from = f.height.to = {50, 60};
  const SurfaceAxisRanges r{1, 1, 2, 2, 0, 0};
  const std::vector<AxisTick> ticks = AxisTicks(f, r, FixedMetrics());
  ASSERT_EQ(ticks.size(), 3u);  // one tick per axis, at its start
  for (const AxisTick& t : ticks) {
    EXPECT_EQ(t.mark.from.x, 50);
    EXPECT_EQ(t.mark.from.y, 60);
  }
  // The three texts also fix the order of the result: frequency, then sigma, then height.
  EXPECT_EQ(ticks[0].text, "      2");
  EXPECT_EQ(ticks[1].text, "      1");
  EXPECT_EQ(ticks[2].text, "      0");
}

// The first four azimuths lie in the middle of the quadrants, the others on their borders. At 0
// the flags equal those of 315, at 90 those of 135, and at both 180 and 270 those of 225.
TEST(SurfaceAxes, AxisFlagsAndTheMovedAxesOfTheStartView) {
  struct Case {
    long double azimuth;
    bool x, y, z;
  } cases[] = {{45, true, true, true}, {135, true, false, false}, {225, false, false, true}, {315, false, true, false},
               {0, false, true, false}, {90, true, false, false}, {180, false, false, true}, {270, false, false, true}};
  for (const Case& c : cases) {
    const AxisPlacement p = AxisFlags(c.azimuth);
    EXPECT_EQ(p.x, c.x) << static_cast<double>(c.azimuth);
    EXPECT_EQ(p.y, c.y) << static_cast<double>(c.azimuth);
    EXPECT_EQ(p.z, c.z) << static_cast<double>(c.azimuth);
  }
  SurfaceView v;
  SetUpView(v, -4, 0, 0, 4, 1279, 1023);
  const SurfaceFrame f = FrameAxes(v);
  EXPECT_EQ(f.sigma.from.x, f.origin.x);
  EXPECT_EQ(f.sigma.to.x, f.x.x);
  // The frequency axis is drawn at the far sigma end: from X to Y + X - O.
  EXPECT_EQ(f.frequency.from.x, f.x.x);
  EXPECT_EQ(f.frequency.to.x, f.y.x + f.x.x - f.origin.x);
  EXPECT_EQ(f.frequency.to.y, f.y.y + f.x.y - f.origin.y);
  EXPECT_EQ(f.height.to.x, f.z.x);
  EXPECT_LT(f.z.y, f.origin.y);  // height points up on the screen
}

}  // namespace
}  // namespace tavo

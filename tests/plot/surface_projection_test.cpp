// The eye, the projection, the view classes and the grid traversal of the 3D surface.
#include <gtest/gtest.h>

#include <cmath>

#include "plot/surface_projection.h"

namespace tavo {
namespace {

// The largest pixel coordinates, not the sizes: the picture is 1280 by 1024.
constexpr int32_t kMaxX = 1279, kMaxY = 1023;

SurfaceView DefaultView() {
  SurfaceView v;
  SetUpView(v, -4, 0, 0, 4, kMaxX, kMaxY);
  return v;
}

// The azimuth follows from the eye position: atan2(-60, 40) is -56.31 degrees, which is 303.69 in
// the range from 0 to 360. The screen origin uses integer division throughout, giving x = 426 -
// 150 = 276 and y = 664 + 100 = 764.
TEST(SurfaceView, DefaultRangesPutTheEyeAt40Minus60AndGiveClass7) {
  const SurfaceView v = DefaultView();
  EXPECT_DOUBLE_EQ(static_cast<double>(v.Ex), 40.0);
  EXPECT_DOUBLE_EQ(static_cast<double>(v.Ey), -60.0);
  EXPECT_NEAR(static_cast<double>(v.Ez), 19.32, 0.005);
  EXPECT_NEAR(static_cast<double>(v.Azimuth), 303.69, 0.005);
  EXPECT_NEAR(static_cast<double>(v.EyeDistance), std::sqrt(40.0 * 40 + 60 * 60 + 19.3185 * 19.3185), 0.01);
  EXPECT_EQ(v.ZoomX, 1000);
  EXPECT_EQ(v.OriginX, 1279 / 3 - 150);
  EXPECT_EQ(v.OriginY, 1023 * 65 / 100 + 100);
  ASSERT_EQ(ViewClass(v), 7);
  // Curve 1 is the lowest frequency, traversed from the last sigma index to the first.
  const int32_t n = 5;
  for (int32_t m = 1; m <= n; ++m) {
    // With n = 5 the point m = 1 is at j = 5 and m = 5 at j = 1. Indices count from 1, i along the
    // frequency and j along sigma.
    const GridIndex g = CurvePoint(7, n, 1, m);
    EXPECT_EQ(g.i, 1);
    EXPECT_EQ(g.j, n + 1 - m);
  }
  const PicturePoint first = Project(v, 1, 0, 0), last = Project(v, 0, 0, 0);
  // Running from high to low sigma therefore means running from right to left in the picture.
  EXPECT_GT(first.u, last.u);
}

TEST(SurfaceView, OriginProjectsToZeroAndHeightGoesUp) {
  const SurfaceView v = DefaultView();
  const PicturePoint o = Project(v, 0, 0, 0);
  EXPECT_NEAR(static_cast<double>(o.u), 0, 1e-15);
  EXPECT_NEAR(static_cast<double>(o.v), 0, 1e-15);
  EXPECT_GT(Project(v, 0.5, 0.5, 1).v, Project(v, 0.5, 0.5, 0).v);
  const ScreenPoint s = ToScreen(v, o);
  EXPECT_EQ(s.x, v.OriginX);
  EXPECT_EQ(s.y, v.OriginY);
}

// Scaled by 1000, 0.0005 becomes 0.5 and rounds to 0, 0.0015 becomes 1.5 and rounds to 2, and
// -0.0025 becomes -2.5 and rounds to -2. Rounding halves away from zero would give 101, 102 and 97
// for x instead of 100, 102 and 98.
TEST(SurfaceView, ToScreenRoundsHalvesToEvenAndSubtractsV) {
  SurfaceView v;
  v.ZoomX = v.ZoomY = 1000;
  v.OriginX = 100;
  v.OriginY = 200;
  struct Case {
    long double u, v;
    int32_t x, y;
  } cases[] = {{0.0005L, 0.0005L, 100, 200}, {0.0015L, 0.0015L, 102, 198}, {-0.0025L, -0.0025L, 98, 202},
               {0.25L, 0.1L, 350, 100}};
  for (const Case& c : cases) {
    const ScreenPoint s = ToScreen(v, {c.u, c.v});
    EXPECT_EQ(s.x, c.x) << static_cast<double>(c.u);
    EXPECT_EQ(s.y, c.y) << static_cast<double>(c.v);
  }
}

// Looking exactly along an axis must not leave a zero component, so the eye is moved by 1e-5 and
// the projection stays finite.
TEST(SurfaceView, AzimuthExactly90KeepsATinyButNonZeroHorizontalAxis) {
  SurfaceView v = DefaultView();
  v.Azimuth = 90;
  EyeFromAngles(v, false);
  EXPECT_EQ(v.Ex, 1e-5L);
  EXPECT_GT(v.Ey, 0);
  EXPECT_NE(v.Uy, 0);
  EXPECT_LT(std::fabs(v.Uy), 1e-5L);
  const PicturePoint p = Project(v, 1, 1, 1);
  EXPECT_TRUE(std::isfinite(p.u) && std::isfinite(p.v));
}

TEST(SurfaceView, ElevationChangeKeepsTheEyeDistance) {
  SurfaceView v = DefaultView();
  // The distance is read once before the loop, so an error that builds up over successive changes
  // of elevation would show as well.
  const long double distance = v.EyeDistance;
  for (long double e : {30.0L, 0.5L, 89.0L}) {
    v.Elevation = e;
    EyeFromAngles(v, true);
    const long double r = std::sqrt(v.Ex * v.Ex + v.Ey * v.Ey + v.Ez * v.Ez);
    EXPECT_NEAR(static_cast<double>(r), static_cast<double>(distance), 1e-9);
    // The elevation is recovered from the eye position, as the angle between its height and its
    // horizontal distance from the origin.
    EXPECT_NEAR(static_cast<double>(std::atan2(v.Ez, std::sqrt(v.Ex * v.Ex + v.Ey * v.Ey)) * 180 / M_PI),
                static_cast<double>(e), 1e-9);
  }
}

// Every class: its curves run with u decreasing (odd) or increasing (even), and the first curve is
// the one nearest to the eye.
TEST(SurfaceView, EveryViewClassTraversesInItsDirectionFromTheNearSide) {
  // There is one azimuth in each 45 degree sector, and the classes count the sectors from 1: 120
  // lies in the third and gives class 3.
  struct Case {
    long double azimuth;
    int32_t viewClass;
  } cases[] = {{30, 1}, {60, 2}, {120, 3}, {150, 4}, {210, 5}, {240, 6}, {300, 7}, {330, 8}};
  const int32_t n = 6;
  for (const Case& c : cases) {
    SurfaceView v = DefaultView();
    v.Azimuth = c.azimuth;
    EyeFromAngles(v, false);
    ASSERT_EQ(ViewClass(v), c.viewClass) << static_cast<double>(c.azimuth);
    // Grid indices 1 .. n are spread over 0 .. 1 before projecting, j as the first coordinate and
    // i as the second. With n = 6, j = 3 becomes 0.4.
    auto at = [&](int32_t k, int32_t m) {
      const GridIndex g = CurvePoint(c.viewClass, n, k, m);
      return Project(v, (g.j - 1) / static_cast<long double>(n - 1), (g.i - 1) / static_cast<long double>(n - 1), 0);
    };
    // The horizontal distance from the eye to the first point of curve k; the eye's height is left
    // out.
    auto distance = [&](int32_t k) {
      const GridIndex g = CurvePoint(c.viewClass, n, k, 1);
      const long double x = (g.j - 1) / static_cast<long double>(n - 1) - v.Ex, y = (g.i - 1) / static_cast<long double>(n - 1) - v.Ey;
      return std::sqrt(x * x + y * y);
    };
    for (int32_t k = 1; k <= n; ++k) {
      for (int32_t m = 2; m <= n; ++m) {
        if (IsOddViewClass(c.viewClass))
          EXPECT_LT(at(k, m).u, at(k, m - 1).u) << c.viewClass;
        else
          EXPECT_GT(at(k, m).u, at(k, m - 1).u) << c.viewClass;
      }
      // Strictly growing distances also rule out a curve that is visited twice.
      if (k > 1) {
        EXPECT_GT(distance(k), distance(k - 1)) << c.viewClass;
      }
    }
  }
}

// The offset is positive on both sides: at 180 degrees Ey is +1e-5 although Ex is negative. The
// other component keeps its natural sign, so at 270 Ey is negative.
TEST(SurfaceView, AnglesOnTheAxesUseTheSmallOffset) {
  struct Case {
    long double azimuth;
    bool exOffset, eyOffset;
    int exSign, eySign;
  } cases[] = {{0, false, true, 1, 1}, {90, true, false, 1, 1}, {180, false, true, -1, 1}, {270, true, false, 1, -1}};
  for (const Case& c : cases) {
    SurfaceView v = DefaultView();
    v.Azimuth = c.azimuth;
    EyeFromAngles(v, false);
    if (c.exOffset) {
      EXPECT_EQ(v.Ex, 1e-5L);
    }
    if (c.eyOffset) {
      EXPECT_EQ(v.Ey, 1e-5L);
    }
    EXPECT_EQ(v.Ex > 0 ? 1 : -1, c.exSign) << static_cast<double>(c.azimuth);
    EXPECT_EQ(v.Ey > 0 ? 1 : -1, c.eySign) << static_cast<double>(c.azimuth);
    // On a sector border either neighbouring class would do, so only the valid range 1 .. 8 is
    // required.
    EXPECT_GE(ViewClass(v), 1);
    EXPECT_LE(ViewClass(v), 8);
  }
}

}  // namespace
}  // namespace tavo

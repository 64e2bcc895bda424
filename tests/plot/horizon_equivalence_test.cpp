// The floating horizon must draw the same lines, bit for bit and in the same order, as the plain
// tracer in reference_horizon.cpp: whole surfaces in every view class, and random pictures whose
// curves fold back, repeat points, stand vertical or hold NaN.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "plot/floating_horizon.h"
#include "plot/surface_projection.h"
#include "reference_horizon.h"

namespace tavo {
namespace {

// Runs the tracer under test and the reference tracer over the same curves and compares what they
// hand to the line callback. Lines gathers one tracer's output in call order, ExpectSameLines sets
// two such lists side by side, and the two tests supply the pictures. The curve callback runs once
// for each tracer and has to give the same points both times, so heights and random points are
// computed into vectors beforehand, not inside the callback.
struct Drawn {
  PicturePoint a, b;
  int32_t colour;
};

// Ten bytes hold the value of an 80-bit x87 long double; the rest of its storage is padding
// without defined content and stays out of the comparison. Unlike ==, this tells 0 from -0 and
// lets a NaN match a NaN with the same bits.
bool SameBits(long double x, long double y) { return std::memcmp(&x, &y, 10) == 0; }

using Tracer = SurfaceDrawing (*)(int32_t, bool, const PictureCurveFn&, const PictureLineFn&, const KeyWaitingFn&);

std::vector<Drawn> Lines(Tracer trace, int32_t n, bool odd, const PictureCurveFn& curve) {
  std::vector<Drawn> out;
  trace(n, odd, curve, [&](PicturePoint a, PicturePoint b, int32_t colour) { out.push_back({a, b, colour}); },
        nullptr);
  return out;
}

// ASSERT leaves only this function, so callers ask HasFatalFailure before going on. The sizes are
// compared first because the loop indexes both lists by got's size.
void ExpectSameLines(int32_t n, bool odd, const PictureCurveFn& curve, const std::string& what) {
  const std::vector<Drawn> got = Lines(&TraceVisibleLines, n, odd, curve);
  const std::vector<Drawn> want = Lines(&reference::TraceVisibleLines, n, odd, curve);
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t k = 0; k < got.size(); ++k) {
    const Drawn &g = got[k], &w = want[k];
    // The message prints rounded doubles, so numbers that look alike there may still differ in
    // their last bits.
    ASSERT_TRUE(SameBits(g.a.u, w.a.u) && SameBits(g.a.v, w.a.v) && SameBits(g.b.u, w.b.u) &&
                SameBits(g.b.v, w.b.v) && g.colour == w.colour)
        << what << " line " << k << ": " << static_cast<double>(g.a.u) << "," << static_cast<double>(g.a.v)
        << " -> " << static_cast<double>(g.b.u) << "," << static_cast<double>(g.b.v) << " vs "
        << static_cast<double>(w.a.u) << "," << static_cast<double>(w.a.v) << " -> " << static_cast<double>(w.b.u)
        << "," << static_cast<double>(w.b.v);
  }
}

// Heights over the unit square: a pole-like spike, ripples, a ridge, a step and noise.
long double Height(int shape, long double x, long double y, std::mt19937& rng) {
  // x and y run from 0 to 1. Shape 0 peaks at (0.7, 0.3) with 1 / 0.02 / 50 = 1. The noise ignores
  // the position and advances rng, so its values depend on the order of the calls.
  switch (shape) {
    case 0: return 1.0L / (0.02L + (x - 0.7L) * (x - 0.7L) + (y - 0.3L) * (y - 0.3L)) / 50.0L;
    case 1: return 0.5L + 0.5L * std::sin(9 * x) * std::cos(7 * y);
    case 2: return std::fabs(x - y) < 0.1L ? 1.0L : 0.1L;
    case 3: return x > 0.5L ? 0.8L : 0.2L;
    default: return std::uniform_real_distribution<double>(0, 1)(rng);
  }
}

TEST(HorizonEquivalence, SurfacesInEveryViewClassDrawTheSameLines) {
  std::mt19937 rng(5);
  const long double azimuths[] = {0, 30, 90, 120, 180, 200, 270, 303.69L, 359};
  for (int32_t n : {2, 3, 7, 30, 90}) {
    for (int shape = 0; shape < 5; ++shape) {
      // Rows follow i and y, columns j and x: with n = 3, i = 2 and j = 3 fill index 5 for x = 1,
      // y = 0.5. The curve callback reads the grid by the same formula.
      std::vector<long double> z(static_cast<size_t>(n * n));
      for (int32_t i = 1; i <= n; ++i)
        for (int32_t j = 1; j <= n; ++j)
          z[static_cast<size_t>((i - 1) * n + (j - 1))] =
              Height(shape, (j - 1) / static_cast<long double>(n - 1), (i - 1) / static_cast<long double>(n - 1), rng);
      for (long double azimuth : azimuths) {
        for (long double elevation : {15.0L, 60.0L}) {
          SurfaceView view;
          SetUpView(view, -4, 0, 0, 4, 1279, 1023);
          view.Azimuth = azimuth;
          view.Elevation = elevation;
          EyeFromAngles(view, true);
          const int32_t viewClass = ViewClass(view);
          const PictureCurveFn curve = [&](int32_t k, std::vector<PicturePoint>& out) {
            for (int32_t m = 1; m <= n; ++m) {
              const GridIndex g = CurvePoint(viewClass, n, k, m);
              out.push_back(Project(view, (g.j - 1) / static_cast<long double>(n - 1),
                                    (g.i - 1) / static_cast<long double>(n - 1),
                                    z[static_cast<size_t>((g.i - 1) * n + (g.j - 1))]));
            }
          };
          ExpectSameLines(n, IsOddViewClass(viewClass), curve,
                          "n " + std::to_string(n) + " shape " + std::to_string(shape) + " azimuth " +
                              std::to_string(static_cast<double>(azimuth)) + " elevation " +
                              std::to_string(static_cast<double>(elevation)));
          if (HasFatalFailure()) return;
        }
      }
    }
  }
}

TEST(HorizonEquivalence, RandomPicturesDrawTheSameLines) {
  const long double nan = std::numeric_limits<long double>::quiet_NaN();
  // A generator per seed makes a picture depend on its seed alone, so the one named in a failure
  // can be rebuilt without the others.
  for (unsigned seed = 1; seed <= 300; ++seed) {
    std::mt19937 rng(seed);
    auto uni = [&](double a, double b) { return static_cast<long double>(std::uniform_real_distribution<double>(a, b)(rng)); };
    auto pick = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng); };
    const int32_t n = pick(2, 40);
    // Mostly falling u with a drift per curve; sometimes folds, repeats, vertical steps, NaN.
    std::vector<std::vector<PicturePoint>> curves(static_cast<size_t>(n));
    const long double drift = uni(-0.5, 0.5), rise = uni(-0.3, 0.6);
    for (int32_t k = 0; k < n; ++k) {
      long double u = k * drift + uni(-0.2, 0.2);
      for (int32_t m = 0; m < n; ++m) {
        // One of 41 values. Kinds 2 to 4 also take the ordinary step in u, so the walk goes on
        // behind a point that is replaced below.
        const int kind = pick(0, 40);
        if (kind == 0) u += uni(0, 2);         // folds back
        else if (kind == 1) u += 0;            // vertical step
        else u -= uni(0.01, 1);
        long double v = k * rise + uni(-1, 1);
        if (kind == 2) v = nan;
        PicturePoint p{u, v};
        if (kind == 3 && m > 0) p = curves[static_cast<size_t>(k)].back();  // a repeated point
        // The previous curve is already complete here, because the curves are filled one after the
        // other.
        if (kind == 4 && k > 0) p = curves[static_cast<size_t>(k - 1)][static_cast<size_t>(m)];  // on the last curve
        curves[static_cast<size_t>(k)].push_back(p);
      }
    }
    const PictureCurveFn curve = [&](int32_t k, std::vector<PicturePoint>& out) {
      // Curve numbers start at 1, the vector at 0.
      out = curves[static_cast<size_t>(k - 1)];
    };
    // The reference negates u for the even classes, so a picture that mostly falls in u on the odd
    // run mostly rises inside the even one.
    for (bool odd : {true, false}) {
      ExpectSameLines(n, odd, curve, "seed " + std::to_string(seed) + (odd ? " odd" : " even"));
      if (HasFatalFailure()) return;
    }
  }
}

}  // namespace
}  // namespace tavo

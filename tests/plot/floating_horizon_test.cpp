// The floating horizon: hand-worked small pictures, the mirror variant, whole surfaces whose hidden
// lines are known, stopping on a key, and inputs the construction has no answer for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>
#include <vector>

#include "plot/floating_horizon.h"
#include "plot/surface_projection.h"

namespace tavo {
namespace {

struct DrawnLine {
  long double u1, v1, u2, v2;
  int32_t colour;
};

struct Picture {
  std::vector<std::vector<PicturePoint>> curves;  // [k - 1][m - 1]
};

std::vector<DrawnLine> Trace(const Picture& p, bool odd, SurfaceDrawing* done = nullptr) {
  std::vector<DrawnLine> lines;
  const SurfaceDrawing d = TraceVisibleLines(
      static_cast<int32_t>(p.curves.size()), odd,
      [&](int32_t k, std::vector<PicturePoint>& out) { out = p.curves[static_cast<size_t>(k - 1)]; },
      [&](PicturePoint a, PicturePoint b, int32_t colour) { lines.push_back({a.u, a.v, b.u, b.v, colour}); },
      nullptr);
  if (done) *done = d;
  return lines;
}

void ExpectLines(const std::vector<DrawnLine>& got, const std::vector<DrawnLine>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t k = 0; k < want.size(); ++k) {
    EXPECT_NEAR(static_cast<double>(got[k].u1), static_cast<double>(want[k].u1), 1e-4) << "line " << k;
    EXPECT_NEAR(static_cast<double>(got[k].v1), static_cast<double>(want[k].v1), 1e-4) << "line " << k;
    EXPECT_NEAR(static_cast<double>(got[k].u2), static_cast<double>(want[k].u2), 1e-4) << "line " << k;
    EXPECT_NEAR(static_cast<double>(got[k].v2), static_cast<double>(want[k].v2), 1e-4) << "line " << k;
    EXPECT_EQ(got[k].colour, want[k].colour) << "line " << k;
  }
}

// A peak in the front curve; the second curve runs low behind it, the third high above all.
//   curve 1: (4,0) (2,5) (0,0)     curve 2: v = 1 at u 4.5 2.5 0.5     curve 3: v = 10 at u 5 3 1
// Curve 2 disappears behind the peak's right flank at u = 3.6 (v = 2.5 (4 - u) = 1) and stays
// hidden; the cross line of curve 3 from (3, 10) down to (2.5, 1) meets the flank
// (3.6, 1)-(2, 5) at u = 54 / 20.5.
Picture PeakPicture() {
  return {{{{4, 0}, {2, 5}, {0, 0}}, {{4.5L, 1}, {2.5L, 1}, {0.5L, 1}}, {{5, 10}, {3, 10}, {1, 10}}}};
}

std::vector<DrawnLine> PeakLines() {
  const long double cu = 54.0L / 20.5L, cv = (-44.0L * -2.5L - 10.0L * 18.0L) / (-20.5L);
  return {
      {4, 0, 2, 5, 0},       {2, 5, 0, 0, 0},                            // curve 1 whole
      {4.5L, 1, 4, 0, 0},    {4.5L, 1, 3.6L, 1, 0},                      // curve 2 up to the flank
      {5, 10, 4.5L, 1, 0},   {5, 10, 3, 10, 0},                          // curve 3, first step
      {3, 10, 1, 10, 0},     {1, 10, 0.5L, 1, 0},   {3, 10, cu, cv, 0},  // last step, cross line cut
  };
}

TEST(FloatingHorizon, PeakInFrontHidesWhatRunsBehindIt) { ExpectLines(Trace(PeakPicture(), true), PeakLines()); }

TEST(FloatingHorizon, EvenClassesDrawTheMirrorImageWithTheFirstCurveInColour6) {
  Picture mirrored = PeakPicture();
  for (auto& c : mirrored.curves)
    for (PicturePoint& p : c) p.u = -p.u;
  std::vector<DrawnLine> want = PeakLines();
  for (DrawnLine& l : want) {
    l.u1 = -l.u1;
    l.u2 = -l.u2;
  }
  want[0].colour = want[1].colour = 6;
  ExpectLines(Trace(mirrored, false), want);
}

// A wall in front (v = 10 over u 0..3), lower curves behind it shifted to larger u: only what lies
// to the right of the wall can be seen.
TEST(FloatingHorizon, WallHidesEverythingBehindIt) {
  const int32_t n = 5;
  Picture p;
  for (int32_t k = 0; k < n; ++k) {
    std::vector<PicturePoint> c;
    for (int32_t m = 0; m < n; ++m)
      c.push_back({(n - 1 - m) + 0.5L * k, k == 0 ? 10.0L : 0.1L * k});
    p.curves.push_back(c);
  }
  const std::vector<DrawnLine> lines = Trace(p, true);
  bool rightOfWallSeen = false;
  for (size_t k = n - 1; k < lines.size(); ++k) {
    EXPECT_GE(lines[k].u1, 4 - 1e-12L) << "line " << k;
    EXPECT_GE(lines[k].u2, 4 - 1e-12L) << "line " << k;
    if (lines[k].v1 < 1 && lines[k].v2 < 1 && lines[k].u1 > 4.5L) rightOfWallSeen = true;
  }
  EXPECT_TRUE(rightOfWallSeen);
}

TEST(FloatingHorizon, VerticalCrossLinesOfAStackOfCurvesAreAllDrawn) {
  // Each curve straight above the previous one: every cross line has du = 0.
  const int32_t n = 4;
  Picture p;
  for (int32_t k = 0; k < n; ++k) {
    std::vector<PicturePoint> c;
    for (int32_t m = 0; m < n; ++m) c.push_back({static_cast<long double>(n - 1 - m), static_cast<long double>(k)});
    p.curves.push_back(c);
  }
  const std::vector<DrawnLine> lines = Trace(p, true);
  EXPECT_EQ(lines.size(), static_cast<size_t>(2 * n * (n - 1)));  // every edge of the mesh
}

// Inputs without an answer: the drawing ends and stays within a few lines per step.
TEST(FloatingHorizon, DegenerateCurvesEndWithABoundedDrawing) {
  const long double nan = std::numeric_limits<long double>::quiet_NaN();
  auto make = [](int32_t n, auto point) {
    Picture p;
    for (int32_t k = 0; k < n; ++k) {
      std::vector<PicturePoint> c;
      for (int32_t m = 0; m < n; ++m) c.push_back(point(k, m));
      p.curves.push_back(c);
    }
    return p;
  };
  const std::vector<Picture> cases = {
      make(6, [](int32_t, int32_t) { return PicturePoint{0, 0}; }),                      // one point
      make(6, [](int32_t k, int32_t) { return PicturePoint{0, static_cast<long double>(k)}; }),  // du = 0
      make(6, [](int32_t k, int32_t m) { return PicturePoint{-1.5L * k - m, 0}; }),      // beyond the end
      make(6, [](int32_t k, int32_t m) { return PicturePoint{5.0L * k - m, (k + m) % 2 ? 3.0L : -3.0L}; }),
      make(6, [&](int32_t k, int32_t m) { return PicturePoint{(k + m) % 3 ? 1.0L * m : nan, 1.0L * k}; }),
  };
  for (size_t c = 0; c < cases.size(); ++c) {
    for (bool odd : {true, false}) {
      SurfaceDrawing done;
      const std::vector<DrawnLine> lines = Trace(cases[c], odd, &done);
      EXPECT_EQ(done.curves, 6) << "case " << c;
      EXPECT_LE(lines.size(), static_cast<size_t>(5 + 5 * 3 * 5)) << "case " << c;
    }
  }
}

// --- whole surfaces through the projection ---------------------------------------------------

using Segment = std::tuple<int32_t, int32_t, int32_t, int32_t>;

Segment Unordered(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (std::tie(x1, y1) > std::tie(x2, y2)) return {x2, y2, x1, y1};
  return {x1, y1, x2, y2};
}

SurfaceView ViewAt(long double azimuth) {
  SurfaceView v;
  SetUpView(v, -4, 0, 0, 4, 1279, 1023);
  if (azimuth >= 0) {
    v.Azimuth = azimuth;
    EyeFromAngles(v, false);
  }
  return v;
}

std::vector<Segment> MeshEdges(const SurfaceView& v, int32_t n) {
  std::vector<Segment> edges;
  auto at = [&](int32_t i, int32_t j) {
    return ToScreen(v, Project(v, (j - 1) / static_cast<long double>(n - 1), (i - 1) / static_cast<long double>(n - 1), 0));
  };
  for (int32_t i = 1; i <= n; ++i)
    for (int32_t j = 1; j <= n; ++j) {
      const ScreenPoint p = at(i, j);
      if (j < n) {
        const ScreenPoint q = at(i, j + 1);
        edges.push_back(Unordered(p.x, p.y, q.x, q.y));
      }
      if (i < n) {
        const ScreenPoint q = at(i + 1, j);
        edges.push_back(Unordered(p.x, p.y, q.x, q.y));
      }
    }
  std::sort(edges.begin(), edges.end());
  return edges;
}

TEST(DrawSurface, FlatPlaneHidesNothing) {
  struct Case {
    int32_t n;
    long double azimuth;  // < 0: the start view
  } cases[] = {{2, -1}, {3, -1}, {6, -1}, {6, 30}, {6, 150}, {6, 240}};
  for (const Case& c : cases) {
    const SurfaceView v = ViewAt(c.azimuth);
    std::vector<Segment> drawn;
    const SurfaceDrawing done = DrawSurface(
        v, c.n,
        [&](int32_t i, int32_t j) {
          return SurfacePoint3{(j - 1) / static_cast<long double>(c.n - 1), (i - 1) / static_cast<long double>(c.n - 1), 0};
        },
        [&](const SurfaceSegment& s) { drawn.push_back(Unordered(s.x1, s.y1, s.x2, s.y2)); }, nullptr);
    EXPECT_EQ(done.curves, c.n);
    std::sort(drawn.begin(), drawn.end());
    EXPECT_EQ(drawn, MeshEdges(v, c.n)) << "n " << c.n << " azimuth " << static_cast<double>(c.azimuth);
  }
}

TEST(DrawSurface, StartViewDrawsTheFirstCurveInColour0AndStopsAfterTheCurveWhenAKeyWaits) {
  const SurfaceView v = ViewAt(-1);
  const int32_t n = 6;
  std::vector<SurfaceSegment> drawn;
  int32_t asked = 0;
  const SurfaceDrawing done = DrawSurface(
      v, n,
      [&](int32_t i, int32_t j) {
        return SurfacePoint3{(j - 1) / static_cast<long double>(n - 1), (i - 1) / static_cast<long double>(n - 1), 0};
      },
      [&](const SurfaceSegment& s) { drawn.push_back(s); }, [&] { return ++asked == 2; });
  EXPECT_TRUE(done.stopped);
  EXPECT_EQ(done.curves, 2);
  ASSERT_EQ(drawn.size(), static_cast<size_t>((n - 1) + (2 * n - 1)));
  // Curve 1 of class 7 is i = 1 from j = n down to j = 1.
  const ScreenPoint start = ToScreen(v, Project(v, 1, 0, 0)), end = ToScreen(v, Project(v, 0, 0, 0));
  EXPECT_EQ(drawn.front().x1, start.x);
  EXPECT_EQ(drawn.front().y1, start.y);
  EXPECT_EQ(drawn[n - 2].x2, end.x);
  EXPECT_EQ(drawn[n - 2].y2, end.y);
  for (const SurfaceSegment& s : drawn) EXPECT_EQ(s.colour, 0);
}

}  // namespace
}  // namespace tavo

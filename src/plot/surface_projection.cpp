#include "plot/surface_projection.h"

#include <cmath>
#include <limits>

namespace tavo {

namespace {

constexpr long double kPi = 3.141592653589793238462643383279502884L;
// Stands in for a zero eye coordinate on the axes, so that the picture plane keeps both axes.
constexpr long double kAxisOffset = 1e-5L;

long double Radians(long double degrees) { return degrees * kPi / 180.0L; }

// Nearest int32, halves to even; beyond int32 the nearest end, NaN 0. The program never leaves the
// default rounding mode, so rint rounds as nearbyint without saving the floating-point state.
int32_t NearestInt(long double value) {
  if (std::isnan(value)) return 0;
  const long double r = std::rint(value);
  if (r <= static_cast<long double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  if (r >= static_cast<long double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(r);
}

int32_t ClampedSum(int64_t a, int64_t b) {
  const int64_t s = a + b;
  if (s < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  if (s > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(s);
}

}  // namespace

void SetUpView(SurfaceView& view, long double x1, long double x2, long double y1, long double y2, int32_t maxX,
               int32_t maxY) {
  view.Elevation = 15;
  // A reversed or empty range would put the eye behind or into the cube; the eye keeps its
  // direction and gets a distance from the magnitude of the ranges instead.
  const long double spanX = std::fabs(x2 - x1), spanY = std::fabs(y2 - y1);
  long double span = spanX > spanY ? spanX : spanY;
  if (!(span > 0) || !std::isfinite(span)) span = 1;
  view.Ex = 10 * span;
  view.Ey = 15 * span;
  view.HorizontalDistance = std::sqrt(view.Ex * view.Ex + view.Ey * view.Ey);
  view.Ez = view.HorizontalDistance * std::tan(Radians(view.Elevation));
  view.Azimuth = 360 - std::atan(std::fabs(view.Ey) / std::fabs(view.Ex)) * 180.0L / kPi;
  view.EyeDistance = view.Ez / std::sin(Radians(view.Elevation));
  view.ZoomX = view.ZoomY = 1000;
  view.OriginX = maxX / 3 - 150;
  view.OriginY = static_cast<int32_t>(static_cast<int64_t>(maxY) * 65 / 100 + 100);
  // The azimuth lies between 270 and 360: Ey negative.
  view.Ey = -view.Ey;
  UpdateProjection(view);
}

void EyeFromAngles(SurfaceView& view, bool elevationChanged) {
  const long double A = view.Azimuth;
  long double a;
  if (A > 0 && A < 90)
    a = A;
  else if (A > 90 && A < 180)
    a = 180 - A;
  else if (A > 180 && A < 270)
    a = A - 180;
  else if (A > 270 && A < 360)
    a = 360 - A;
  else if (A == 90 || A == 270)
    a = 89;
  else
    a = 1;  // exactly 0 or 180, and whatever lies outside 0..360
  if (elevationChanged) {
    view.HorizontalDistance = view.EyeDistance * std::cos(Radians(view.Elevation));
    view.Ez = view.EyeDistance * std::sin(Radians(view.Elevation));
  }
  view.Ex = view.HorizontalDistance * std::cos(Radians(a));
  view.Ey = view.HorizontalDistance * std::sin(Radians(a));
  if (A > 90 && A < 180) {
    view.Ex = -view.Ex;
  } else if (A > 180 && A < 270) {
    view.Ex = -view.Ex;
    view.Ey = -view.Ey;
  } else if (A > 270 && A < 360) {
    view.Ey = -view.Ey;
  } else if (A == 0) {
    view.Ey = kAxisOffset;
  } else if (A == 90) {
    view.Ex = kAxisOffset;
  } else if (A == 180) {
    view.Ex = -view.Ex;
    view.Ey = kAxisOffset;
  } else if (A == 270) {
    view.Ex = kAxisOffset;
    view.Ey = -view.Ey;
  }
  UpdateProjection(view);
}

void UpdateProjection(SurfaceView& view) {
  const long double rh = std::sqrt(view.Ex * view.Ex + view.Ey * view.Ey);
  const long double R = std::sqrt(rh * rh + view.Ez * view.Ez);
  if (!(rh > 0) || !(R > 0)) {
    view.Ux = view.Uy = view.Vx = view.Vy = view.Vz = 0;
    return;
  }
  view.Ux = -view.Ey / rh;
  view.Uy = view.Ex / rh;
  view.Vx = -view.Ex * view.Ez / (rh * R);
  view.Vy = -view.Ey * view.Ez / (rh * R);
  view.Vz = rh * rh / (rh * R);
}

PicturePoint Project(const SurfaceView& view, long double x, long double y, long double z) {
  const long double ex = view.Ex, ey = view.Ey, ez = view.Ez;
  // Q = E + t (X - E) on the plane (Q - E/2) . E = 0.
  const long double ee = ex * ex + ey * ey + ez * ez;
  const long double toward = (ex - x) * ex + (ey - y) * ey + (ez - z) * ez;
  if (!(std::fabs(toward) > 0) || !(view.Vz != 0)) return {};
  const long double t = ee / 2 / toward;
  const long double qy = ey / 2 + t * (y - ey);
  const long double qz = ez / 2 + t * (z - ez);
  PicturePoint p;
  p.v = qz / view.Vz;
  if (std::fabs(view.Uy) > 1e-99L) p.u = (qy - p.v * view.Vy) / view.Uy;
  return p;
}

ScreenPoint ToScreen(const SurfaceView& view, PicturePoint p) {
  ScreenPoint s;
  s.x = ClampedSum(NearestInt(p.u * view.ZoomX), view.OriginX);
  s.y = ClampedSum(view.OriginY, -static_cast<int64_t>(NearestInt(p.v * view.ZoomY)));
  return s;
}

int32_t ViewClass(const SurfaceView& view) {
  const long double c = view.Ex == 0.5L ? 9999999.0L : (view.Ey - 0.5L) / (view.Ex - 0.5L);
  const bool exPositive = view.Ex >= 0;
  if (c >= 0 && c < 1) return exPositive ? 1 : 5;
  if (c > -1 && c < 0) return exPositive ? 8 : 4;
  if (c <= -1) return exPositive ? 7 : 3;
  return view.Ey >= 0 ? 2 : 6;  // c >= 1 (and a NaN, which no finite eye gives)
}

GridIndex CurvePoint(int32_t viewClass, int32_t n, int32_t k, int32_t m) {
  const int32_t back = n + 1 - k, down = n + 1 - m;
  switch (viewClass) {
    case 1: return {down, back};
    case 2: return {back, down};
    case 3: return {back, m};
    case 4: return {down, k};
    case 5: return {m, k};
    case 6: return {k, m};
    case 7: return {k, down};
    default: return {m, back};  // class 8
  }
}

}  // namespace tavo

// The view of the 3D surface: the eye from azimuth and elevation, the central projection of the
// unit cube onto the picture plane, the picture-to-screen mapping, the view class that decides the
// drawing order, and the grid traversal of each class.
//
// Coordinates: the cube holds x (sigma), y (frequency) and z (height), each normalized to [0, 1].
// The picture plane passes through half the eye vector, perpendicular to it; u runs across it, v
// upward. Screen rows grow downward, so ToScreen subtracts v.
#pragma once

#include <cstdint>

namespace tavo {

struct PicturePoint {
  long double u = 0;
  long double v = 0;
};

struct ScreenPoint {
  int32_t x = 0;
  int32_t y = 0;
};

struct SurfaceView {
  long double Elevation = 15;  // degrees above the x-y plane
  long double Azimuth = 0;     // degrees around the z axis
  long double EyeDistance = 0;
  long double HorizontalDistance = 0;
  long double Ex = 0, Ey = 0, Ez = 0;
  int32_t ZoomX = 1000, ZoomY = 1000;  // pixels per picture unit
  int32_t OriginX = 0, OriginY = 0;    // screen pixel of the picture origin

  // Picture plane, derived from the eye by UpdateProjection.
  long double Ux = 0, Uy = 0;          // horizontal axis (no z component)
  long double Vx = 0, Vy = 0, Vz = 0;  // vertical axis
};

// The start of a surface command for the ranges in the panel's unit: elevation 15, the eye at
// (10, -15, tan 15 * sqrt(325)) times the larger range, zoom 1000, the origin from the screen size
// (maxX, maxY as the device reports them), and the projection.
void SetUpView(SurfaceView& view, long double x1, long double x2, long double y1, long double y2, int32_t maxX,
               int32_t maxY);

// Recomputes the eye after the viewer changed an angle: with elevationChanged the horizontal
// distance and the height come from EyeDistance and Elevation first. Then the projection.
void EyeFromAngles(SurfaceView& view, bool elevationChanged);

// The picture-plane axes for the current eye.
void UpdateProjection(SurfaceView& view);

// The picture-plane point of a point of the unit cube (the cube's origin gives (0, 0)). A point
// in the eye's own plane has no image; it gives (0, 0).
PicturePoint Project(const SurfaceView& view, long double x, long double y, long double z);

// (round(u * ZoomX) + OriginX, OriginY - round(v * ZoomY)), halves to even, clamped into int32.
ScreenPoint ToScreen(const SurfaceView& view, PicturePoint p);

// 1..8 from the eye's position: which family of grid lines is drawn and in which direction.
int32_t ViewClass(const SurfaceView& view);

// Odd classes traverse each curve with u decreasing, even classes with u increasing.
inline bool IsOddViewClass(int32_t viewClass) { return viewClass % 2 == 1; }

struct GridIndex {
  int32_t i = 1;  // frequency index 1..n
  int32_t j = 1;  // sigma index 1..n
};

// Point number m (1..n) of curve k (1..n) for the view class: curves run from the side nearest
// to the eye to the farthest.
GridIndex CurvePoint(int32_t viewClass, int32_t n, int32_t k, int32_t m);

}  // namespace tavo

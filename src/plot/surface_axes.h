// The coordinate system ("Kosy") of the 3D surface as geometry: where the three axes are drawn
// for the current view, and the tick marks and numbers along them. The viewer paints these; they
// need no screen.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "plot/surface_projection.h"

namespace tavo {

// Status bar texts of the viewer, in Windows-1252 as the screen's font draws them.
constexpr const char* kSurfaceTopBarText = "<Z>eichnen <P>arameter \xE4" "ndern <ESC>=ENDE";
constexpr const char* kSurfaceBottomBarText =
    "Pfeiltasten: Kosy drehen, auf, ab | NumLock : Kosy schieben | +- = Zoom in/out";
constexpr int32_t kSigmaAxisColour = 4;
constexpr int32_t kFrequencyAxisColour = 2;
constexpr int32_t kHeightAxisColour = 0;
constexpr int32_t kTickColour = 2;

// Which axes are moved parallel to the far side of the cube, by the azimuth in degrees.
struct AxisPlacement {
  bool x = false, y = false, z = false;
};
AxisPlacement AxisFlags(long double azimuth);

struct ScreenLine {
  ScreenPoint from, to;
};

struct SurfaceFrame {
  ScreenPoint origin;         // the picture origin
  ScreenPoint x, y, z;        // the cube's unit points on the three axes
  ScreenLine sigma;           // x axis, colour 4
  ScreenLine frequency;       // y axis, colour 2
  ScreenLine height;          // z axis, colour 0
};

// The three axes as DrawFrame draws them for the view.
SurfaceFrame FrameAxes(const SurfaceView& view);

// The step rule for one range: ticks at first + k * step, k = 0..count; labels divided by
// 10^exponent (a multiple of 3) with decimals decimals. A range of zero width, or one that is not
// finite, gives the single tick at lower (count 0, step 0).
struct TickStep {
  long double first = 0;
  long double step = 0;
  int32_t count = 0;
  int32_t exponent = 0;
  int32_t decimals = 0;
};
TickStep TickStepRule(long double lower, long double upper);

// One tick: the mark and its number; the height axis may carry the power of ten beside it.
struct AxisTick {
  ScreenLine mark;
  std::string text;
  ScreenPoint textAt;
  std::string exponentText;  // empty when the number carries no factor
  ScreenPoint exponentAt;
};

struct TextMetrics {
  std::function<int32_t(const std::string&)> width;
  std::function<int32_t(const std::string&)> height;
};

// The ranges the axes stand for, before normalization: sigma x1..x2, frequency y1..y2, height
// zMin..zMax (what the normalized heights 0..1 mean).
struct SurfaceAxisRanges {
  long double x1 = 0, x2 = 1, y1 = 0, y2 = 1, zMin = 0, zMax = 1;
};

// Ticks of the three axes in the order frequency, sigma, height. A tick sits where its value lies
// on the drawn axis, so every number names the point it marks; values outside the range are left
// out. The height axis is numbered from 0 to zMax. Numbers are fixed point in 7 characters; sigma
// and frequency show their plain values, the height numbers are divided by the power of ten, which
// is written beside them.
std::vector<AxisTick> AxisTicks(const SurfaceFrame& frame, const SurfaceAxisRanges& ranges, const TextMetrics& text);

}  // namespace tavo

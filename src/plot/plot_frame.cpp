/*
 * Converts world values to frame fractions and those to pixels, and builds the mapping this needs.
 * AreaMapping sets the pixel box first; SetFrameMargins then adds the label margins, which are
 * fractions of that box's width and height. FrameU and FrameV read the frame's origin and range,
 * while ScreenPixel and ScriptPixel share the same rounding and differ in y direction and offset.
 */
#include "plot/plot_frame.h"

#include <cmath>
#include <limits>

namespace tavo {

int32_t RoundHalfEven(double value) {
  const double r = std::rint(value);
  // The negated test also catches NaN, which ends at the lower limit; converting NaN or an
  // out-of-range double to int32_t would be undefined.
  if (!(r >= static_cast<double>(std::numeric_limits<int32_t>::min()))) return std::numeric_limits<int32_t>::min();
  if (r > static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(r);
}

void ResetPlotFrameStyle(PlotFrame& frame) {
  const PlotFrame fresh;
  frame.xAxisAt = fresh.xAxisAt;
  frame.yAxisAt = fresh.yAxisAt;
  frame.tickLength = fresh.tickLength;
  frame.arrowLength = fresh.arrowLength;
  frame.arrowWidth = fresh.arrowWidth;
  frame.xLabelGap = fresh.xLabelGap;
  frame.yLabelGap = fresh.yLabelGap;
  frame.textSize = fresh.textSize;
  frame.charScale = fresh.charScale;
  frame.font = fresh.font;
}

PlotArea ValidPlotArea(const PlotArea& a) {
  auto unit = [](float f) { return f >= 0.0f && f <= 1.0f; };
  // NaN fails the unit test and an inverted area has a negative width or height, so both fall back
  // to the whole surface.
  if (unit(a.left) && unit(a.top) && unit(a.right) && unit(a.bottom) && a.right - a.left >= 0.05f &&
      a.bottom - a.top >= 0.05f)
    return a;
  return PlotArea{0, 0, 1, 1};
}

FrameMapping AreaMapping(const PlotArea& a, int32_t maxX, int32_t maxY) {
  FrameMapping m;
  m.W = RoundHalfEven(static_cast<double>(maxX) * (a.right - a.left));
  m.H = RoundHalfEven(static_cast<double>(maxY) * (a.bottom - a.top));
  m.X0 = RoundHalfEven(static_cast<double>(a.left) * maxX);
  m.Y0 = RoundHalfEven(static_cast<double>(a.top) * maxY);
  return m;
}

void SetFrameMargins(FrameMapping& m, const PlotFrame& frame, int32_t labelWidth, int32_t labelHeight) {
  // A surface too small to hold a frame keeps the margins finite.
  const float w = m.W > 0 ? static_cast<float>(m.W) : 1.0f;
  const float h = m.H > 0 ? static_cast<float>(m.H) : 1.0f;
  m.marginLeft = static_cast<float>(labelWidth) / w + frame.yLabelGap;
  m.marginBottom = 2.0f * static_cast<float>(labelHeight) / h + frame.xLabelGap;
}

float FrameU(const PlotFrame& f, float x) { return (x - f.xOrigin) / f.xRange; }
float FrameV(const PlotFrame& f, float y) { return (y - f.yOrigin) / f.yRange; }
float WorldX(const PlotFrame& f, float u) { return f.xOrigin + u * f.xRange; }
float WorldY(const PlotFrame& f, float v) { return f.yOrigin + v * f.yRange; }

static int32_t PixelX(const FrameMapping& m, float u) {
  // With W = 1000 and marginLeft = 0.25, u = 0 lands at X0 + 200 and u = 1 at X0 + 1000.
  return m.X0 + RoundHalfEven(m.W * (static_cast<double>(u) + m.marginLeft) / (1.0 + m.marginLeft));
}
static int32_t UpwardY(const FrameMapping& m, float v) {
  return RoundHalfEven(m.H * (static_cast<double>(v) + m.marginBottom) / (1.0 + m.marginBottom));
}

// H + Y0 is the lower edge of the area; subtracting the already rounded upward distance keeps
// screen and script on matching pixel rows.
PlotPixel ScreenPixel(const FrameMapping& m, float u, float v) { return {PixelX(m, u), (m.H + m.Y0) - UpwardY(m, v)}; }
PlotPixel ScriptPixel(const FrameMapping& m, float u, float v) { return {PixelX(m, u), UpwardY(m, v)}; }

float FrameUnitsPerPixelX(const FrameMapping& m) {
  // The slope of PixelX inverted, without its rounding; an empty surface gives 0 instead of a
  // division by zero.
  return m.W > 0 ? static_cast<float>((1.0 + m.marginLeft) / m.W) : 0.0f;
}
float FrameUnitsPerPixelY(const FrameMapping& m) {
  return m.H > 0 ? static_cast<float>((1.0 + m.marginBottom) / m.H) : 0.0f;
}

}  // namespace tavo

// The four frame set-ups and the world line.
#include <algorithm>
#include <cmath>

#include "plot/axis_drawing.h"
#include "plot/plot_layer.h"
#include "plot/tick_scaling.h"

namespace tavo {

namespace {

// Style reset, mapping of the area and the axis text style; the margins need that style's metrics.
void BeginFrame(PlotLayer& layer, const PlotArea& area) {
  PlotFrame& f = layer.frame;
  ResetPlotFrameStyle(f);
  PlotSink& sink = ActiveSink(layer);
  const int32_t maxX = sink.MaxX(), maxY = sink.MaxY();
  layer.mapping = AreaMapping(ValidPlotArea(area), maxX, maxY);
  // The size is a percentage of the surface height in integer arithmetic: textSize 2 with maxY 480
  // gives 9.
  sink.SetTextStyle(f.font, 0, static_cast<int>(f.textSize) * maxY / 100);
  SetFrameMargins(layer.mapping, f, sink.TextWidth("9999999"), sink.TextHeight("9"));
}

// The world width is the interval count times the step, so the right edge falls on a tick. The
// division needs s.ticks above zero.
void ApplyXScale(PlotFrame& f, const AxisScale& s) {
  f.xTicks = s.ticks;
  f.xTickSpacing = 1.0f / static_cast<float>(s.ticks);
  f.xLabelOrigin = s.labelOrigin;
  f.xLabelStep = s.labelStep;
  f.xExponent = s.exponent;
  f.xOrigin = s.origin;
  f.xRange = static_cast<float>(s.ticks) * s.step;
}

void ApplyYScale(PlotFrame& f, const AxisScale& s) {
  f.yTicks = s.ticks;
  f.yTickSpacing = 1.0f / static_cast<float>(s.ticks);
  f.yLabelOrigin = s.labelOrigin;
  f.yLabelStep = s.labelStep;
  f.yExponent = s.exponent;
  f.yOrigin = s.origin;
  f.yRange = static_cast<float>(s.ticks) * s.step;
}

// One interval per decade; an empty or inverted decade range still gets one decade.
void ApplyDecades(PlotFrame& f, int32_t lo, int32_t hi) {
  if (hi <= lo) hi = lo + 1;
  f.xTicks = hi - lo;
  f.xTickSpacing = 1.0f / static_cast<float>(f.xTicks);
  // World x is already the decade exponent, so label origin and world origin are the same number
  // and one interval is one unit wide.
  f.xLabelOrigin = static_cast<float>(lo);
  f.xLabelStep = 1;
  f.xExponent = 0;
  f.xOrigin = static_cast<float>(lo);
  f.xRange = static_cast<float>(f.xTicks);
}

// The frame v of world y = 0, kept on the frame when 0 lies outside it.
float AxisAtZero(const PlotFrame& f) { return std::clamp(FrameV(f, 0.0f), 0.0f, 1.0f); }

void DrawLinearAxes(PlotLayer& layer) {
  DrawAxisLines(layer);
  DrawLinearXTicks(layer);
  DrawLinearYTicks(layer);
}

}  // namespace

void PositivePlotFrame(PlotLayer& layer, const PlotArea& area, float xMin, float xMax, float yMin, float yMax) {
  BeginFrame(layer, area);
  PlotFrame& f = layer.frame;
  // ScaleAxis takes the upper limit first, then the lower.
  ApplyXScale(f, ScaleAxis(xMax, xMin));
  ApplyYScale(f, ScaleAxis(yMax, yMin));
  // Any other yMin keeps the 0.5 that BeginFrame restored.
  if (yMin == 0.0f) f.xAxisAt = 0;
  DrawLinearAxes(layer);
}

void LinearPlotFrame(PlotLayer& layer, const PlotArea& area, float xMin, float xMax, float yMin, float yMax) {
  BeginFrame(layer, area);
  PlotFrame& f = layer.frame;
  const float r = (yMax - yMin) / 20.0f;
  const float top = yMax >= 0 ? yMax + r : r;
  // For yMin = 2 and yMax = 10, r is 0.4, top 10.4 and bottom -0.42, so zero lies inside. A wholly
  // negative range gets top = r, just above zero, to the same end.
  const float bottom = yMin > 0 ? -(top - yMin) / 20.0f : yMin - (top - yMin) / 20.0f;
  ApplyYScale(f, ScaleAxis(top, bottom));
  ApplyXScale(f, ScaleAxis(xMax + (xMax - xMin) / 20.0f, xMin));
  // Must follow ApplyYScale, since FrameV reads yOrigin and yRange.
  f.xAxisAt = AxisAtZero(f);
  f.yAxisAt = 0;
  DrawLinearAxes(layer);
}

void DecadeMagnitudeFrame(PlotLayer& layer, const PlotArea& area, int32_t loDecade, int32_t hiDecade, float yMin,
                          float yMax) {
  BeginFrame(layer, area);
  PlotFrame& f = layer.frame;
  ApplyDecades(f, loDecade, hiDecade);
  const float r = (yMax - yMin) / 20.0f;
  const float top = yMax >= 0 ? yMax + r : r;
  // The lower limit goes in without extra room; a range wholly below zero still has its top at r
  // and so takes zero in.
  ApplyYScale(f, ScaleAxis(top, yMin));
  f.xAxisAt = AxisAtZero(f);
  f.yAxisAt = 0;
  DrawAxisLines(layer);
  DrawDecadeXTicks(layer, loDecade);
  DrawLinearYTicks(layer);
}

void DecadePhaseFrame(PlotLayer& layer, const PlotArea& area, int32_t loDecade, int32_t hiDecade, float phaseMin,
                      float phaseMax) {
  BeginFrame(layer, area);
  PlotFrame& f = layer.frame;
  ApplyDecades(f, loDecade, hiDecade);
  const float lo = phaseMin;
  const float top = phaseMax + (phaseMax - phaseMin) / 10.0f;
  const float d = top - lo;
  // A phase from -180 to 0 gives top = 18 and d = 198, hence steps of 45.
  const float step = d >= 900 ? 180 : d >= 450 ? 90 : d >= 150 ? 45 : d >= 30 ? 15 : d >= 20 ? 5 : d >= 10 ? 2 : 1;
  // Truncation goes toward zero, so a negative lo can give an origin above it: -100 with step 45
  // gives -90, which the next line lowers to -135.
  float origin = std::trunc(lo / step) * step;
  if (origin > lo) origin -= step;
  // At least one interval keeps the tick spacing finite when d is zero. For -180 to 0, 198 / 45
  // rounds to 4 intervals, which end at 0; the loop adds a fifth to cover 18.
  int32_t ticks = std::max(1, RoundHalfEven(d / step));
  // The origin may lie up to a step below lo, so one more interval is not always enough.
  for (int guard = 0; origin + static_cast<float>(ticks) * step < top && guard < 1000; ++guard) ++ticks;
  f.yTicks = ticks;
  f.yTickSpacing = 1.0f / static_cast<float>(ticks);
  f.yLabelOrigin = origin;
  f.yLabelStep = step;
  f.yExponent = 0;
  f.yOrigin = origin;
  f.yRange = static_cast<float>(ticks) * step;
  f.xAxisAt = 0;
  f.yAxisAt = 0;
  DrawAxisLines(layer);
  DrawDecadeXTicks(layer, loDecade);
  DrawLinearYTicks(layer);
}

void WorldLine(PlotLayer& layer, float x1, float y1, float x2, float y2) {
  const PlotFrame& f = layer.frame;
  PlotSink& sink = ActiveSink(layer);
  // Both ends go through the same sink's PixelOf, which decides the y direction. Frame and mapping
  // must come from an earlier frame set-up; points outside 0..1 are passed on unclipped.
  sink.Line(sink.PixelOf(layer.mapping, FrameU(f, x1), FrameV(f, y1)),
            sink.PixelOf(layer.mapping, FrameU(f, x2), FrameV(f, y2)));
}

}  // namespace tavo

/*
 * Draws axes in frame coordinates, where u and v run from 0 to 1 across the plot, and leaves the
 * conversion to pixels to two helpers that map points through the layer's mapping to the active
 * sink. The tick routines take positions, label values and exponents from the layer's frame and
 * change nothing in it. Each draws marks and labels first, then the grid in a second pass, so the
 * line type switches to dotted once and returns to solid at the end. The marks use whatever line
 * type is active on entry, so solid must be set before, as the axis lines do.
 */
#include "plot/axis_drawing.h"

#include <cmath>

#include "plot/plot_layer.h"
#include "plot/tick_scaling.h"

namespace tavo {

// Only the anchor point is converted; the text keeps its pixel size. Offsets that depend on a
// text's size must therefore be turned into frame units first.
void FrameText(PlotLayer& layer, float u, float v, int horizontal, int vertical, const std::string& text) {
  PlotSink& sink = ActiveSink(layer);
  sink.Text(sink.PixelOf(layer.mapping, u, v), horizontal, vertical, text);
}

void FrameLine(PlotLayer& layer, float u1, float v1, float u2, float v2) {
  PlotSink& sink = ActiveSink(layer);
  sink.Line(sink.PixelOf(layer.mapping, u1, v1), sink.PixelOf(layer.mapping, u2, v2));
}

namespace {

void Arrowhead(PlotLayer& layer, float baseU1, float baseV1, float baseU2, float baseV2, float tipU, float tipV) {
  PlotSink& sink = ActiveSink(layer);
  const FrameMapping& m = layer.mapping;
  sink.FilledTriangle(sink.PixelOf(m, baseU1, baseV1), sink.PixelOf(m, baseU2, baseV2), sink.PixelOf(m, tipU, tipV));
}

float TextHeightU(PlotLayer& layer) {  // one text height in frame units along v
  return static_cast<float>(ActiveSink(layer).TextHeight("9")) * FrameUnitsPerPixelY(layer.mapping);
}

}  // namespace

void DrawAxisLines(PlotLayer& layer) {
  const PlotFrame& f = layer.frame;
  ActiveSink(layer).SetLineType(PlotLineType::Solid);
  FrameLine(layer, 0, f.xAxisAt, 1, f.xAxisAt);
  // The base lies half an arrow width either side of the axis and the tip meets the line's end at
  // 1. Length is measured along the axis and width across it, so the two arrowheads differ in
  // pixels when the u and v scales differ.
  Arrowhead(layer, 1 - f.arrowLength, f.xAxisAt - f.arrowWidth / 2, 1 - f.arrowLength, f.xAxisAt + f.arrowWidth / 2, 1,
            f.xAxisAt);
  FrameLine(layer, f.yAxisAt, 0, f.yAxisAt, 1);
  Arrowhead(layer, f.yAxisAt - f.arrowWidth / 2, 1 - f.arrowLength, f.yAxisAt + f.arrowWidth / 2, 1 - f.arrowLength,
            f.yAxisAt, 1);
}

void PowerOfTenText(PlotLayer& layer, float u, float v, const std::string& base, int32_t exponent) {
  PlotSink& sink = ActiveSink(layer);
  FrameText(layer, u, v, TextCentre, TextTop, base);
  // The base is centred on u, so half its width, converted from pixels, gives its right edge,
  // where the exponent starts.
  const float right = u + static_cast<float>(sink.TextWidth(base)) / 2 * FrameUnitsPerPixelX(layer.mapping);
  FrameText(layer, right, v + TextHeightU(layer) / 2, TextLeft, TextTop, std::to_string(exponent));
}

void DrawLinearXTicks(PlotLayer& layer) {
  const PlotFrame& f = layer.frame;
  PlotSink& sink = ActiveSink(layer);
  const float labelV = f.xAxisAt - f.xLabelGap;
  // Positions are multiplied out from i, so rounding does not add up. Five ticks 0.2 apart lie at
  // 0 to 0.8, with none at 1.
  for (int32_t i = 0; i < f.xTicks; ++i) {
    const float u = static_cast<float>(i) * f.xTickSpacing;
    FrameLine(layer, u, f.xAxisAt - f.tickLength / 2, u, f.xAxisAt + f.tickLength / 2);
    if (i == 0 && f.xAxisAt != 0) continue;  // would run into the y labels
    const float value = f.xLabelOrigin + static_cast<float>(i) * f.xLabelStep;
    FrameText(layer, u, labelV, TextCentre, TextTop, AxisLabelText(value, f.xLabelStep, 2));
  }
  // One text height below the top of the labels, so it does not share their row.
  if (f.xExponent != 0) PowerOfTenText(layer, 1 - f.xTickSpacing / 3, labelV - TextHeightU(layer), "10", f.xExponent);
  sink.SetLineType(PlotLineType::Dotted);
  for (int32_t i = 0; i < f.xTicks; ++i) {
    const float u = static_cast<float>(i) * f.xTickSpacing;
    FrameLine(layer, u, 0, u, 1);
  }
  sink.SetLineType(PlotLineType::Solid);
}

void DrawLinearYTicks(PlotLayer& layer) {
  const PlotFrame& f = layer.frame;
  PlotSink& sink = ActiveSink(layer);
  const float labelU = f.yAxisAt - f.yLabelGap;
  for (int32_t i = 0; i < f.yTicks; ++i) {
    const float v = static_cast<float>(i) * f.yTickSpacing;
    FrameLine(layer, f.yAxisAt - f.tickLength / 2, v, f.yAxisAt + f.tickLength / 2, v);
    const float value = f.yLabelOrigin + static_cast<float>(i) * f.yLabelStep;
    FrameText(layer, labelU, v, TextRight, TextMiddle, AxisLabelText(value, f.yLabelStep, 1));
  }
  if (f.yExponent != 0) {
    // Left of the top of the y axis, in the column of the labels.
    const std::string exponent = std::to_string(f.yExponent);
    const float pu = FrameUnitsPerPixelX(layer.mapping);
    // Places the exponent's right edge at labelU, where the right-aligned labels end. With "10" 14
    // pixels wide and the exponent 10, the base is centred 17 pixels left of labelU and ends 10
    // pixels left of it.
    const float u = labelU - (static_cast<float>(sink.TextWidth(exponent)) +
                              static_cast<float>(sink.TextWidth("10")) / 2) * pu;
    PowerOfTenText(layer, u, 1 - f.yTickSpacing / 3, "10", f.yExponent);
  }
  sink.SetLineType(PlotLineType::Dotted);
  for (int32_t i = 0; i < f.yTicks; ++i) {
    const float v = static_cast<float>(i) * f.yTickSpacing;
    FrameLine(layer, 0, v, 1, v);
  }
  sink.SetLineType(PlotLineType::Solid);
}

void DrawDecadeXTicks(PlotLayer& layer, int32_t loDecade) {
  const PlotFrame& f = layer.frame;
  PlotSink& sink = ActiveSink(layer);
  const float labelV = f.xAxisAt - f.xLabelGap;
  const bool fine = f.xTicks <= 2;  // few decades: grid and labels at the minor positions too
  // Position of k times the decade's start on the log scale: with a spacing of 0.5, decade 1 and k
  // = 5 give (1 + 0.699) * 0.5, about 0.85.
  auto minorU = [&](int32_t decade, int k) {
    return (static_cast<float>(decade) + static_cast<float>(std::log10(static_cast<double>(k)))) * f.xTickSpacing;
  };
  // Runs to xTicks inclusive because n decades have n + 1 bounds; the break keeps minor ticks from
  // being drawn past the last one.
  for (int32_t i = 0; i <= f.xTicks; ++i) {
    const float u = static_cast<float>(i) * f.xTickSpacing;
    FrameLine(layer, u, f.xAxisAt - f.tickLength / 2, u, f.xAxisAt + f.tickLength / 2);
    PowerOfTenText(layer, u, labelV, "10", loDecade + i);  // every decade, the first one too
    if (i == f.xTicks) break;
    for (int k = 2; k <= 9; ++k) {
      const float mu = minorU(i, k);
      FrameLine(layer, mu, f.xAxisAt - f.tickLength / 4, mu, f.xAxisAt + f.tickLength / 4);
      if (fine && (k == 2 || k == 5)) PowerOfTenText(layer, mu, labelV, std::to_string(k) + "*10", loDecade + i);
    }
  }
  sink.SetLineType(PlotLineType::Dotted);
  for (int32_t i = 0; i < f.xTicks; ++i) {
    FrameLine(layer, static_cast<float>(i) * f.xTickSpacing, 0, static_cast<float>(i) * f.xTickSpacing, 1);
    if (!fine) continue;
    for (int k = 2; k <= 9; ++k) FrameLine(layer, minorU(i, k), 0, minorU(i, k), 1);
  }
  sink.SetLineType(PlotLineType::Solid);
}

}  // namespace tavo

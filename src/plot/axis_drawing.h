// Axes of the current frame: lines with arrowheads, tick marks, the dotted grid, the labels and the
// power of ten of each axis. The frame set-ups call these; they are public for plots that redraw axes.
#pragma once

#include <string>

#include "plot/plot_sink.h"

namespace tavo {

struct PlotLayer;

// Text at a frame point through the active sink. Texts are written in the axis text style.
void FrameText(PlotLayer& layer, float u, float v, int horizontal, int vertical, const std::string& text);
// A line between two frame points through the active sink.
void FrameLine(PlotLayer& layer, float u1, float v1, float u2, float v2);

// Both axis lines with their arrowheads (at u = 1 on the x axis, v = 1 on the y axis).
void DrawAxisLines(PlotLayer& layer);
// Ticks, grid and labels of a linear x axis; the label of tick 0 only when the x axis lies at the
// bottom. Then "10" and the exponent near the axis end when the exponent is not 0.
void DrawLinearXTicks(PlotLayer& layer);
// Ticks, grid and labels (one decimal below a step of 1) of a linear y axis, and its exponent.
void DrawLinearYTicks(PlotLayer& layer);
// A decade x axis: each decade a major tick labelled "10" with its exponent raised, minor ticks at
// 2..9; with at most two decades the minor positions get grid lines and 2 and 5 get labels "2*10"
// and "5*10" with the exponent.
void DrawDecadeXTicks(PlotLayer& layer, int32_t loDecade);

// A base text with its exponent raised half a text height at its right ("10" and "-3"), the base
// centred and hanging below (u, v).
void PowerOfTenText(PlotLayer& layer, float u, float v, const std::string& base, int32_t exponent);

}  // namespace tavo

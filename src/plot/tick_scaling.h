// Scaling of a linear axis to whole tick intervals of 1, 2 or 5 times a power of ten, and the texts
// of its labels. All arithmetic is in 32-bit reals like the frame it feeds.
#pragma once

#include <cstdint>
#include <string>

namespace tavo {

struct AxisScale {
  float origin = 0;  // world value of the first tick, a multiple of step at or below the lower bound
  float step = 1;    // world distance of two ticks
  int32_t ticks = 1; // tick intervals; origin + ticks * step reaches the upper bound
  int32_t exponent = 0;  // power of ten factored out of the labels, a multiple of 3
  float labelOrigin = 0, labelStep = 1;  // origin and step divided by 10^exponent
};

// Scales the range between upper and lower (either order is taken; the larger is the upper bound).
// The frame always spans whole intervals and covers the range, so it may be wider than asked.
// A range of zero width (or one that is not finite) is widened first: to lower .. lower + w with
// w = max(1, |lower| / 10), so a constant signal still gets an axis around its value.
AxisScale ScaleAxis(float upper, float lower);

// Label texts: no decimals for a step of 1 or more, otherwise `decimals` (2 on x axes, 1 on y axes).
// A value within a thousandth of a step of zero is written as zero (never "-0.00").
std::string AxisLabelText(float value, float labelStep, int decimals);

// `Str(value:width:decimals)`: fixed point with `decimals` decimals, right-aligned in at least `width`
// characters. The number format of every script line.
std::string StrReal(double value, int width, int decimals);
// `Str(value:width)` of an integer: right-aligned in at least `width` characters.
std::string StrInt(long long value, int width);

}  // namespace tavo

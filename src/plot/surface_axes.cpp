/*
 * Places the three axes of a projected surface plot and computes their tick marks and labels.
 * FrameAxes projects the unit points and, by the azimuth, shifts each axis to another edge of the
 * box. AxisTicks then runs TickStepRule over each range, interpolates the tick positions along
 * those screen lines and formats the numbers. Lengths are in pixels, and positions stay in long
 * double until Nearest rounds them.
 */
#include "plot/surface_axes.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace tavo {

namespace {

// Non-finite values become 0, and the limits are applied before the cast, which would be undefined
// outside the int32_t range.
int32_t Nearest(long double v) {
  if (!std::isfinite(v)) return 0;
  const long double r = std::rint(v);
  if (r < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  if (r > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(r);
}

ScreenPoint Offset(ScreenPoint a, ScreenPoint from, ScreenPoint to) {
  return {a.x + (to.x - from.x), a.y + (to.y - from.y)};
}

struct Vec {
  long double x = 0, y = 0;
};

// Unit vector along a drawn line; a line of zero length has none (0, 0).
Vec Unit(ScreenLine l) {
  const long double dx = l.to.x - l.from.x, dy = l.to.y - l.from.y;
  const long double len = std::sqrt(dx * dx + dy * dy);
  if (!(len > 0)) return {};
  return {dx / len, dy / len};
}

// Numbers are padded with blanks to at least seven characters, and those blanks count when the
// label's width is measured.
std::string Fixed(long double value, int32_t decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%7.*Lf", static_cast<int>(decimals), value);
  return buf;
}

int32_t DecimalsFor(long double step) {
  int32_t d = 0;
  // A little below 1 still counts as 1: 0.1 * 10 need not give 1 exactly.
  for (long double x = std::fabs(step); x > 0 && x < 0.999999L && d < 6; x *= 10) ++d;
  return d;
}

enum class AxisKind { Frequency, Sigma, Height };

}  // namespace

// The quadrant boundaries have cases of their own because the ranges are open. An angle outside 0
// up to but excluding 360, or NaN, takes the default placement.
AxisPlacement AxisFlags(long double a) {
  if (a > 0 && a < 90) return {true, true, true};
  if (a > 90 && a < 180) return {true, false, false};
  if (a > 180 && a < 270) return {false, false, true};
  if (a > 270 && a < 360) return {false, true, false};
  if (a == 0) return {false, true, false};
  if (a == 90) return {true, false, false};
  if (a == 180 || a == 270) return {false, false, true};
  return {};
}

SurfaceFrame FrameAxes(const SurfaceView& view) {
  SurfaceFrame f;
  f.origin = {view.OriginX, view.OriginY};
  f.x = ToScreen(view, Project(view, 1, 0, 0));
  f.y = ToScreen(view, Project(view, 0, 1, 0));
  f.z = ToScreen(view, Project(view, 0, 0, 1));
  const AxisPlacement moved = AxisFlags(view.Azimuth);
  // A moved axis keeps its direction and length but starts at the tip of another: sigma at the tip
  // of y, frequency and height at the tip of x.
  f.sigma = moved.x ? ScreenLine{f.y, Offset(f.x, f.origin, f.y)} : ScreenLine{f.origin, f.x};
  f.frequency = moved.y ? ScreenLine{f.x, Offset(f.y, f.origin, f.x)} : ScreenLine{f.origin, f.y};
  f.height = moved.z ? ScreenLine{f.x, Offset(f.z, f.origin, f.x)} : ScreenLine{f.origin, f.z};
  return f;
}

TickStep TickStepRule(long double lower, long double upper) {
  TickStep t;
  t.first = lower;
  const float range = static_cast<float>(std::fabs(upper - lower));
  if (!(range > 0) || !std::isfinite(range) || !std::isfinite(lower)) return t;
  // range = h * m with h in [1, 10).
  float d = range;
  long double m = 1;
  while (d >= 10) {
    d /= 10;
    m *= 10;
  }
  while (d < 1) {
    d *= 10;
    m /= 10;
  }
  // The limits are tested from large to small so that the last match wins: k = 1 gives w = 0.2, 2
  // to 3 gives 0.5, 4 to 9 gives 1, and 10 gives 2. A range of 250 has d = 2.5 and m = 100, so k =
  // 2 and the step is 50.
  const long double k = std::rint(static_cast<long double>(d));
  long double w = 2;
  if (k <= 9) w = 1;
  if (k <= 3) w = 0.5L;
  if (k <= 1) w = 0.2L;
  // Rounds lower to a multiple of the step and goes one step down if that lies above it. With step
  // 50, lower = 30 rounds to 50 and drops to 0, while -30 gives -50 directly.
  long double r = std::rint(lower / (w * m)) * w;
  if (r - 0.001L * w > lower / m) r -= w;
  t.first = r * m;
  t.step = w * m;
  const long double span = std::fabs(upper - lower);
  long double count = std::rint(span / t.step);
  // Starting below lower can leave the last tick short of upper: from 30 to 280 the count is 5,
  // which ends at 250, so a sixth interval is added.
  if (upper > t.first + count * t.step) count += 1;
  t.count = Nearest(count);
  // The exponent is brought to a multiple of 3: m = 10000 gives 3, 0.1 gives 0, and 0.01 gives -3.
  long double q = std::rint(std::log10(m));
  if (m >= 0.1L)
    q = 3 * std::trunc(q / 3);
  else
    q = -3 * std::floor((std::fabs(q) + 2) / 3);
  t.exponent = Nearest(q);
  t.decimals = DecimalsFor(t.step / std::pow(10.0L, q));
  return t;
}

std::vector<AxisTick> AxisTicks(const SurfaceFrame& frame, const SurfaceAxisRanges& ranges, const TextMetrics& text) {
  std::vector<AxisTick> ticks;
  const Vec alongSigma = Unit(frame.sigma), alongFrequency = Unit(frame.frequency);
  const int32_t frequencyRun = frame.frequency.to.x - frame.frequency.from.x;
  // Height marks point left, or right when the frequency axis runs leftward on the screen.
  const long double heightSide = frequencyRun < 0 ? -1 : 1;

  auto axis = [&](AxisKind kind, ScreenLine line, long double lower, long double upper) {
    // The rule runs on the range in rising order; positions follow the axis's own direction.
    const long double lo = lower < upper ? lower : upper, hi = lower < upper ? upper : lower;
    const TickStep s = TickStepRule(lo, hi);
    const long double scale = std::pow(10.0L, static_cast<long double>(s.exponent));
    const long double width = upper - lower;
    const long double slack = s.step * 1e-6L;
    for (int32_t k = 0; k <= s.count; ++k) {
      const long double value = s.first + k * s.step;
      // The first tick may lie below the range and the last above it; the slack keeps end values
      // that differ by rounding alone.
      if (value < lo - slack || value > hi + slack) continue;
      // Measured from the original lower, so a falling range works too: from 10 to 0, value 2.5
      // sits at 0.75. A range of zero width uses the start of the line.
      const long double at = width != 0 ? (value - lower) / width : 0;
      const long double px = line.from.x + at * (line.to.x - line.from.x);
      const long double py = line.from.y + at * (line.to.y - line.from.y);
      Vec dir;
      switch (kind) {
        // Frequency marks run parallel to the sigma axis, and sigma marks run against the
        // frequency axis.
        case AxisKind::Frequency: dir = {7 * alongSigma.x, 7 * alongSigma.y}; break;
        case AxisKind::Sigma: dir = {-10 * alongFrequency.x, -10 * alongFrequency.y}; break;
        case AxisKind::Height: dir = {-10 * heightSide, 0}; break;
      }
      AxisTick t;
      t.mark.from = {Nearest(px), Nearest(py)};
      t.mark.to = {Nearest(px + dir.x), Nearest(py + dir.y)};
      const ScreenPoint end = t.mark.to;
      // A value within a millionth of a step of zero is zero, never "-0.0".
      const bool zero = std::fabs(value) <= slack;
      switch (kind) {
        case AxisKind::Frequency:
        case AxisKind::Sigma: {
          t.text = Fixed(zero ? 0 : value, DecimalsFor(s.step));
          if (kind == AxisKind::Frequency)
            t.textAt = {end.x + 4, end.y + text.height(t.text)};
          else
            t.textAt = {end.x - text.width(t.text), end.y + text.height(t.text)};
          break;
        }
        case AxisKind::Height: {
          // Height numbers are divided by the power of ten: 25000 with exponent 3 becomes 25
          // followed by "*", with "3" as separate text. Zero carries no factor.
          const std::string number = Fixed(zero ? 0 : value / scale, s.decimals);
          if (s.exponent != 0 && !zero) {
            const std::string e = std::to_string(s.exponent);
            t.text = number + "*";
            // Leaves room to the right for the exponent and two more characters.
            t.textAt = {end.x - text.width(t.text) - text.width(e + "xx"), end.y + text.height(t.text) / 2};
            t.exponentText = e;
            t.exponentAt = {end.x - text.width(e + "xx"), end.y};
          } else {
            t.text = number;
            t.textAt = {end.x - text.width(number + "xx"), end.y + text.height(number) / 2};
          }
          break;
        }
      }
      ticks.push_back(t);
    }
  };
  // Ticks are appended in the order frequency, sigma, height; y ranges feed frequency and x ranges
  // sigma.
  axis(AxisKind::Frequency, frame.frequency, ranges.y1, ranges.y2);
  axis(AxisKind::Sigma, frame.sigma, ranges.x1, ranges.x2);
  // The height numbers count from 0, whatever the lowest height of the grid.
  axis(AxisKind::Height, frame.height, 0, ranges.zMax);
  return ticks;
}

}  // namespace tavo

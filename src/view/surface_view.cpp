#include "view/surface_view.h"

#include "device/input_state.h"
#include "device/screen_device.h"

namespace tavo {

namespace {

constexpr int kSolidFill = 1;
constexpr int kEmptyFill = 0;
constexpr int32_t kBarColour = 3;
constexpr int32_t kBarTextColour = 15;
constexpr int32_t kBarHeight = 24;

void Line(Device& d, const ScreenLine& l, int colour) {
  SetDrawColor(d, colour);
  DrawLine(d, l.from.x, l.from.y, l.to.x, l.to.y);
}

}  // namespace

bool DrawSurfaceOnScreen(Device& d, const SurfaceScene& scene, SurfaceDrawing* drawing) {
  SurfacePointFile points;
  std::string error;
  if (!OpenSurfacePoints(points, scene.grid, scene.n, error)) return false;
  const int keptColour = GetDrawColor(d);
  ClearViewPort(d);
  const SurfaceDrawing done = DrawSurface(
      scene.view, scene.n, [&](int32_t i, int32_t j) { return ReadSurfacePoint(points, i, j); },
      [&](const SurfaceSegment& s) {
        SetDrawColor(d, s.colour);
        DrawLine(d, s.x1, s.y1, s.x2, s.y2);
      },
      [&] {
        ProcessEvents(d);
        return KeyPressed(d.input) || d.input.closeRequested;
      });
  SetDrawColor(d, keptColour);
  if (drawing) *drawing = done;
  return !points.failed;
}

void DrawSurfaceFrame(Device& d, const SurfaceView& view) {
  const SurfaceFrame frame = FrameAxes(view);
  Line(d, frame.sigma, kSigmaAxisColour);
  Line(d, frame.frequency, kFrequencyAxisColour);
  Line(d, frame.height, kHeightAxisColour);

  const int32_t maxX = MaxX(d), maxY = MaxY(d);
  SetFillStyle(d, kSolidFill, kBarColour);
  FillBar(d, 0, 0, maxX, kBarHeight);
  FillBar(d, 0, maxY - kBarHeight, maxX, maxY);
  SetDrawColor(d, kBarTextColour);
  OutTextXY(d, 3, 20, kSurfaceTopBarText);
  // Text stands on its point; the lower bar's line hangs from it, so that it lies inside the bar.
  const TextSettings keptText = GetTextSettings(d);
  SetTextJustify(d, 0, 2);
  OutTextXY(d, 3, maxY - 20, kSurfaceBottomBarText);
  SetTextSettings(d, keptText);
  SetFillStyle(d, kEmptyFill, kBarTextColour);
}

void DrawSurfaceTicks(Device& d, const SurfaceScene& scene) {
  const SurfaceFrame frame = FrameAxes(scene.view);
  TextMetrics metrics;
  metrics.width = [&d](const std::string& t) { return TextWidth(d, t); };
  metrics.height = [&d](const std::string& t) { return TextHeight(d, t); };
  const int keptColour = GetDrawColor(d);
  SetDrawColor(d, kTickColour);
  for (const AxisTick& tick : AxisTicks(frame, scene.ranges, metrics)) {
    DrawLine(d, tick.mark.from.x, tick.mark.from.y, tick.mark.to.x, tick.mark.to.y);
    OutTextXY(d, tick.textAt.x, tick.textAt.y, tick.text);
    if (!tick.exponentText.empty()) OutTextXY(d, tick.exponentAt.x, tick.exponentAt.y, tick.exponentText);
  }
  SetDrawColor(d, keptColour);
}

}  // namespace tavo

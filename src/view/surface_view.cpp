/*
 * Puts the surface picture, its axes with the status bars, and the axis ticks on the device, and
 * repeats them on an SVG mirror when one is given. The geometry is computed elsewhere; the code
 * here supplies grid points, text sizes and the stop test, and draws what comes back. Frame and
 * ticks both derive their axes from FrameAxes, so they fit together only when called with the same
 * view. The mirror has its own pen, which is therefore set beside each device colour.
 */
#include "view/surface_view.h"

#include "device/input_state.h"
#include "device/screen_device.h"
#include "draw/kept_settings.h"
#include "plot/svg_sink.h"

namespace tavo {

namespace {

constexpr int kSolidFill = 1;
constexpr int kEmptyFill = 0;
constexpr int32_t kBarColour = 3;
constexpr int32_t kBarTextColour = 15;
// Both bar texts sit 20 pixels from their screen edge, so this must stay above 20 to keep them
// inside the bars.
constexpr int32_t kBarHeight = 24;

void Line(Device& d, const ScreenLine& l, int colour, SvgPlotSink* mirror) {
  SetDrawColor(d, colour);
  DrawLine(d, l.from.x, l.from.y, l.to.x, l.to.y);
  if (mirror) {
    mirror->SetPen(PlotPen{colour, 0, 0, 1});
    mirror->Line({l.from.x, l.from.y}, {l.to.x, l.to.y});
  }
}

// The device's text as the mirror places it: the justification the device has now.
void MirrorText(Device& d, SvgPlotSink* mirror, int32_t x, int32_t y, const std::string& text, int colour) {
  if (!mirror) return;
  // Font, size and justification are read at the moment of the call, so the device must still have
  // the settings the text was drawn with.
  const TextSettings t = GetTextSettings(d);
  mirror->SetPen(PlotPen{colour, 0, 0, 1});
  mirror->SetTextStyle(t.font, t.direction, t.size);
  mirror->Text({x, y}, t.horizontal, t.vertical, text);
}

}  // namespace

// If the points cannot be opened, it returns before clearing the viewport: the old picture stays
// and drawing is left untouched.
bool DrawSurfaceOnScreen(Device& d, const SurfaceScene& scene, SurfaceDrawing* drawing, SvgPlotSink* mirror) {
  SurfacePointFile points;
  std::string error;
  if (!OpenSurfacePoints(points, scene.grid, scene.n, error)) return false;
  const int keptColour = GetDrawColor(d);
  ClearViewPort(d);
  const SurfaceDrawing done = DrawSurface(
      scene.view, scene.n, [&](int32_t i, int32_t j) {
        // Points are read from the file on demand, so a read error can arise in the middle of the
        // picture; it is collected in points.failed.
        const SurfaceRecord r = ReadSurfacePoint(points, i, j);
        return SurfacePoint3{r.x, r.y, r.z};
      },
      [&](const SurfaceSegment& s) {
        SetDrawColor(d, s.colour);
        DrawLine(d, s.x1, s.y1, s.x2, s.y2);
        if (mirror) {
          mirror->SetPen(PlotPen{s.colour, 0, 0, 1});
          mirror->Line({s.x1, s.y1}, {s.x2, s.y2});
        }
      },
      [&] {
        // Events have to be processed first, or a new key press would not be noticed. The key is
        // only tested, not fetched.
        ProcessEvents(d);
        return KeyPressed(d.input) || d.input.closeRequested;
      });
  SetDrawColor(d, keptColour);
  if (drawing) *drawing = done;
  // A stop by key still counts as success. After a read error the result is false, although
  // drawing has been filled in.
  return !points.failed;
}

void DrawSurfaceFrame(Device& d, const SurfaceView& view, SvgPlotSink* mirror, bool bars) {
  const SurfaceFrame frame = FrameAxes(view);
  Line(d, frame.sigma, kSigmaAxisColour, mirror);
  Line(d, frame.frequency, kFrequencyAxisColour, mirror);
  Line(d, frame.height, kHeightAxisColour, mirror);
  if (!bars) return;

  const int32_t maxX = MaxX(d), maxY = MaxY(d);
  // The bars come after the axes and so cover any part of an axis that reaches them. With maxY 479
  // the lower bar spans 455 to 479 and its text hangs from 459.
  SetFillStyle(d, kSolidFill, kBarColour);
  FillBar(d, 0, 0, maxX, kBarHeight);
  FillBar(d, 0, maxY - kBarHeight, maxX, maxY);
  SetDrawColor(d, kBarTextColour);
  OutTextXY(d, 3, 20, kSurfaceTopBarText);
  // Text stands on its point; the lower bar's line hangs from it, so that it lies inside the bar.
  {
    // The inner scope ends the changed justification here, because MirrorText for the top bar
    // below must find the original one again.
    KeptSettings keptText(d, KeptSettings::Text);
    SetTextJustify(d, 0, 2);
    OutTextXY(d, 3, maxY - 20, kSurfaceBottomBarText);
  }
  if (mirror) {
    mirror->FilledRectangle(0, 0, maxX, kBarHeight, kBarColour);
    mirror->FilledRectangle(0, maxY - kBarHeight, maxX, maxY, kBarColour);
    MirrorText(d, mirror, 3, 20, kSurfaceTopBarText, kBarTextColour);
    KeptSettings keptText(d, KeptSettings::Text);
    SetTextJustify(d, 0, 2);
    MirrorText(d, mirror, 3, maxY - 20, kSurfaceBottomBarText, kBarTextColour);
  }
  // The fill is left empty for whatever is drawn next; it does not return to the caller's style.
  SetFillStyle(d, kEmptyFill, kBarTextColour);
}

void DrawSurfaceTicks(Device& d, const SurfaceScene& scene, SvgPlotSink* mirror) {
  const SurfaceFrame frame = FrameAxes(scene.view);
  TextMetrics metrics;
  // Labels are measured with the device's current font, so the font must be set before the call.
  // The mirror reuses the positions found this way.
  metrics.width = [&d](const std::string& t) { return TextWidth(d, t); };
  metrics.height = [&d](const std::string& t) { return TextHeight(d, t); };
  const int keptColour = GetDrawColor(d);
  SetDrawColor(d, kTickColour);
  for (const AxisTick& tick : AxisTicks(frame, scene.ranges, metrics)) {
    DrawLine(d, tick.mark.from.x, tick.mark.from.y, tick.mark.to.x, tick.mark.to.y);
    OutTextXY(d, tick.textAt.x, tick.textAt.y, tick.text);
    // The exponent is a separate text with its own position, and a tick without one leaves it
    // empty.
    if (!tick.exponentText.empty()) OutTextXY(d, tick.exponentAt.x, tick.exponentAt.y, tick.exponentText);
    if (mirror) {
      mirror->SetPen(PlotPen{kTickColour, 0, 0, 1});
      mirror->Line({tick.mark.from.x, tick.mark.from.y}, {tick.mark.to.x, tick.mark.to.y});
      MirrorText(d, mirror, tick.textAt.x, tick.textAt.y, tick.text, kTickColour);
      if (!tick.exponentText.empty())
        MirrorText(d, mirror, tick.exponentAt.x, tick.exponentAt.y, tick.exponentText, kTickColour);
    }
  }
  SetDrawColor(d, keptColour);
}

}  // namespace tavo

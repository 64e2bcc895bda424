/*
 * Runs the key loop of the surface picture. ApplyViewerKey changes only the view and returns what
 * is to be done as flags; RunSurfaceViewer reads the keys and carries the flags out in a fixed
 * order: clear, draw, dialog, frame and ticks, end. Turning, moving and the plain zoom clear the
 * picture and leave just the frame, so that several steps can follow quickly until 'z' draws the
 * surface.
 */
#include "screens/surface_viewer.h"

#include <algorithm>
#include <cmath>

#include "device/input_state.h"
#include "device/screen_device.h"
#include "screens/surface_dialog.h"
#include "ui/app_context.h"

namespace tavo {

namespace {

constexpr uint8_t kEscape = 27;
constexpr uint8_t kUp = 72, kDown = 80, kLeft = 75, kRight = 77;
constexpr int32_t kShift = 5;
constexpr int32_t kLeastZoom = 50;

// The limits also keep the conversion to int32_t in range: 55 / 1.2 rounds to 46 and is raised to
// 50.
int32_t RoundZoom(long double value) {
  return static_cast<int32_t>(std::clamp<long double>(std::rintl(value), kLeastZoom, 1e9L));
}

}  // namespace

ViewerAction ApplyViewerKey(SurfaceView& view, uint8_t code, uint8_t extended) {
  ViewerAction a;
  if (code == 0) {
    a.clear = true;
    switch (extended) {
      case kUp:
        // Steps are relative and stop short of the vertical: 80 goes to 88, then 96.8 rounds to 97
        // and is cut to 89.
        view.Elevation = std::min<long double>(std::rintl(view.Elevation * 1.1L), 89);
        EyeFromAngles(view, true);
        break;
      case kDown:
        view.Elevation = std::max<long double>(view.Elevation / 1.1L, 0.5L);
        EyeFromAngles(view, true);
        break;
      case kLeft:
        view.Azimuth += 5;
        // Wraps to stay within 0..359: 358 + 5 = 363 becomes 1, and on the other side 3 - 5 = -2
        // becomes 358.
        if (view.Azimuth > 359) view.Azimuth = 1;
        EyeFromAngles(view, false);
        break;
      case kRight:
        view.Azimuth -= 5;
        if (view.Azimuth < 0) view.Azimuth = 358;
        EyeFromAngles(view, false);
        break;
      default: break;
    }
    return a;
  }
  a.clear = true;
  switch (code) {
    // Both zooms are taken from ZoomX, which drops a separate stretch of ZoomY: 100 and 150 both
    // become 120.
    case '+': view.ZoomX = view.ZoomY = RoundZoom(view.ZoomX * 1.2L); break;
    case '-': view.ZoomX = view.ZoomY = RoundZoom(view.ZoomX / 1.2L); break;
    case '*':
      view.ZoomY = RoundZoom(view.ZoomY * 1.5L);
      a.draw = true;
      break;
    case '_':
      view.ZoomY = RoundZoom(view.ZoomY / 1.5L);
      a.draw = true;
      break;
    // The digits shift the origin as they lie on a keypad; 5 falls through to the default and does
    // nothing.
    case '1': view.OriginX -= kShift, view.OriginY += kShift; break;
    case '2': view.OriginY += kShift; break;
    case '3': view.OriginX += kShift, view.OriginY += kShift; break;
    case '4': view.OriginX -= kShift; break;
    case '6': view.OriginX += kShift; break;
    case '7': view.OriginX -= kShift, view.OriginY -= kShift; break;
    case '8': view.OriginY -= kShift; break;
    case '9': view.OriginX += kShift, view.OriginY -= kShift; break;
    default:
      // Takes back the clear set above, so an unknown key leaves the picture standing.
      a.clear = false;
      a.draw = code == 'z';
      a.dialog = code == 'p';
      a.end = code == kEscape;
      break;
  }
  return a;
}

void RunSurfaceViewer(App& app, SurfaceScene& scene, SurfaceGridParameters& grid, const RegridFn& regrid) {
  Device& d = app.dev;
  while (!d.input.closeRequested) {
    const uint8_t code = ReadKey(d.input, *d.host);
    if (d.input.closeRequested) break;
    const uint8_t extended = code == 0 ? ReadKey(d.input, *d.host) : 0;
    const ViewerAction a = ApplyViewerKey(scene.view, code, extended);
    if (a.clear) ClearViewPort(d);
    if (a.draw) DrawSurfaceOnScreen(d, scene);
    if (a.dialog && !RunSurfaceParameterDialog(app, scene, grid, regrid)) break;
    // Redrawn after each key, Esc included, because a clear or a new grid changes what the frame
    // and ticks must show.
    DrawSurfaceFrame(d, scene.view);
    DrawSurfaceTicks(d, scene);
    if (a.end) break;
  }
}

}  // namespace tavo

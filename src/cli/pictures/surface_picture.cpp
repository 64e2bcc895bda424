#include "cli/pictures/surface_picture.h"

#include <memory>

#include "cli/surface_command.h"
#include "cli/pictures/offscreen_program.h"
#include "cli/pictures/picture_targets.h"
#include "device/screen_device.h"
#include "text/output_file.h"
#include "view/surface_view.h"

namespace tavo {

namespace {

// A caption below the middle of a ground axis, beyond its tick numbers; dx moves it sideways.
void GroundAxisCaption(PictureTargets& t, const ScreenLine& axis, int32_t dx, int horizontal, const std::string& text) {
  const PlotPixel middle{(axis.from.x + axis.to.x) / 2, (axis.from.y + axis.to.y) / 2};
  t.Caption({middle.x + dx, middle.y + 40}, horizontal, TextTop, text, kCaptionPixels);
}

// The height caption above the top of the height axis.
void HeightAxisCaption(PictureTargets& t, const ScreenLine& axis, const std::string& text) {
  const ScreenPoint top = axis.from.y < axis.to.y ? axis.from : axis.to;
  t.Caption({top.x, top.y - 12}, TextCentre, TextBottom, text, kCaptionPixels);
}

// The screen as the window has it when the surface command draws: white, black pen, whole viewport.
bool DrawSurfacePicture(const SurfacePicture& picture, std::string& error) {
  OffscreenProgram program(kSurfacePictureWidth, kSurfacePictureHeight);
  Device& d = program.app->dev;
  ClearScreen(d);
  PictureTargets t(program, !picture.svgPath.empty());
  SvgPlotSink* mirror = t.svg ? &*t.svg : nullptr;

  SurfaceScene scene;
  scene.view = picture.view;
  scene.n = picture.n;
  scene.ranges = picture.ranges;
  scene.grid = picture.grid;
  if (!DrawSurfaceOnScreen(d, scene, nullptr, mirror)) {
    error = picture.grid.binaryPath + " kann nicht gelesen werden";
    return false;
  }
  DrawSurfaceFrame(d, scene.view, mirror, !picture.handout);
  if (picture.handout) SetTextStyle(d, 0, 0, 14);  // tick numbers readable on paper, in a sans font
  DrawSurfaceTicks(d, scene, mirror);
  if (picture.handout) {
    const SurfaceFrame frame = FrameAxes(scene.view);
    const bool radians = picture.unitFactor == 1.0f;
    GroundAxisCaption(t, frame.sigma, 0, TextCentre, radians ? "\xCF\x83 in 1/s" : "\xCF\x83 in Hz");
    GroundAxisCaption(t, frame.frequency, 30, TextLeft, radians ? "\xCF\x89 in 1/s" : "f in Hz");
    HeightAxisCaption(t, frame.height, "|G|");
    t.Title(picture.title);
  }
  if (!picture.pngPath.empty() && !program.SavePng(picture.pngPath, error)) return false;
  if (mirror && !WriteWholeFile(picture.svgPath, mirror->Document(), error)) return false;
  return true;
}

}  // namespace

int RunSurfacePictureCommand(const std::vector<std::string>& args) { return RunSurfaceCommand(args, DrawSurfacePicture); }

}  // namespace tavo

#include "cli/pictures/surface_picture.h"

#include <memory>

#include "cli/surface_command.h"
#include "cli/pictures/offscreen_program.h"
#include "device/screen_device.h"
#include "view/surface_view.h"

namespace tavo {

namespace {

// The screen as the window has it when the surface command draws: white, black pen, whole viewport.
bool DrawSurfacePicture(const SurfacePicture& picture, std::string& error) {
  OffscreenProgram program(kSurfacePictureWidth, kSurfacePictureHeight);
  Device& d = program.app->dev;
  ClearScreen(d);

  SurfaceScene scene;
  scene.view = picture.view;
  scene.n = picture.n;
  scene.ranges = picture.ranges;
  scene.grid = picture.grid;
  if (!DrawSurfaceOnScreen(d, scene)) {
    error = picture.grid.binaryPath + " kann nicht gelesen werden";
    return false;
  }
  DrawSurfaceFrame(d, scene.view);
  DrawSurfaceTicks(d, scene);
  if (!program.SavePng(picture.pngPath, error)) return false;
  return true;
}

}  // namespace

int RunSurfacePictureCommand(const std::vector<std::string>& args) { return RunSurfaceCommand(args, DrawSurfacePicture); }

}  // namespace tavo

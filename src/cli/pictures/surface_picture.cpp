#include "cli/pictures/surface_picture.h"

#include <QImage>
#include <QString>

#include <memory>

#include "cli/surface_command.h"
#include "device/console_host.h"
#include "device/screen_device.h"
#include "screens/surface_view.h"
#include "shell/initialise.h"
#include "ui/app_context.h"

namespace tavo {

namespace {

// The screen as the window has it when the surface command draws: white, black pen, whole viewport.
bool DrawSurfacePicture(const SurfacePicture& picture, std::string& error) {
  ConsoleHost host({}, kSurfacePictureWidth, kSurfacePictureHeight);
  auto app = std::make_unique<App>();
  Device& d = app->dev;
  AttachDevice(d, host);
  InitScreen(d);
  Initialise(*app);
  app->shell.drawColorIndex = 0;
  app->shell.backColorIndex = 15;
  SetDrawColor(d, 0);
  SetBackColor(d, 15);
  SetViewPort(d, 0, 0, MaxX(d), MaxY(d), false);
  ClearScreen(d);

  SurfaceScene scene;
  scene.view = picture.view;
  scene.n = picture.n;
  scene.ranges = picture.ranges;
  scene.binaryPath = picture.binaryPath;
  if (!DrawSurfaceOnScreen(d, scene)) {
    error = "cannot read " + picture.binaryPath;
    return false;
  }
  DrawSurfaceFrame(d, scene.view);
  DrawSurfaceTicks(d, scene);
  if (!host.surface().save(QString::fromStdString(picture.pngPath), "PNG")) {
    error = "cannot write " + picture.pngPath;
    return false;
  }
  return true;
}

}  // namespace

int RunSurfacePictureCommand(const std::vector<std::string>& args) { return RunSurfaceCommand(args, DrawSurfacePicture); }

}  // namespace tavo

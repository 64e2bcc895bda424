#include "cli/pictures/offscreen_program.h"

#include <QImage>
#include <QString>

#include "device/screen_device.h"
#include "ui/initialise.h"

namespace tavo {

OffscreenProgram::OffscreenProgram(int32_t width, int32_t height)
    : host({}, width, height), app(std::make_unique<App>()) {
  Device& d = app->dev;
  AttachDevice(d, host);
  InitScreen(d);
  Initialise(*app);
  app->shell.drawColorIndex = 0;
  app->shell.backColorIndex = 15;
  SetDrawColor(d, 0);
  SetBackColor(d, 15);
  SetViewPort(d, 0, 0, MaxX(d), MaxY(d), false);
  ClearViewPort(d);
}

bool OffscreenProgram::SavePng(const std::string& path) {
  return host.surface().save(QString::fromStdString(path), "PNG");
}

}  // namespace tavo

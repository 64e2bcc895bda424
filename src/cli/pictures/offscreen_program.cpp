#include "cli/pictures/offscreen_program.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include "device/screen_device.h"
#include "text/cp1252_text.h"
#include "text/output_file.h"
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

bool OffscreenProgram::SavePng(const std::string& path, std::string& error) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!host.surface().save(&buffer, "PNG")) {
    error = path + ": das Bild kann nicht als PNG kodiert werden";
    return false;
  }
  return WriteWholeFile(path, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), error);
}

std::string PictureWriteFailure(const std::string& path, const std::string& error) {
  return path + " kann nicht geschrieben werden! (" + Utf8ToCp1252(error) + ")";
}

}  // namespace tavo

#include "cli/pictures/offscreen_program.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include "device/palette_image.h"
#include "device/screen_device.h"
#include "text/cp1252_text.h"
#include "text/output_file.h"
#include "ui/initialise.h"

namespace tavo {

namespace {

// A little less compression than Qt's default: the palette pictures take about half the time for
// a few per cent more bytes.
constexpr int kPngQuality = 40;

}  // namespace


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

bool OffscreenProgram::EncodePng(int32_t x, int32_t y, int32_t width, int32_t height, std::string& bytes) {
  QByteArray encoded;
  QBuffer buffer(&encoded);
  buffer.open(QIODevice::WriteOnly);
  const QImage& surface = host.surface();
  const bool whole = x == 0 && y == 0 && width == surface.width() && height == surface.height();
  // The pictures have a handful of colours: as a palette image the file is a quarter of the
  // data to compress and much smaller, with the same pixels.
  if (!PaletteImage(whole ? surface : surface.copy(x, y, width, height)).save(&buffer, "PNG", kPngQuality)) return false;
  bytes.assign(encoded.constData(), static_cast<size_t>(encoded.size()));
  return true;
}

bool OffscreenProgram::SavePng(const std::string& path, std::string& error) {
  const QImage& surface = host.surface();
  std::string bytes;
  if (!EncodePng(0, 0, surface.width(), surface.height(), bytes)) {
    error = path + ": das Bild kann nicht als PNG kodiert werden";
    return false;
  }
  return WriteWholeFile(path, bytes, error);
}

std::string PictureWriteFailure(const std::string& path, const std::string& error) {
  return path + " kann nicht geschrieben werden! (" + Utf8ToCp1252(error) + ")";
}

}  // namespace tavo

#include "device/palette_image.h"

#include <QImage>

#include <QList>

namespace tavo {

QImage PaletteImage(const QImage& picture) {
  const QImage rgb = picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_ARGB32
                         ? picture
                         : picture.convertToFormat(QImage::Format_ARGB32);
  const int width = rgb.width(), height = rgb.height();
  // An RGB32 pixel's top byte is not part of its colour; the table's entries are opaque.
  const QRgb opaque = rgb.format() == QImage::Format_RGB32 ? 0xff000000u : 0u;
  QImage indexed(width, height, QImage::Format_Indexed8);
  if (indexed.isNull()) return picture;
  QList<QRgb> colours;
  // Runs of one colour are the rule, so the colour of the last pixel is tried first.
  QRgb last = 0;
  int lastIndex = -1;
  for (int y = 0; y < height; ++y) {
    const QRgb* in = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
    uchar* out = indexed.scanLine(y);
    for (int x = 0; x < width; ++x) {
      const QRgb c = in[x] | opaque;
      if (lastIndex < 0 || c != last) {
        lastIndex = static_cast<int>(colours.indexOf(c));
        if (lastIndex < 0) {
          if (colours.size() == 256) return picture;
          lastIndex = static_cast<int>(colours.size());
          colours.push_back(c);
        }
        last = c;
      }
      out[x] = static_cast<uchar>(lastIndex);
    }
  }
  indexed.setColorTable(colours);
  return indexed;
}

}  // namespace tavo

// A picture of few colours as an 8-bit palette image, for small and fast PNG files.
#pragma once

class QImage;

namespace tavo {

// The same pixels as an indexed image whose colour table holds each colour of the picture once,
// in the order they first occur; the picture itself when it has more than 256 colours.
QImage PaletteImage(const QImage& picture);

}  // namespace tavo

// Palette images keep every pixel of the picture, through a PNG file and back, and a picture of
// more than 256 colours stays as it is.
#include "device/palette_image.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <random>

namespace tavo {
namespace {

QImage Picture(int colours, unsigned seed, QImage::Format format) {
  QImage image(97, 61, format);
  std::mt19937 rng(seed);
  std::vector<QRgb> table;
  for (int k = 0; k < colours; ++k) table.push_back(0xff000000u | (static_cast<QRgb>(rng()) & 0xffffffu));
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      // Runs of a colour, as lines and fills give them, and single pixels.
      image.setPixel(x, y, table[static_cast<size_t>(((x / 7 + y) * 31 + (rng() % 5 == 0 ? rng() : 0)) % colours)]);
  // Every colour of the table occurs.
  for (int k = 0; k < colours; ++k) image.setPixel(k % image.width(), k / image.width(), table[static_cast<size_t>(k)]);
  return image;
}

bool SamePixels(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return false;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if ((a.pixel(x, y) | 0xff000000u) != (b.pixel(x, y) | 0xff000000u)) return false;
  return true;
}

TEST(PaletteImage, SamePixelsThroughAPngFile) {
  const struct {
    int colours;
    QImage::Format format;
    bool indexed;
  } cases[] = {{1, QImage::Format_RGB32, true},
               {2, QImage::Format_RGB32, true},
               {16, QImage::Format_RGB32, true},
               {256, QImage::Format_RGB32, true},
               {16, QImage::Format_ARGB32, true},
               {257, QImage::Format_RGB32, false},
               {1000, QImage::Format_RGB32, false}};
  for (const auto& c : cases) {
    const QImage picture = Picture(c.colours, static_cast<unsigned>(c.colours), c.format);
    const QImage palette = PaletteImage(picture);
    EXPECT_EQ(palette.format() == QImage::Format_Indexed8, c.indexed) << c.colours;
    EXPECT_TRUE(SamePixels(palette, picture)) << c.colours;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(palette.save(&buffer, "PNG"));
    QImage back;
    ASSERT_TRUE(back.loadFromData(bytes, "PNG"));
    EXPECT_TRUE(SamePixels(back, picture)) << c.colours;
    EXPECT_FALSE(back.hasAlphaChannel()) << c.colours;
  }
}

// RGB32 pixels whose top byte is not 0xff are still opaque colours.
TEST(PaletteImage, TheTopByteOfAnRgb32PixelIsNoTransparency) {
  QImage picture(4, 1, QImage::Format_RGB32);
  auto* line = reinterpret_cast<QRgb*>(picture.scanLine(0));
  line[0] = 0x00112233u;
  line[1] = 0xff112233u;
  line[2] = 0x00445566u;
  line[3] = 0x7f445566u;
  const QImage palette = PaletteImage(picture);
  ASSERT_EQ(palette.format(), QImage::Format_Indexed8);
  EXPECT_EQ(palette.colorCount(), 2);
  EXPECT_EQ(palette.pixel(0, 0), 0xff112233u);
  EXPECT_EQ(palette.pixel(3, 0), 0xff445566u);
}

}  // namespace
}  // namespace tavo

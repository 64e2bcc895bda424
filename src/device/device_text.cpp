// Text: the font table, metrics and the justified painting of horizontal and vertical text.
#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "device/screen_device.h"
#include "device/text_codec.h"

namespace tavo {

// Building a font and its metrics costs more than drawing a short label, and the program draws
// thousands of labels in the same few fonts: the device keeps the last one.
struct FontCache {
  std::string face;
  int pixelSize = -1;
  QFont font;
  std::optional<QFontMetrics> metrics;
};

using device_detail::Box;

namespace {

// The three faces the program names, by their metric twins where the originals are not installed.
QString FamilyOf(const std::string& face) {
#if defined(Q_OS_WIN)
  return QString::fromStdString(face);
#else
  if (face == "Times New Roman") return QStringLiteral("Liberation Serif");
  if (face == "Arial") return QStringLiteral("Liberation Sans");
  if (face == "Courier New") return QStringLiteral("Liberation Mono");
  return {};
#endif
}

constexpr int kScreenDpi = 96;

// Character size in points to the font's pixel size, rounded like the host's MulDiv.
int PixelSizeOf(int16_t charSize) {
  int points = std::abs(int(charSize));
  if (points == 0) points = 11;
  return std::max(1, (points * kScreenDpi + 36) / 72);
}

QFont FontOf(const DeviceState& st, int pixelSize) {
  QFont f;
  const QString family = FamilyOf(st.fontFace);
  if (!family.isEmpty()) f.setFamily(family);
  f.setPixelSize(pixelSize);
  f.setWeight(QFont::Normal);
  f.setItalic(false);
  // Pure black glyphs: the surface holds colour-table pixels that xor and raster tricks rely on.
  f.setStyleStrategy(QFont::NoAntialias);
  return f;
}

const FontCache& CachedFont(Device& d) {
  if (!d.fonts) d.fonts = std::make_shared<FontCache>();
  FontCache& cache = *d.fonts;
  const int px = PixelSizeOf(d.st.charSize);
  if (cache.pixelSize != px || cache.face != d.st.fontFace) {
    cache.face = d.st.fontFace;
    cache.pixelSize = px;
    cache.font = FontOf(d.st, px);
    cache.metrics.emplace(cache.font);
  }
  return cache;
}

const QFontMetrics& MetricsOf(Device& d) { return *CachedFont(d).metrics; }

bool Intersects(const Box& a, const Box& b) {
  return a.x1 < b.x2 && b.x1 < a.x2 && a.y1 < b.y2 && b.y1 < a.y2;
}

// Text positions far beyond the surface are not drawn; QPainter works in int.
bool Drawable(int64_t x, int64_t y) {
  constexpr int64_t kLimit = 1 << 24;
  return std::llabs(x) < kLimit && std::llabs(y) < kLimit;
}

}  // namespace

void SetTextStyle(Device& d, int font, int direction, int size) {
  switch (font) {
    case 0:
    case 3: d.st.fontFace = "Arial"; break;
    case 1:
    case 4: d.st.fontFace = "Times New Roman"; break;
    case 2: d.st.fontFace = "Courier New"; break;
    default: d.st.fontFace.clear(); break;
  }
  d.st.textDirection = static_cast<int16_t>(direction);
  d.st.charSize = static_cast<int16_t>(size);
}

TextSettings GetTextSettings(Device& d) {
  TextSettings t;
  if (d.st.fontFace == "Times New Roman") t.font = 1;
  else if (d.st.fontFace == "Courier New") t.font = 2;
  else t.font = 0;
  t.direction = d.st.textDirection;
  t.size = std::abs(int(d.st.charSize));
  t.horizontal = d.st.justifyH;
  t.vertical = d.st.justifyV;
  return t;
}

void SetTextSettings(Device& d, const TextSettings& t) {
  SetTextStyle(d, t.font, t.direction, t.size);
  SetTextJustify(d, t.horizontal, t.vertical);
}

void SetTextJustify(Device& d, int horizontal, int vertical) {
  d.st.justifyH = static_cast<int16_t>(horizontal);
  d.st.justifyV = static_cast<int16_t>(vertical);
}

int32_t FontPixelSize(Device& d) { return PixelSizeOf(d.st.charSize); }

std::string ResolvedFontFamily(Device& d) { return QFontInfo(CachedFont(d).font).family().toStdString(); }

int32_t TextWidth(Device& d, const std::string& text) {
  return MetricsOf(d).horizontalAdvance(FromCp1252(text));
}

int32_t TextHeight(Device& d, const std::string& text) { return MetricsOf(d).height(); }

void OutTextXY(Device& d, int32_t x, int32_t y, const std::string& text) {
  DeviceState& s = d.st;
  if (!s.drawingActive) return;
  const QFont& font = CachedFont(d).font;
  const QFontMetrics& fm = MetricsOf(d);
  const QString str = FromCp1252(text);
  const int64_t w = fm.horizontalAdvance(str), h = fm.height();
  const int64_t dx = (w / 2) * s.justifyH, dy = (h / 2) * s.justifyV;
  const int64_t px = int64_t(x) + s.viewport.x1, py = int64_t(y) + s.viewport.y1;
  const Box area = device_detail::PaintArea(d, true);
  if (area.empty()) return;
  // The text cell's top-left corner, for both directions.
  const int64_t cellX = px - dx, cellY = py + dy - h;
  const bool horizontal = s.textDirection == 0;
  const Box box = horizontal ? Box{cellX, cellY, cellX + w, cellY + h}
                             : Box{px - dy, py - dx, px - dy + h, py - dx + w};
  device_detail::PaintFill(d, box, area, s.fillStyle, s.backColor);

  if (!Drawable(cellX, cellY)) return;
  if (d.trace && horizontal) d.trace->Text(cellX, cellY, h, text);
  if (horizontal) {
    const Box cell{cellX, cellY, cellX + w, cellY + h};
    if (!Intersects(cell, area)) return;
    if (s.fillStyle == FillStyle::Solid) device_detail::PaintFill(d, cell, area, FillStyle::Solid, s.fillColor);
  }
  QImage& img = d.host->surface();
  {
    QPainter p(&img);
    p.setClipRect(QRect(int(area.x1), int(area.y1), int(area.x2 - area.x1), int(area.y2 - area.y1)));
    p.setPen(QColor(0, 0, 0));
    if (horizontal) {
      p.setFont(font);
      p.drawText(QPoint(int(cellX), int(cellY + fm.ascent())), str);
    } else {
      // Same face with a cell as high as the horizontal text's, turned 89 degrees counter-clockwise.
      int64_t cellHeight = h;
      if (cellHeight > 1000) cellHeight = 100;
      const int basePixels = PixelSizeOf(s.charSize);
      const int pixels = h > 0 ? std::max<int>(1, int(cellHeight * basePixels / h)) : basePixels;
      const QFont turned = FontOf(s, pixels);
      p.setFont(turned);
      p.translate(double(cellX), double(cellY));
      p.rotate(-89.0);
      p.drawText(QPoint(0, QFontMetrics(turned).ascent()), str);
    }
  }
  // The cell and the fill, with room for glyphs that reach past their cell, within the paint area.
  const Box glyphs = horizontal ? Box{cellX - 2, cellY - 2, cellX + w + 4, cellY + h + 2}
                                : Box{cellX - 2, cellY - w - 4, cellX + h + 4, cellY + 4};
  const int64_t x1 = std::max(std::min(glyphs.x1, box.x1), area.x1), y1 = std::max(std::min(glyphs.y1, box.y1), area.y1);
  const int64_t x2 = std::min(std::max(glyphs.x2, box.x2), area.x2), y2 = std::min(std::max(glyphs.y2, box.y2), area.y2);
  device_detail::ReportChange(d, {x1, y1, x2, y2});
}

void OutText(Device& d, const std::string& text) { OutTextXY(d, d.st.curX, d.st.curY, text); }

}  // namespace tavo

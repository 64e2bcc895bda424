/*
 * Draws captions, rings and titles on the offscreen surface and repeats them in the SVG when there
 * is one. Title and AxisCaptions only work out positions and go through Caption, which, like Ring,
 * paints the surface with Qt and then calls the SVG sink. Plots themselves come in through sink(),
 * and Save writes the results out. Clear empties both targets together, so that neither keeps an
 * older picture.
 */
#include "cli/pictures/picture_targets.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QString>

#include "cli/command_words.h"
#include "device/screen_device.h"
#include "text/output_file.h"

namespace tavo {

PlotPalette DevicePalette() {
  PlotPalette p{};
  for (int i = 0; i < 16; ++i) p[static_cast<size_t>(i)] = ColorOf(i) & 0xFFFFFF;
  return p;
}

namespace {

QColor Colour(int index) {
  // ColorOf's low 24 bits are read as red, green, blue from the top byte down; the mask drops
  // anything above them.
  const uint32_t rgb = ColorOf(index) & 0xFFFFFF;
  return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

}  // namespace

PictureTargets::PictureTargets(OffscreenProgram& p, bool withSvg) : program(p), screen(p.app->dev) {
  if (withSvg) {
    // svg has to exist before both is built from it. Without an SVG both stays empty and sink()
    // returns the plain screen.
    svg.emplace(screen, DevicePalette());
    both.emplace(screen, *svg);
  }
}

void PictureTargets::Caption(PlotPixel at, int horizontal, int vertical, const std::string& utf8, int32_t pixels,
                             bool bold) {
  // The same box rule as the SVG sink: a line as high as pixels, the baseline at 0.79 of it.
  const double top = vertical == TextTop ? at.y : vertical == TextMiddle ? at.y - pixels / 2.0 : at.y - pixels;
  // Example: pixels 22 anchored TextBottom at y = 100 gives top 78 and baseline 78 + 17.38 =
  // 95.38.
  const double baseline = top + 0.79 * pixels;
  QImage& image = program.host.surface();
  QPainter painter(&image);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  QFont font("Liberation Sans");
  // The font is smaller than the line box: 22 pixels give 19, and 30 give 26 after rounding.
  font.setPixelSize(static_cast<int>(pixels / 1.15 + 0.5));
  font.setBold(bold);
  painter.setFont(font);
  painter.setPen(QColor(0, 0, 0));
  const QString text = QString::fromUtf8(utf8.c_str());
  const int width = painter.fontMetrics().horizontalAdvance(text);
  const int x = horizontal == TextCentre ? at.x - width / 2 : horizontal == TextRight ? at.x - width : at.x;
  painter.drawText(QPointF(x, baseline), text);
  painter.end();
  if (svg) {
    // The sink's pen is shared with the plot drawing, so it is put back once the caption is done.
    const PlotPen kept = svg->GetPen();
    svg->SetPen(PlotPen{0, 0, 0, 1});
    svg->SizedText(at, horizontal, vertical, utf8, pixels, bold);
    svg->SetPen(kept);
  }
}

void PictureTargets::Ring(PlotPixel at, int32_t r, int colour) {
  QImage& image = program.host.surface();
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(QPen(Colour(colour), 2));
  // The half pixel moves the centre from the pixel's corner to its middle.
  painter.drawEllipse(QPointF(at.x + 0.5, at.y + 0.5), r, r);
  painter.end();
  if (svg) {
    const PlotPen kept = svg->GetPen();
    svg->SetPen(PlotPen{colour, 0, 0, 2});
    svg->Circle(at.x, at.y, r);
    svg->SetPen(kept);
  }
}

void PictureTargets::Title(const std::string& utf8) {
  // An empty title or one of blanks only draws nothing.
  if (utf8.find_first_not_of(' ') == std::string::npos) return;
  Caption({(MaxX(program.app->dev) + 1) / 2, 12}, TextCentre, TextTop, utf8, kTitlePixels, true);
}

void PictureTargets::AxisCaptions(const PlotLayer& layer, const std::string& xCaption, const std::string& yCaption) {
  const PlotFrame& f = layer.frame;
  // The axis ends are taken in frame units, where 1 is the frame's edge, so the captions clear the
  // arrow tips that reach beyond it.
  const PlotPixel xEnd = ScreenPixel(layer.mapping, 1 + f.arrowLength, f.xAxisAt);
  const PlotPixel yEnd = ScreenPixel(layer.mapping, f.yAxisAt, 1 + f.arrowLength);
  Caption({xEnd.x + 10, xEnd.y}, TextLeft, TextMiddle, xCaption, kCaptionPixels);
  Caption({yEnd.x, yEnd.y - 8}, TextCentre, TextBottom, yCaption, kCaptionPixels);
}

bool PictureTargets::Save(const std::string& command, const std::string& pngPath, const std::string& svgPath) {
  bool written = true;
  std::string error;
  if (!pngPath.empty() && !program.SavePng(pngPath, error)) {
    SayFor(command, PictureWriteFailure(pngPath, error));
    written = false;
  }
  // The SVG is tried even when the PNG failed, so each failed file gets its own message.
  if (svg && !svgPath.empty() && !WriteWholeFile(svgPath, svg->Document(), error)) {
    SayFor(command, PictureWriteFailure(svgPath, error));
    written = false;
  }
  return written;
}

void PictureTargets::Clear() {
  ClearScreen(program.app->dev);
  if (svg) svg->Clear();
}

}  // namespace tavo

/*
 * Forwards the plot layer's drawing calls to the device in d_, so colour, line style and
 * justification are the device's own state and outlast each call. Only font, direction and size
 * are also kept here, because Text enlarges the size for its clearing blanks and must put it back.
 * A text style set directly on the device is therefore replaced at the next Text.
 */
#include "draw/plot_screen_sink.h"

#include "device/screen_device.h"

namespace tavo {

// The tavo:: prefix is needed because the member of the same name hides the free function.
int32_t ScreenPlotSink::MaxX() { return tavo::MaxX(d_); }
int32_t ScreenPlotSink::MaxY() { return tavo::MaxY(d_); }

void ScreenPlotSink::SetTextStyle(int font, int direction, int size) {
  font_ = font;
  direction_ = direction;
  size_ = size;
  tavo::SetTextStyle(d_, font, direction, size);
}

int32_t ScreenPlotSink::TextWidth(const std::string& text) { return tavo::TextWidth(d_, text); }
int32_t ScreenPlotSink::TextHeight(const std::string& text) { return tavo::TextHeight(d_, text); }

void ScreenPlotSink::Line(PlotPixel a, PlotPixel b) { DrawLine(d_, a.x, a.y, b.x, b.y); }

void ScreenPlotSink::Text(PlotPixel at, int horizontal, int vertical, const std::string& text) {
  SetTextJustify(d_, horizontal, vertical);
  // Blanks a little larger clear the cell first where the device paints text backgrounds.
  const int color = GetDrawColor(d_);
  SetDrawColor(d_, GetBackColor(d_));
  tavo::SetTextStyle(d_, font_, direction_, size_ + 2);
  OutTextXY(d_, at.x, at.y, std::string(text.size(), ' '));
  tavo::SetTextStyle(d_, font_, direction_, size_);
  SetDrawColor(d_, color);
  OutTextXY(d_, at.x, at.y, text);
}

void ScreenPlotSink::FilledTriangle(PlotPixel base1, PlotPixel base2, PlotPixel tip) {
  const PolygonPoint points[3] = {{base1.x, base1.y}, {base2.x, base2.y}, {tip.x, tip.y}};
  FillPolygon(d_, 3, points);
}

void ScreenPlotSink::SetLineType(PlotLineType type) {
  SetLineStyle(d_, type == PlotLineType::Dotted ? 4 : 0, 4112, 1);
}

PlotPen ScreenPlotSink::GetPen() {
  PlotPen pen;
  pen.color = GetDrawColor(d_);
  GetLineSettings(d_, pen.style, pen.pattern, pen.thickness);
  return pen;
}

// Undoes SetLineType, which overwrites style, pattern and thickness, when given a pen taken by
// GetPen beforehand.
void ScreenPlotSink::SetPen(const PlotPen& pen) {
  SetDrawColor(d_, pen.color);
  SetLineStyle(d_, pen.style, pen.pattern, pen.thickness);
}

}  // namespace tavo

// The plot layer's screen sink: paints frames, axes and world lines on the screen device.
// Lines use the device's current colour and line settings (SetLineType sets style 0 or 4 with
// pattern 4112, thickness 1). Text is first covered by as many blanks as it has characters, two
// points larger, in the background colour, then written in the normal size; the device's text
// justification is left as the last text set it.
#pragma once

#include "plot/plot_sink.h"

namespace tavo {

struct Device;

class ScreenPlotSink : public PlotSink {
 public:
  explicit ScreenPlotSink(Device& d) : d_(d) {}

  int32_t MaxX() override;
  int32_t MaxY() override;
  void SetTextStyle(int font, int direction, int size) override;
  int32_t TextWidth(const std::string& text) override;
  int32_t TextHeight(const std::string& text) override;

  PlotPixel PixelOf(const FrameMapping& m, float u, float v) override { return ScreenPixel(m, u, v); }
  void Line(PlotPixel a, PlotPixel b) override;
  void Text(PlotPixel at, int horizontal, int vertical, const std::string& text) override;
  // FillPolygon of the device.
  void FilledTriangle(PlotPixel base1, PlotPixel base2, PlotPixel tip) override;
  void SetLineType(PlotLineType type) override;
  void BeginLayer(const std::string&) override {}
  PlotPen GetPen() override;
  void SetPen(const PlotPen& pen) override;

 private:
  Device& d_;
  int font_ = 3, direction_ = 0, size_ = 11;
};

}  // namespace tavo

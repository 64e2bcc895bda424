// The CAD-script sink: every drawing call becomes one command line of the German command set.
// Coordinates are script pixels of the frame mapping (origin at the lower left, y upward); numbers
// are written as Str(value:6:4). Lines end with CR LF.
//
//   line            "LINIE x1,y1 x2,y2 "
//   text            "TEXT j x,y height angle text"   j: "Z" centred, "R" right, "M" centred on both
//                    axes, " " otherwise; height TextHeight("9") * 12 / 11; angle 0; y lowered by half
//                    the height for middle text not centred, by the height for hanging text
//   filled triangle "SOLID b1x,b1y b2x,b2y tx,ty  "
//   line type       "LINIENTYP s NAME " with the dialect "ACADLT_2000", else "LINIENTP s NAME "
//   layer           "LAYER NE name SE name "
#pragma once

#include <ostream>
#include <string>

#include "plot/plot_sink.h"

namespace tavo {

constexpr const char* kDefaultAcadDialect = "ACADLT_2000";

// The line-type command for a dialect; `letter` is "s" in drawn scripts and "S" at the top of a
// converted time-plot script.
std::string LineTypeLine(const std::string& dialect, PlotLineType type, const char* letter = "s");

class ScriptPlotSink : public PlotSink {
 public:
  // Writes to out; takes the text metrics and surface size from metrics.
  ScriptPlotSink(std::ostream& out, PlotTextMetrics& metrics, std::string dialect);

  int32_t MaxX() override { return metrics_.MaxX(); }
  int32_t MaxY() override { return metrics_.MaxY(); }
  void SetTextStyle(int font, int direction, int size) override { metrics_.SetTextStyle(font, direction, size); }
  int32_t TextWidth(const std::string& text) override { return metrics_.TextWidth(text); }
  int32_t TextHeight(const std::string& text) override { return metrics_.TextHeight(text); }

  PlotPixel PixelOf(const FrameMapping& m, float u, float v) override { return ScriptPixel(m, u, v); }
  void Line(PlotPixel a, PlotPixel b) override;
  void Text(PlotPixel at, int horizontal, int vertical, const std::string& text) override;
  void FilledTriangle(PlotPixel base1, PlotPixel base2, PlotPixel tip) override;
  void SetLineType(PlotLineType type) override;
  void BeginLayer(const std::string& name) override;
  PlotPen GetPen() override { return pen_; }
  void SetPen(const PlotPen& pen) override { pen_ = pen; }

 private:
  void WriteLine(const std::string& line);
  std::ostream& out_;
  PlotTextMetrics& metrics_;
  std::string dialect_;
  PlotPen pen_;
};

}  // namespace tavo

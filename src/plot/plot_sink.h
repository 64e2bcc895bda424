// Where the plot layer's drawing goes. Every line, text, arrowhead, line-type switch and layer of a
// plot passes through a PlotSink: the screen sink paints on the device (draw/plot_screen_sink.h),
// the script sink writes CAD-script lines (plot/script_sink.h). Which sink is in use is chosen in one
// place only, ActiveSink in plot/plot_layer.h, so a further target (a vector file) is one more sink.
#pragma once

#include <cstdint>
#include <string>

#include "plot/plot_frame.h"

namespace tavo {

// Text justification in the screen device's numbering.
enum TextHorizontal : int { TextLeft = 0, TextCentre = 1, TextRight = 2 };
enum TextVertical : int { TextBottom = 0, TextMiddle = 1, TextTop = 2 };  // TextTop: text hangs below y

// The two line types of axes and grid: "AUSGEZOGEN" and "PUNKT" in a script; on the screen line
// style 0 and 4 with pattern 4112, thickness 1.
enum class PlotLineType : uint8_t { Solid, Dotted };
const char* LineTypeName(PlotLineType type);

// Colour index and line settings of the curves (the device's values). Scripts keep no pen.
struct PlotPen {
  int color = 0;
  int style = 0, pattern = 0, thickness = 1;
};

// Text metrics and surface size. The script sink has none of its own and is given one of these.
class PlotTextMetrics {
 public:
  virtual ~PlotTextMetrics() = default;
  virtual int32_t MaxX() = 0;
  virtual int32_t MaxY() = 0;
  // Font number (see SetTextStyle of the device), direction, character size; measured texts follow.
  virtual void SetTextStyle(int font, int direction, int size) = 0;
  virtual int32_t TextWidth(const std::string& text) = 0;
  virtual int32_t TextHeight(const std::string& text) = 0;
};

// A stand-in for a screen where there is none (command line, tests): a surface of the given size and
// a fixed cell of roughly the screen font's proportions, height ~ 1.5 size and width ~ 0.75 size
// pixels per character.
class FixedTextMetrics : public PlotTextMetrics {
 public:
  FixedTextMetrics(int32_t maxX, int32_t maxY) : maxX_(maxX), maxY_(maxY) {}
  int32_t MaxX() override { return maxX_; }
  int32_t MaxY() override { return maxY_; }
  void SetTextStyle(int font, int direction, int size) override { size_ = size; }
  int32_t TextWidth(const std::string& text) override;
  int32_t TextHeight(const std::string& text) override;

 private:
  int32_t maxX_, maxY_;
  int size_ = 11;
};

class PlotSink : public PlotTextMetrics {
 public:
  // The sink's pixel of a frame point (screen: y downward; script: y upward), see FrameMapping.
  virtual PlotPixel PixelOf(const FrameMapping& m, float u, float v) = 0;
  // A line between two pixels of this sink, in the current line type (and pen on the screen).
  virtual void Line(PlotPixel a, PlotPixel b) = 0;
  // Text anchored at a pixel with the given justification, in the last text style set.
  virtual void Text(PlotPixel at, int horizontal, int vertical, const std::string& text) = 0;
  // A filled triangle: the two base corners, then the tip (arrowheads).
  virtual void FilledTriangle(PlotPixel base1, PlotPixel base2, PlotPixel tip) = 0;
  virtual void SetLineType(PlotLineType type) = 0;
  // Starts a named drawing layer (scripts only; the screen has no layers).
  virtual void BeginLayer(const std::string& name) = 0;
  // The curve pen; callers save it with GetPen and put it back with SetPen.
  virtual PlotPen GetPen() = 0;
  virtual void SetPen(const PlotPen& pen) = 0;
};

// Draws nothing; measures with the metrics it is given (tests, benchmarks, plots without a screen).
class DiscardPlotSink : public PlotSink {
 public:
  PlotTextMetrics* metrics = nullptr;
  int32_t MaxX() override { return metrics->MaxX(); }
  int32_t MaxY() override { return metrics->MaxY(); }
  void SetTextStyle(int font, int direction, int size) override { metrics->SetTextStyle(font, direction, size); }
  int32_t TextWidth(const std::string& text) override { return metrics->TextWidth(text); }
  int32_t TextHeight(const std::string& text) override { return metrics->TextHeight(text); }
  PlotPixel PixelOf(const FrameMapping& m, float u, float v) override { return ScreenPixel(m, u, v); }
  void Line(PlotPixel, PlotPixel) override {}
  void Text(PlotPixel, int, int, const std::string&) override {}
  void FilledTriangle(PlotPixel, PlotPixel, PlotPixel) override {}
  void SetLineType(PlotLineType) override {}
  void BeginLayer(const std::string&) override {}
  PlotPen GetPen() override { return pen; }
  void SetPen(const PlotPen& p) override { pen = p; }
  PlotPen pen;
};

}  // namespace tavo

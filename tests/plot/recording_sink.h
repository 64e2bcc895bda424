// A sink that keeps every call, for tests of what the plot layer draws.
#pragma once

#include <string>
#include <vector>

#include "plot/plot_sink.h"

namespace tavo {

// Stores drawing calls in one vector per kind, in call order, so a test can check order within a
// kind but not between lines and texts. Measuring is left to FixedTextMetrics, which needs no real
// screen. The vectors are public and just grow; a test that draws twice clears them itself.
struct RecordedText {
  PlotPixel at;
  int horizontal = 0, vertical = 0;
  std::string text;
};
struct RecordedLine {
  PlotPixel a, b;
  PlotLineType type;
};


class RecordingPlotSink : public PlotSink {
 public:
  RecordingPlotSink(int32_t maxX, int32_t maxY) : metrics(maxX, maxY) {}
  FixedTextMetrics metrics;
  std::vector<RecordedLine> lines;
  std::vector<RecordedText> texts;
  std::vector<std::vector<PlotPixel>> triangles;
  std::vector<PlotLineType> typeSwitches;
  std::vector<std::string> layers;
  // The type in force; Line stamps it on each recorded line, so a later switch leaves earlier
  // lines as they were.
  PlotLineType type = PlotLineType::Solid;
  PlotPen pen;
  int textSize = 0;

  int32_t MaxX() override { return metrics.MaxX(); }
  int32_t MaxY() override { return metrics.MaxY(); }
  // The style is passed on as well as noted, since TextWidth and TextHeight answer from metrics
  // and would otherwise measure in the former style.
  void SetTextStyle(int font, int direction, int size) override {
    textSize = size;
    metrics.SetTextStyle(font, direction, size);
  }
  int32_t TextWidth(const std::string& t) override { return metrics.TextWidth(t); }
  int32_t TextHeight(const std::string& t) override { return metrics.TextHeight(t); }
  PlotPixel PixelOf(const FrameMapping& m, float u, float v) override { return ScreenPixel(m, u, v); }
  void Line(PlotPixel a, PlotPixel b) override { lines.push_back({a, b, type}); }
  void Text(PlotPixel at, int h, int v, const std::string& t) override { texts.push_back({at, h, v, t}); }
  void FilledTriangle(PlotPixel a, PlotPixel b, PlotPixel c) override { triangles.push_back({a, b, c}); }
  void SetLineType(PlotLineType t) override {
    type = t;
    typeSwitches.push_back(t);
  }
  void BeginLayer(const std::string& name) override { layers.push_back(name); }
  PlotPen GetPen() override { return pen; }
  void SetPen(const PlotPen& p) override { pen = p; }

  // Text style and pen changes are not counted, so zero means that nothing was drawn, no line type
  // set and no layer begun.
  size_t CallCount() const { return lines.size() + texts.size() + triangles.size() + typeSwitches.size() + layers.size(); }
  std::vector<std::string> TextStrings() const {
    std::vector<std::string> out;
    for (const RecordedText& t : texts) out.push_back(t.text);
    return out;
  }
};

}  // namespace tavo

// The vector-file sink: every drawing call of a plot becomes an SVG 1.1 element on a canvas of the
// screen's size, in the screen's pixel coordinates (y downward), so the picture has the PNG's
// geometry: lines as paths with the device's thickness and pen pattern, text as text in a sans
// font at the screen font's height and justification, colours from the device palette the caller
// passes in. Pictures drawn outside the plot layer (legend, surface, diagram) add their pieces
// through the same calls.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "plot/plot_sink.h"

namespace tavo {

// The device's 16 colours as 0xRRGGBB, by colour index.
using PlotPalette = std::array<uint32_t, 16>;

class SvgPlotSink : public PlotSink {
 public:
  // Sizes and text metrics from metrics (the screen's, so text lies where the PNG has it).
  SvgPlotSink(PlotTextMetrics& metrics, const PlotPalette& palette);

  int32_t MaxX() override { return metrics_.MaxX(); }
  int32_t MaxY() override { return metrics_.MaxY(); }
  void SetTextStyle(int font, int direction, int size) override;
  int32_t TextWidth(const std::string& text) override { return metrics_.TextWidth(text); }
  int32_t TextHeight(const std::string& text) override { return metrics_.TextHeight(text); }

  PlotPixel PixelOf(const FrameMapping& m, float u, float v) override { return ScreenPixel(m, u, v); }
  void Line(PlotPixel a, PlotPixel b) override;
  // Text (Windows-1252) in the pen's colour.
  void Text(PlotPixel at, int horizontal, int vertical, const std::string& text) override;
  void FilledTriangle(PlotPixel base1, PlotPixel base2, PlotPixel tip) override;
  void SetLineType(PlotLineType type) override;
  void BeginLayer(const std::string& name) override {}
  PlotPen GetPen() override { return pen_; }
  void SetPen(const PlotPen& pen) override { pen_ = pen; }

  // A filled rectangle x1..x2-1, y1..y2-1 in colour index (bars, backgrounds).
  void FilledRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int colour);
  // A circle outline of radius r around (x, y) in the pen.
  void Circle(int32_t x, int32_t y, int32_t r);
  // UTF-8 text of a given pixel height, independent of the metrics (captions).
  void SizedText(PlotPixel at, int horizontal, int vertical, const std::string& text, int32_t height, bool bold);

  // The screen writes text in black whatever the pen; -1 takes the pen's colour.
  int textColour = 0;
  // Arrowheads as the script has them; off by default, as on the screen.
  bool filledTriangles = false;
  // Drops everything drawn so far (a cleared screen).
  void Clear() { body_.clear(); }
  // The whole document: header, white background, the elements.
  std::string Document() const;
  // The part x .. x + width, y .. y + height of the canvas as a document of that size.
  std::string Document(int32_t x, int32_t y, int32_t width, int32_t height) const;

 private:
  std::string Colour(int index) const;
  PlotTextMetrics& metrics_;
  PlotPalette palette_;
  PlotPen pen_;
  int32_t textHeight_ = 16;
  std::string body_;
};

// Draws into two sinks at once; measures and maps with the first (the screen).
class TeePlotSink : public PlotSink {
 public:
  TeePlotSink(PlotSink& first, PlotSink& second) : a_(first), b_(second) {}
  int32_t MaxX() override { return a_.MaxX(); }
  int32_t MaxY() override { return a_.MaxY(); }
  void SetTextStyle(int font, int direction, int size) override {
    a_.SetTextStyle(font, direction, size);
    b_.SetTextStyle(font, direction, size);
  }
  int32_t TextWidth(const std::string& text) override { return a_.TextWidth(text); }
  int32_t TextHeight(const std::string& text) override { return a_.TextHeight(text); }
  PlotPixel PixelOf(const FrameMapping& m, float u, float v) override { return a_.PixelOf(m, u, v); }
  void Line(PlotPixel p, PlotPixel q) override {
    a_.Line(p, q);
    b_.Line(p, q);
  }
  void Text(PlotPixel at, int h, int v, const std::string& text) override {
    a_.Text(at, h, v, text);
    b_.Text(at, h, v, text);
  }
  void FilledTriangle(PlotPixel p, PlotPixel q, PlotPixel r) override {
    a_.FilledTriangle(p, q, r);
    b_.FilledTriangle(p, q, r);
  }
  void SetLineType(PlotLineType type) override {
    a_.SetLineType(type);
    b_.SetLineType(type);
  }
  void BeginLayer(const std::string& name) override {
    a_.BeginLayer(name);
    b_.BeginLayer(name);
  }
  PlotPen GetPen() override { return a_.GetPen(); }
  void SetPen(const PlotPen& pen) override {
    a_.SetPen(pen);
    b_.SetPen(pen);
  }

 private:
  PlotSink& a_;
  PlotSink& b_;
};

}  // namespace tavo

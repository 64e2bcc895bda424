// Where a picture of tavo-pictures goes: the offscreen screen (saved as PNG) and, when asked for,
// an SVG sink that receives the same drawing. The handout's additions (captions with units, title,
// markers) are drawn into both here, in UTF-8 and in a sans font, so that Greek letters and the
// degree sign come out on the PNG as in the SVG.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "cli/pictures/offscreen_program.h"
#include "draw/plot_screen_sink.h"
#include "plot/plot_layer.h"
#include "plot/svg_sink.h"

namespace tavo {

struct PictureTargets {
  PictureTargets(OffscreenProgram& program, bool withSvg);
  OffscreenProgram& program;
  ScreenPlotSink screen;
  std::optional<SvgPlotSink> svg;
  std::optional<TeePlotSink> both;
  // The sink the plot layer draws through: the screen, or the screen and the SVG.
  PlotSink& sink() { return both ? static_cast<PlotSink&>(*both) : screen; }

  // UTF-8 text of a pixel height, anchored as the device anchors text (TextLeft.., TextBottom..).
  void Caption(PlotPixel at, int horizontal, int vertical, const std::string& utf8, int32_t pixels, bool bold = false);
  // A ring of radius r in colour index, thickness 2.
  void Ring(PlotPixel at, int32_t r, int colour);
  // The title centred at the top.
  void Title(const std::string& utf8);
  // "x caption" right of the x axis's end, "y caption" above the y axis's top, of the layer's frame.
  void AxisCaptions(const PlotLayer& layer, const std::string& xCaption, const std::string& yCaption);

  // Writes the PNG (when path not empty) and the SVG (when there is one and svgPath is not empty);
  // false after the message on stderr naming command.
  bool Save(const std::string& command, const std::string& pngPath, const std::string& svgPath);
  // Empties the SVG with the screen.
  void Clear();
};

// The device's colours for an SVG sink.
PlotPalette DevicePalette();

constexpr int32_t kCaptionPixels = 22;
constexpr int32_t kTitlePixels = 30;

}  // namespace tavo

// The plot frame: one rectangle of the screen with a world window whose axes run over whole tick
// intervals, and the mapping of its frame units (0..1 both ways, v upward) to pixels.
#pragma once

#include <cstdint>

namespace tavo {

// Nearest integer, halves to the even neighbour; the pixel rounding of the whole plot layer.
int32_t RoundHalfEven(double value);

// Axis scaling and style of the current frame. Label values are divided by 10^exponent.
struct PlotFrame {
  float xTickSpacing = 0;  // 1 / xTicks, frame units
  int32_t xTicks = 0;      // number of x tick intervals
  float yTickSpacing = 0;
  int32_t yTicks = 0;
  float xLabelOrigin = 0, xLabelStep = 0;
  int32_t xExponent = 0;  // a multiple of 3; 0 = no factor
  float yLabelOrigin = 0, yLabelStep = 0;
  int32_t yExponent = 0;
  float xOrigin = 0, xRange = 1;  // world x of the left edge, world width
  float yOrigin = 0, yRange = 1;  // world y of the bottom edge, world height
  float xAxisAt = 0.5f;           // frame v of the x axis
  float yAxisAt = 0;              // frame u of the y axis
  float tickLength = 0.01f;
  float arrowLength = 0.04f;
  float arrowWidth = 0.01f;
  float xLabelGap = 0.02f;  // x labels hang this far below the x axis
  float yLabelGap = 0.02f;  // y labels end this far left of the y axis
  uint16_t textSize = 2;    // character size in percent of MaxY
  uint16_t charScale = 2;
  int32_t font = 3;
};

// Puts the style fields back to their start values (the scaling fields are left alone).
void ResetPlotFrameStyle(PlotFrame& frame);

// Pixel placement of the current frame. The margins (frame units) leave room for the labels left of
// and below the frame: pixel x = X0 + rnd(W (u + mL) / (1 + mL)); screen y = (H + Y0) - rnd(H (v + mB) /
// (1 + mB)); script y = rnd(H (v + mB) / (1 + mB)), upward and without offset.
struct FrameMapping {
  float marginLeft = 0, marginBottom = 0;
  int32_t W = 0, H = 0;
  int32_t X0 = 0, Y0 = 0;
};

// A plot area as fractions of the surface (left and right of MaxX, top and bottom of MaxY).
struct PlotArea {
  float left = 0, top = 0, right = 1, bottom = 1;
};

// The area itself when every fraction lies in 0..1 and it is at least 0.05 wide and high, else the
// whole screen (0, 0, 1, 1).
PlotArea ValidPlotArea(const PlotArea& area);

// W, H, X0 and Y0 of a valid area on a surface of maxX by maxY; the margins are left at 0 (they need
// the text metrics, see SetFrameMargins).
FrameMapping AreaMapping(const PlotArea& validArea, int32_t maxX, int32_t maxY);
// mL = labelWidth / W + yLabelGap, mB = 2 labelHeight / H + xLabelGap, where labelWidth is
// TextWidth("9999999") and labelHeight TextHeight("9") in the axis text style.
void SetFrameMargins(FrameMapping& m, const PlotFrame& frame, int32_t labelWidth, int32_t labelHeight);

// World to frame units and back, in 32-bit reals.
float FrameU(const PlotFrame& f, float x);
float FrameV(const PlotFrame& f, float y);
float WorldX(const PlotFrame& f, float u);
float WorldY(const PlotFrame& f, float v);

struct PlotPixel {
  int32_t x = 0, y = 0;
  bool operator==(const PlotPixel&) const = default;
};

// Frame point to pixel: on the screen (y downward, with the area's offset) and in a script (y upward).
PlotPixel ScreenPixel(const FrameMapping& m, float u, float v);
PlotPixel ScriptPixel(const FrameMapping& m, float u, float v);

// Frame units per pixel along u and v: turns a text width or height into a frame distance.
float FrameUnitsPerPixelX(const FrameMapping& m);
float FrameUnitsPerPixelY(const FrameMapping& m);

}  // namespace tavo

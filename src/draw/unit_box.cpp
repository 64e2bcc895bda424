/*
 * Turns unit coordinates into pixels with BoxPoint and passes them to the device's drawing calls.
 * Rectangles are four BoxLine calls, and these end in StyledLine, which changes the line pattern
 * only for its own line.
 */
#include "draw/unit_box.h"

#include <algorithm>
#include <cmath>

#include "device/screen_device.h"
#include "diagram/diagram_model.h"

namespace tavo {

void SetUnitBox(UnitBox& box, int32_t x0, int32_t y0, int32_t width, int32_t height) {
  box = UnitBox{x0, y0, width, height};
}

BoxPixel BoxPoint(const UnitBox& box, double x, double y) {
  // The factor is width - 1 so that x = 1 falls on the last pixel inside the box: with x0 = 10 and
  // width = 101, x = 0.5 gives 60 and x = 1 gives 110.
  return {NearestPixel(static_cast<double>(box.x0) + std::rint((box.width - 1.0) * x)),
          NearestPixel(static_cast<double>(box.y0) + std::rint((box.height - 1.0) * y))};
}

void StyledLine(Device& d, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  int style, pattern, thickness;
  GetLineSettings(d, style, pattern, thickness);
  SetLineStyle(d, style, 0, thickness);
  DrawLine(d, x1, y1, x2, y2);
  SetLineStyle(d, style, pattern, thickness);
}

void BoxLine(Device& d, const UnitBox& box, double x1, double y1, double x2, double y2) {
  BoxPixel a = BoxPoint(box, x1, y1), b = BoxPoint(box, x2, y2);
  StyledLine(d, a.x, a.y, b.x, b.y);
}

void BoxRectangle(Device& d, const UnitBox& box, double x1, double y1, double x2, double y2) {
  BoxLine(d, box, x1, y1, x2, y1);
  BoxLine(d, box, x2, y1, x2, y2);
  BoxLine(d, box, x2, y2, x1, y2);
  BoxLine(d, box, x1, y2, x1, y1);
}

void BoxCircle(Device& d, const UnitBox& box, double x, double y, double r) {
  BoxPixel c = BoxPoint(box, x, y);
  double radius = std::rint((box.width - 1.0) * r);
  // Clamped before the cast, because converting a negative or too large double to uint16_t is
  // undefined.
  DrawCircle(d, c.x, c.y, static_cast<uint16_t>(std::clamp(radius, 0.0, 65535.0)));
}

void BoxText(Device& d, const UnitBox& box, const std::string& text, double x, double y) {
  BoxPixel p = BoxPoint(box, x, y);
  OutTextXY(d, p.x, p.y, text);
}

}  // namespace tavo

// Pictures described once in unit coordinates of a box and drawn into any pixel rectangle.
#pragma once

#include <cstdint>
#include <string>

namespace tavo {

struct Device;

// A pixel rectangle; unit point (x, y) lies at (x0 + rnd((width - 1) x), y0 + rnd((height - 1) y)).
struct UnitBox {
  int32_t x0 = 0, y0 = 0, width = 0, height = 0;
};

struct BoxPixel {
  int32_t x = 0, y = 0;
};

void SetUnitBox(UnitBox& box, int32_t x0, int32_t y0, int32_t width, int32_t height);
BoxPixel BoxPoint(const UnitBox& box, double x, double y);

// A line in the current line style and thickness with pattern 0; the settings are kept.
void StyledLine(Device& d, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void BoxLine(Device& d, const UnitBox& box, double x1, double y1, double x2, double y2);
void BoxRectangle(Device& d, const UnitBox& box, double x1, double y1, double x2, double y2);
// The radius scales with the box width only.
void BoxCircle(Device& d, const UnitBox& box, double x, double y, double r);
void BoxText(Device& d, const UnitBox& box, const std::string& text, double x, double y);

}  // namespace tavo

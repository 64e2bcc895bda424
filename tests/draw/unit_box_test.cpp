/*
 * Checks how fractions of a box become pixels, and that drawing in a box respects the device's
 * line settings.
 */
#include "draw/unit_box.h"

#include "support/shell_fixture.h"

namespace tavo {
namespace {

using UnitBoxTest = ShellFixture;

TEST_F(UnitBoxTest, UnitBoxMapsUnitPointsToPixels) {
  UnitBox box;
  SetUnitBox(box, 10, 20, 101, 51);
  struct Case {
    double x, y;
    // A side of n pixels spans n - 1 steps: 0.5 across 101 gives 10 + 50 = 60. Half a pixel, as in
    // 10.5, stays at 10, and fractions outside 0 to 1 run past the box unclamped.
    int32_t px, py;
  } cases[] = {{0.5, 0.5, 60, 45}, {1, 1, 110, 70}, {0, 0, 10, 20}, {0.005, 0.01, 10, 20}, {1.5, -0.2, 160, 10}};
  for (const Case& c : cases) {
    BoxPixel p = BoxPoint(box, c.x, c.y);
    EXPECT_EQ(p.x, c.px) << c.x;
    EXPECT_EQ(p.y, c.py) << c.y;
  }
}

TEST_F(UnitBoxTest, BoxLineKeepsTheLineSettingsAndCircleScalesWithWidth) {
  SetDrawColor(app->dev, 0);
  SetLineStyle(app->dev, 1, 0, 3);
  UnitBox box{100, 100, 201, 101};
  BoxLine(app->dev, box, 0, 0.5, 1, 0.5);
  int style, pattern, thickness;
  GetLineSettings(app->dev, style, pattern, thickness);
  EXPECT_EQ(style, 1);
  EXPECT_EQ(thickness, 3);
  SetLineStyle(app->dev, 0, 0, 1);
  BoxCircle(app->dev, box, 0.5, 0.5, 0.1);  // radius 20 pixels from the width of 201
  EXPECT_EQ(GetPixel(app->dev, 200, 150 - 20), 0x000000u);
  EXPECT_EQ(GetPixel(app->dev, 200, 150 - 25), 0xFFFFFFu);
}

}  // namespace
}  // namespace tavo

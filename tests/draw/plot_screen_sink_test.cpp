#include "draw/plot_screen_sink.h"

#include <gtest/gtest.h>

#include "device/screen_device.h"
#include "plot/plot_layer.h"
#include "support/device_fixture.h"

namespace tavo {
namespace {

class ScreenSinkTest : public DeviceFixture<800, 600> {
 protected:
  ScreenPlotSink sink{d};
  PlotLayer layer;
  void SetUp() override {
    DeviceFixture::SetUp();
    layer.screen = &sink;
  }
  bool AnyDark(int x1, int y1, int x2, int y2) {
    for (int y = y1; y < y2; ++y)
      for (int x = x1; x < x2; ++x)
        if (Px(x, y) == 0x000000) return true;
    return false;
  }
};

TEST_F(ScreenSinkTest, FramePaintsAxesAndLabelsOnTheDevice) {
  PositivePlotFrame(layer, {0, 0, 1, 1}, 0, 27.5f, 0, 1.3f);
  EXPECT_EQ(sink.MaxX(), 799);
  const PlotPixel onXAxis = ScreenPixel(layer.mapping, 0.1f, 0);
  EXPECT_EQ(Px(onXAxis.x, onXAxis.y), 0x000000u);
  const PlotPixel onYAxis = ScreenPixel(layer.mapping, 0, 0.55f);
  EXPECT_EQ(Px(onYAxis.x, onYAxis.y), 0x000000u);
  // Inside the frame away from grid lines stays white.
  const PlotPixel inside = ScreenPixel(layer.mapping, 0.1f, 0.55f);
  EXPECT_EQ(Px(inside.x, inside.y), 0xFFFFFFu);
  // The label "5" hangs below its tick.
  const PlotPixel label = ScreenPixel(layer.mapping, 1.0f / 6, -0.02f);
  EXPECT_TRUE(AnyDark(label.x - 8, label.y, label.x + 8, label.y + 20));
  // The axes leave the solid line type behind.
  int style = -1, pattern = -1, thickness = -1;
  GetLineSettings(d, style, pattern, thickness);
  EXPECT_EQ(style, 0);
  EXPECT_EQ(thickness, 1);
}

TEST_F(ScreenSinkTest, TextClearsItsCellFirst) {
  SetFillStyle(d, 1, 12);
  FillBar(d, 100, 100, 300, 160);  // red under the text
  SetFillStyle(d, 1, 15);          // the device paints text backgrounds with a solid fill
  sink.SetTextStyle(3, 0, 13);
  const int bigH = sink.TextHeight("   ");
  sink.SetTextStyle(3, 0, 11);
  const int w = sink.TextWidth("888"), h = sink.TextHeight("888");
  ASSERT_GT(bigH, h + 1);
  sink.Text({200, 120}, TextCentre, TextTop, "888");
  int red = 0, dark = 0;
  // The device's text box: top at y + 2 (h div 2) - h, left at x - w div 2.
  const int top = 120 + 2 * (h / 2) - h;
  for (int y = top; y < top + h; ++y)
    for (int x = 200 - w / 2; x < 200 - w / 2 + w; ++x) {
      red += Px(x, y) == 0xFF0000u;
      dark += Px(x, y) == 0x000000u;
    }
  EXPECT_EQ(red, 0);
  EXPECT_GT(dark, 0);
  // Below the text's own box only the larger blanks cleared the red.
  EXPECT_EQ(Px(200, top + h), 0xFFFFFFu);
  EXPECT_EQ(Px(200, 120 + 2 * (bigH / 2) - bigH + bigH - 1), 0xFFFFFFu);
  EXPECT_EQ(Px(200, 120 + bigH + 2), 0xFF0000u);
}

TEST_F(ScreenSinkTest, PenAndLineTypes) {
  sink.SetPen({12, 0, 0, 3});
  const PlotPen pen = sink.GetPen();
  EXPECT_EQ(pen.color, 12);
  EXPECT_EQ(pen.thickness, 3);
  sink.Line({10, 10}, {100, 12});
  EXPECT_EQ(Px(50, 12), 0xFF0000u);  // thickness 2 and more adds a second line below
  sink.SetLineType(PlotLineType::Dotted);
  int style = -1, pattern = -1, thickness = -1;
  GetLineSettings(d, style, pattern, thickness);
  EXPECT_EQ(style, 4);
  EXPECT_EQ(thickness, 1);
}

}  // namespace
}  // namespace tavo

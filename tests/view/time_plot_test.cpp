/*
 * Draws curves, a legend and a cleared plot area on the screen device, then checks them by reading
 * pixels back and by looking at the plot's own state. The fixture links a screen sink, a layer and
 * a plot, and every test begins with the same empty frame. A curve needs its start point set
 * before its segments, because each segment continues from the state the plot keeps for that
 * curve. Positions are given as time and value when drawing, but as fractions of the frame when
 * looking up pixels.
 */
#include "view/time_plot.h"

#include <gtest/gtest.h>

#include <memory>

#include "draw/plot_screen_sink.h"
#include "plot/plot_layer.h"
#include "plot/tick_scaling.h"
#include "support/screens_fixture.h"

namespace tavo {
namespace {

// Drawing calls take this colour number while pixels read back are RGB, so both constants must
// stand for the same colour.
constexpr int16_t kRed = 12;
constexpr Rgb kRedPixel = 0xFF0000;

// A plot of the window 0..10 s over 0..1 (frame 0..10 by 0..1) on the 1024 x 768 screen.
struct TimePlotTest : ScreensFixture {
  // The layer holds only a raw pointer to the sink, so the sink must live as long as the layer
  // draws.
  std::unique_ptr<ScreenPlotSink> sink;
  std::unique_ptr<PlotLayer> layer = std::make_unique<PlotLayer>();
  std::unique_ptr<TimePlot> plot = std::make_unique<TimePlot>();
  ScriptPieceLines lines;

  void SetUp() override {
    ScreensFixture::SetUp();
    sink = std::make_unique<ScreenPlotSink>(app->dev);
    layer->screen = sink.get();
    fresh();
  }
  // Gives a test a second, empty start under equal conditions. The viewport is widened to the full
  // screen first, as only the current viewport is cleared.
  void fresh() {
    SetViewPort(app->dev, 0, 0, MaxX(app->dev), MaxY(app->dev), false);
    ClearViewPort(app->dev);
    BeginTimePlot(*app, *plot, 0.01f, 0.01f, 0.9f, 0.9f);
    SetLegendPlace(*plot, true, 0.92f, 0.1f);
    SetPlotWindow(*app, *layer, *plot, 0, 10, 0, 1);
    // The pixel lookups rely on these ranges: with 10 s across the frame, t = 3 lies at u = 0.3.
    ASSERT_FLOAT_EQ(layer->frame.xRange, 10);
    ASSERT_FLOAT_EQ(layer->frame.yRange, 1);
  }
  PlotPixel pixel(float u, float v) { return ScreenPixel(layer->mapping, u, v); }
  void segment(double t, double y, int16_t style) {
    DrawCurveSegment(*app, *layer, *plot, 1, style, 1, kRed, t, y, lines);
  }
  // The curve from (0, y) to (10, y) in n equal segments.
  void constant(double y, int16_t style, int n) {
    StartCurve(*plot, 1, 0, y);
    for (int i = 1; i <= n; ++i) segment(10.0 * i / n, y, style);
  }
  bool red(int32_t x, int32_t y) { return (GetPixel(app->dev, x, y) & 0xFFFFFF) == kRedPixel; }
  // Red pixels of screen row y across the frame, as a string of '#' and '.'.
  std::string row(int32_t y) {
    std::string s;
    for (int32_t x = pixel(0, 0).x; x <= pixel(1, 0).x; ++x) s += red(x, y) ? '#' : '.';
    return s;
  }
  // Counts each '#' that has no '#' before it, so "##.#" gives 2.
  static int runs(const std::string& s) {
    int n = 0;
    for (size_t i = 0; i < s.size(); ++i) n += s[i] == '#' && (i == 0 || s[i - 1] != '#');
    return n;
  }
};

TEST_F(TimePlotTest, DashedStyleLooksTheSameInOneSegmentAndInMany) {
  const int32_t y = pixel(0, 0.5f).y;
  constant(0.5, 3, 1);
  const std::string once = row(y);
  const double phaseOnce = plot->curves[1].dashPhase;
  // Without the wipe, the first curve would still be on the row and the comparison would pass
  // whatever the 400 segments drew.
  fresh();
  constant(0.5, 3, 400);
  EXPECT_EQ(row(y), once);
  EXPECT_NEAR(plot->curves[1].dashPhase, phaseOnce, 1e-4);
  // Three dashes in each of the eight periods of the frame.
  EXPECT_EQ(runs(once), 24) << once;
}

TEST_F(TimePlotTest, DottedStyleAtAConstantOutputPutsADiamondEvery48thOfTheFrame) {
  const int32_t y = pixel(0, 0.5f).y;
  // A segment is 0.04 s and the diamonds are 10 / 48 = 0.208 s apart, so the spacing has to carry
  // over from one segment to the next.
  constant(0.5, 1, 250);
  // Each diamond has one pixel on the row above its centre; 48 of them before the frame's end.
  const std::string above = row(y - 1);
  // Dropping the last three columns leaves out a diamond centred on the frame's right end, so
  // positions 0/48 to 47/48 are counted.
  EXPECT_EQ(runs(above.substr(0, above.size() - 3)), 48) << above;
  const PlotPixel first = pixel(0, 0.5f), second = pixel(1.0f / 48, 0.5f);
  EXPECT_TRUE(red(first.x, first.y - 1));
  EXPECT_TRUE(red(second.x, second.y - 1));
  EXPECT_FALSE(red((first.x + second.x) / 2, first.y - 1));
}

TEST_F(TimePlotTest, CurveAboveTheFrameIsNotDrawnAndComesBackWithinIt) {
  StartCurve(*plot, 1, 0, 0.5);
  segment(3, 0.5, 0);
  segment(3.01, 2.0, 0);
  segment(6, 2.0, 0);
  segment(6.01, 0.5, 0);
  segment(10, 0.5, 0);
  const int32_t top = pixel(0, 1).y;
  for (int32_t y = 0; y < top; ++y)
    for (int32_t x = 0; x < MaxX(app->dev); x += 3) ASSERT_FALSE(red(x, y)) << x << "," << y;
  const int32_t y = pixel(0, 0.5f).y;
  // The three columns stand for t = 2, 4.5 and 8: before, during and after the stretch at 2.0,
  // which is twice the frame's top.
  EXPECT_TRUE(red(pixel(0.2f, 0.5f).x, y));
  EXPECT_FALSE(red(pixel(0.45f, 0.5f).x, y));
  EXPECT_TRUE(red(pixel(0.8f, 0.5f).x, y));
}

TEST_F(TimePlotTest, ShortPathIsRememberedAndDrawnWithTheNextCall) {
  StartCurve(*plot, 1, 0, 0.5);
  // The marker shows that a call which only remembers its path leaves the script lines untouched.
  lines[0].assign("kept");
  segment(0.001, 0.5, 0);  // 1e-4 of the frame, below 1.5 / MaxX
  EXPECT_EQ(lines[0].view(), "kept");
  EXPECT_NEAR(plot->curves[1].pendingLength, 1e-4, 1e-7);
  EXPECT_FALSE(red(pixel(0, 0.5f).x, pixel(0, 0.5f).y));
  segment(10, 0.5, 0);
  EXPECT_EQ(plot->curves[1].pendingLength, 0);
  EXPECT_FLOAT_EQ(static_cast<float>(plot->curves[1].drawnTime), 10);
  // One line per slot of 1/48, in world coordinates, from the start of the curve.
  EXPECT_EQ(lines[0].view(), StrReal(0, 10, 4) + StrReal(0.5, 10, 4) + StrReal(10.0 / 48, 10, 4) + StrReal(0.5, 10, 4));
  EXPECT_FALSE(lines[47].empty());
  // Each number is 10 characters wide, so skipping 20 passes over the slot's start point and
  // leaves its end point.
  EXPECT_EQ(lines[47].view().substr(20), StrReal(10, 10, 4) + StrReal(0.5, 10, 4));
  EXPECT_TRUE(lines[49].empty());  // 48 and a rounding rest at most
}

TEST_F(TimePlotTest, LegendListsSixLabelledCellsAtMost) {
  const char* labels[] = {"a", "   ", "b", "", "c", "d", "e", "f", "g"};
  for (int i = 0; i < 9; ++i) {
    block(1, i + 1, KindPT1, 1, 1, labels[i]);
    AddLegendEntry(*plot, {1, i + 1}, g());
  }
  ASSERT_EQ(plot->legendCount, 6);
  // Rows 2 and 4 have blank labels and take no place; "g" in row 9 would be the seventh entry and
  // is dropped.
  const int rows[] = {1, 3, 5, 6, 7, 8};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(plot->legend[i].row, rows[i]);
}

TEST_F(TimePlotTest, WideLabelMovesTheLegendLeftAndTheMoveStays) {
  block(1, 1, KindPT1, 1, 1, "Regelgroesse am Ausgang Nr 1");
  block(1, 2, KindPT1, 1, 1, "y");
  AddLegendEntry(*plot, {1, 1}, g());
  AddLegendEntry(*plot, {1, 2}, g());
  // Text width depends on the current text settings, so the plot's own are set before measuring.
  SetTextSettings(app->dev, plot->savedText);
  const int32_t tw = TextWidth(app->dev, Element(g(), 1, 1).label);
  const int32_t mx = MaxX(app->dev);
  // Makes sure the label really overflows: with mx = 1023 the legend starts at 941, so any label
  // wider than 22 pixels does.
  ASSERT_GT(std::nearbyint(0.92 * mx) + 60 + tw, mx);
  DrawLegend(*app, *plot);
  const float moved = static_cast<float>(mx - 60 - tw) / mx;
  EXPECT_FLOAT_EQ(plot->legendX, moved);
  EXPECT_FLOAT_EQ(plot->legendY, 0.1f);
  // The second call starts from the moved position, where the label just fits, and must not shift
  // it again.
  DrawLegend(*app, *plot);
  EXPECT_FLOAT_EQ(plot->legendX, moved);
  // The sample line of the first entry is drawn in its frame colour with thickness 3.
  Element(g(), 1, 1).frameColor = kRed;
  DrawLegend(*app, *plot);
  const int32_t x = NearestPixel(static_cast<double>(moved) * mx) + 15;
  const int32_t y = NearestPixel(0.1 * MaxY(app->dev)) + TextHeight(app->dev, Element(g(), 1, 1).label) / 2;
  EXPECT_TRUE(red(x, y));
  EXPECT_EQ(GetViewSettings(app->dev).x2, mx);
}

TEST_F(TimePlotTest, ClearPlotAreaClearsOnlyTheAreaAndKeepsTheViewport) {
  SetFillStyle(app->dev, 1, kRed);
  FillBar(app->dev, 0, 0, MaxX(app->dev), MaxY(app->dev));
  // This viewport ends at x = 300, so the cleared point at 500 shows that clearing isn't limited
  // to it.
  SetViewPort(app->dev, 10, 20, 300, 400, true);
  ClearPlotArea(*app, *plot);
  EXPECT_FALSE(red(500, 300));
  // 0.95 of the screen lies beyond the plot area in both directions, so the red fill must survive
  // there.
  EXPECT_TRUE(red(NearestPixel(0.95 * MaxX(app->dev)), 300));
  EXPECT_TRUE(red(500, NearestPixel(0.95 * MaxY(app->dev))));
  const Viewport v = GetViewSettings(app->dev);
  EXPECT_EQ(v.x1, 10);
  EXPECT_EQ(v.y2, 400);
  EXPECT_TRUE(v.clip);
}

}  // namespace
}  // namespace tavo

/*
 * Checks how a plot area becomes a pixel mapping, how data limits become axes with ticks, and what
 * the frame functions draw from them. A frame function leaves its results in layer.frame and
 * layer.mapping and sends lines and texts to the layer's sink, here a recording one that the tests
 * read back. The recording grows from call to call, so tests that draw more than once clear the
 * part they examine.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "plot/plot_layer.h"
#include "plot/recording_sink.h"

namespace tavo {
namespace {

TEST(PlotArea, InvalidAreasFallBackToTheWholeScreen) {
  struct Case { PlotArea in; bool kept; };
  const Case cases[] = {
      {{0.01f, 0.01f, 0.9f, 0.9f}, true}, {{0, 0, 0.05f, 0.05f}, true}, {{0, 0, 0.04f, 1}, false},
      {{0, 0, 1, 0.04f}, false},          {{-0.1f, 0, 1, 1}, false},    {{0, 0, 1.1f, 1}, false},
      {{0.5f, 0.5f, 0.2f, 0.9f}, false},
  };
  for (const Case& c : cases) {
    const PlotArea out = ValidPlotArea(c.in);
    // An area that fails is replaced as a whole, not clamped: {0, 0, 0.04, 1} becomes {0, 0, 1,
    // 1}.
    const PlotArea expected = c.kept ? c.in : PlotArea{0, 0, 1, 1};
    EXPECT_EQ(out.left, expected.left);
    EXPECT_EQ(out.top, expected.top);
    EXPECT_EQ(out.right, expected.right);
    EXPECT_EQ(out.bottom, expected.bottom);
  }
}

// A margin of 0.25 divides the width into 1.25 units, so u = 0 lies at 10 + 100 * 0.25 / 1.25 =
// 30. Script y runs upward from 0 and leaves Y0 out, whereas screen y runs downward: v = 0 is 10
// in the script and 20 + 50 - 10 = 60 on the screen.
TEST(FrameMapping, PixelsOnScreenAndInScript) {
  FrameMapping m;
  m.W = 100;
  m.H = 50;
  m.X0 = 10;
  m.Y0 = 20;
  m.marginLeft = 0.25f;
  m.marginBottom = 0.25f;
  struct Case { float u, v; PlotPixel screen, script; };
  const Case cases[] = {
      {0, 0, {30, 60}, {30, 10}},
      {1, 1, {110, 20}, {110, 50}},
      {0.5f, 0.5f, {70, 40}, {70, 30}},
      {-0.25f, -0.25f, {10, 70}, {10, 0}},  // the margins reach the area's corner
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ScreenPixel(m, c.u, c.v), c.screen) << c.u << "," << c.v;
    EXPECT_EQ(ScriptPixel(m, c.u, c.v), c.script) << c.u << "," << c.v;
  }
  // Halves go to the even neighbour: 10 * 0.3125 / 1.25 = 2.5.
  m.W = 10;
  m.X0 = 0;
  EXPECT_EQ(ScreenPixel(m, 0.0625f, 0).x, 2);
}

TEST(FrameMapping, AreaAndMargins) {
  const FrameMapping m0 = AreaMapping(PlotArea{0.01f, 0.01f, 0.9f, 0.9f}, 799, 599);
  EXPECT_EQ(m0.W, 711);  // rnd(799 * 0.89)
  EXPECT_EQ(m0.H, 533);
  EXPECT_EQ(m0.X0, 8);
  EXPECT_EQ(m0.Y0, 6);
  FrameMapping m = m0;
  // The left margin is the label width of 56 as a share of W, the bottom one twice the text height
  // of 16 as a share of H. Each has 0.02 added, the distance from the axis at which the tick
  // labels are placed.
  SetFrameMargins(m, PlotFrame{}, 56, 16);
  EXPECT_FLOAT_EQ(m.marginLeft, 56.0f / 711 + 0.02f);
  EXPECT_FLOAT_EQ(m.marginBottom, 32.0f / 533 + 0.02f);
}

// Frame units are (value - origin) / range: (6.75 - 5) / 3.5 = 0.5, and back again 5 + 1 * 3.5 =
// 8.5.
TEST(FrameUnits, WorldAndBack) {
  PlotFrame f;
  f.xOrigin = 5;
  f.xRange = 3.5f;
  f.yOrigin = -1.5f;
  f.yRange = 3;
  EXPECT_FLOAT_EQ(FrameU(f, 6.75f), 0.5f);
  EXPECT_FLOAT_EQ(FrameV(f, 0), 0.5f);
  EXPECT_FLOAT_EQ(WorldX(f, 1), 8.5f);
  EXPECT_FLOAT_EQ(WorldY(f, 0), -1.5f);
}

// Gives each test a fresh layer drawing into a fresh recording. The layer holds just a pointer to
// the sink, which is declared first and therefore outlives it.
class FrameTest : public ::testing::Test {
 protected:
  RecordingPlotSink sink{799, 599};
  PlotLayer layer;
  void SetUp() override { layer.screen = &sink; }
  std::vector<std::string> Texts() const { return sink.TextStrings(); }
  bool HasText(const std::string& t) const {
    // Texts returns a new vector on each call, so one copy is kept for begin and end to belong
    // together.
    const auto all = Texts();
    return std::find(all.begin(), all.end(), t) != all.end();
  }
  long CountText(const std::string& t) const {
    const auto all = Texts();
    return std::count(all.begin(), all.end(), t);
  }
  size_t Count(PlotLineType type) const {
    return std::count_if(sink.lines.begin(), sink.lines.end(), [&](const RecordedLine& l) { return l.type == type; });
  }
};

// 27.5 is widened to 30 in six steps of 5, and 1.3 to 1.4 in seven steps of 0.2. The far end of an
// axis gets no label: neither 30 nor 1.4 is written.
TEST_F(FrameTest, PositiveFrameFromZeroPutsTheTimeAxisAtTheBottom) {
  PositivePlotFrame(layer, {0.01f, 0.01f, 0.9f, 0.9f}, 0, 27.5f, 0, 1.3f);
  const PlotFrame& f = layer.frame;
  EXPECT_FLOAT_EQ(f.xRange, 30);
  EXPECT_EQ(f.xTicks, 6);
  EXPECT_FLOAT_EQ(f.yRange, 1.4f);
  EXPECT_EQ(f.yTicks, 7);
  EXPECT_EQ(f.xAxisAt, 0);
  // 2 % of 599 is 11.98, so the size is cut off, not rounded.
  EXPECT_EQ(sink.textSize, 11);  // 2 % of MaxY
  const std::vector<std::string> expected = {"0",   "5",   "10",  "15",  "20",  "25",  "0.0", "0.2",
                                             "0.4", "0.6", "0.8", "1.0", "1.2"};
  // The x labels come first, and the indexed checks below rely on that: texts[1] is "5" at 5 / 30
  // = 1/6 of the width, texts[7] is "0.2" at 0.2 / 1.4 = 1/7 of the height.
  EXPECT_EQ(Texts(), expected);
  // Two arrowheads with their tips at the axis ends.
  ASSERT_EQ(sink.triangles.size(), 2u);
  EXPECT_EQ(sink.triangles[0][2], ScreenPixel(layer.mapping, 1, 0));
  EXPECT_EQ(sink.triangles[1][2], ScreenPixel(layer.mapping, 0, 1));
  // Grid dotted, one line per tick; everything else solid, and solid again at the end.
  EXPECT_EQ(Count(PlotLineType::Dotted), 6u + 7u);
  EXPECT_EQ(Count(PlotLineType::Solid), 2u + 6u + 7u);
  EXPECT_EQ(sink.typeSwitches.back(), PlotLineType::Solid);
  // x labels hang centred below the axis, y labels right-aligned and centred.
  EXPECT_EQ(sink.texts[1].horizontal, TextCentre);
  EXPECT_EQ(sink.texts[1].vertical, TextTop);
  EXPECT_EQ(sink.texts[1].at, ScreenPixel(layer.mapping, 1.0f / 6, -0.02f));
  EXPECT_EQ(sink.texts[7].horizontal, TextRight);
  EXPECT_EQ(sink.texts[7].vertical, TextMiddle);
  EXPECT_EQ(sink.texts[7].at, ScreenPixel(layer.mapping, -0.02f, 1.0f / 7));
}

// The limits 5.4 and 8.1 widen to 5 and 8.5. With the x axis at half height the label at the
// origin, 5.00, is left out and 5.50 is written.
TEST_F(FrameTest, PositiveFrameAwayFromZeroHasItsAxisInTheMiddleAndNoFirstXLabel) {
  PositivePlotFrame(layer, {0, 0, 1, 1}, 5.4f, 8.1f, 0.5f, 1.3f);
  EXPECT_FLOAT_EQ(layer.frame.xAxisAt, 0.5f);
  EXPECT_FLOAT_EQ(layer.frame.xOrigin, 5);
  EXPECT_FLOAT_EQ(layer.frame.xOrigin + layer.frame.xRange, 8.5f);  // covers 8.1
  EXPECT_FALSE(HasText("5.00"));
  EXPECT_TRUE(HasText("5.50"));
}

TEST_F(FrameTest, ExponentsAreWrittenBesideTheAxisEnds) {
  PositivePlotFrame(layer, {0, 0, 1, 1}, 0, 0.002f, 0, 25000);
  // Labels are divided by the power of ten: "1.50" stands for 0.0015 on the x axis and "20" for
  // 20000 on the y axis.
  EXPECT_EQ(layer.frame.xExponent, -3);
  EXPECT_EQ(layer.frame.yExponent, 3);
  EXPECT_TRUE(HasText("1.50"));
  EXPECT_TRUE(HasText("20"));
  EXPECT_TRUE(HasText("-3"));
  EXPECT_TRUE(HasText("3"));
  EXPECT_EQ(CountText("10"), 3);  // the factors and the label 10 thousand
  // The exponent stands higher than its base.
  for (size_t i = 0; i + 1 < sink.texts.size(); ++i)
    if (sink.texts[i].text == "10") {
      // Screen y grows downward, so higher means smaller. The axis label 10 is caught by this loop
      // too and has to pass with the text that follows it.
      EXPECT_LT(sink.texts[i + 1].at.y, sink.texts[i].at.y);
    }
}

// The limits cover zero inside, below and above the data, and a range of no width. The x axis lies
// at FrameV(f, 0), which is between 0 and 1 because zero is taken into the range.
TEST_F(FrameTest, LinearFrameTakesZeroInAndPutsTheAxisThere) {
  struct Case { float lo, hi; };
  const Case cases[] = {{-0.5f, 1}, {0.2f, 1}, {-2, -1}, {0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lo << " .. " << c.hi);
    LinearPlotFrame(layer, {0, 0, 1, 1}, 0, 1, c.lo, c.hi);
    const PlotFrame& f = layer.frame;
    EXPECT_LE(f.yOrigin, std::min(c.lo, 0.0f));
    EXPECT_GE(f.yOrigin + f.yRange, std::max(c.hi, 0.0f));
    EXPECT_FLOAT_EQ(f.xAxisAt, FrameV(f, 0));
    EXPECT_EQ(f.yAxisAt, 0);
    EXPECT_GE(f.xOrigin + f.xRange, 1.05f - 1e-6f);
  }
}

// The upper limit is raised by a tenth of the span before the ticks are counted: -360 to 180 needs
// 180 + 54 = 234, and seven steps of 90 from -360 reach 270.
TEST_F(FrameTest, PhaseFrameSteps) {
  struct Case { float lo, hi; float step, origin; int32_t ticks; };
  const Case cases[] = {
      {-180, 0, 45, -180, 5},     // raised to 18: width 198
      {-90, 0.7853982f, 15, -90, 7},
      {-0.7853982f, 0.7853982f, 1, -1, 2},
      {-360, 180, 90, -360, 7},
      {-100, -10, 15, -105, 7},  // origin a step below; rnd(d / step) alone would stop at -15
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lo << " .. " << c.hi);
    sink.texts.clear();
    DecadePhaseFrame(layer, {0, 0, 1, 1}, -2, 1, c.lo, c.hi);
    const PlotFrame& f = layer.frame;
    EXPECT_FLOAT_EQ(f.yLabelStep, c.step);
    EXPECT_FLOAT_EQ(f.yOrigin, c.origin);
    EXPECT_EQ(f.yTicks, c.ticks);
    EXPECT_EQ(f.yExponent, 0);
    EXPECT_EQ(f.xAxisAt, 0);
    EXPECT_GE(f.yOrigin + f.yRange, c.hi + (c.hi - c.lo) / 10 - 1e-4f);
  }
}

TEST_F(FrameTest, PhaseLabelsAndDecades) {
  DecadePhaseFrame(layer, {0, 0, 1, 1}, -2, 1, -180, 0);
  // The text "0" may come from the phase axis or from a decade's exponent; the other texts belong
  // to one axis each.
  for (const char* t : {"-180", "-135", "-90", "-45", "0", "-2", "-1", "1"}) EXPECT_TRUE(HasText(t)) << t;
  EXPECT_EQ(layer.frame.xTicks, 3);
  EXPECT_FLOAT_EQ(layer.frame.xOrigin, -2);
  EXPECT_FALSE(HasText("2*10"));  // three decades: no minor labels
}

TEST_F(FrameTest, MagnitudeFrameWithTwoDecadesLabelsTheMinorPositions) {
  DecadeMagnitudeFrame(layer, {0, 0, 1, 1}, 0, 2, -40, 20);
  const PlotFrame& f = layer.frame;
  EXPECT_EQ(f.xTicks, 2);
  EXPECT_FLOAT_EQ(f.yOrigin + f.yRange, 30);  // 20 + 5 % of 60 = 23, scaled to 30
  EXPECT_FLOAT_EQ(f.xAxisAt, FrameV(f, 0));
  // One label per decade, hence two of each; the three-decade frame in the test above has none.
  EXPECT_EQ(CountText("2*10"), 2);
  EXPECT_EQ(CountText("5*10"), 2);
  // Dotted: 2 decade lines, 2 x 8 minor lines, one per y tick.
  EXPECT_EQ(Count(PlotLineType::Dotted), 2u + 16u + static_cast<size_t>(f.yTicks));
}

// With y from 10 to 40 the zero line would fall below the frame, so the axis is held at 0 instead
// of FrameV(f, 0).
TEST_F(FrameTest, MagnitudeAxisStaysOnTheFrameWhenZeroIsOutside) {
  DecadeMagnitudeFrame(layer, {0, 0, 1, 1}, -1, 2, 10, 40);
  EXPECT_EQ(layer.frame.xAxisAt, 0);
  EXPECT_TRUE(HasText("10") && HasText("-1"));  // the first decade is labelled at the bottom
}

TEST_F(FrameTest, EveryDecadeIsLabelledWhereverTheZeroDecibelLineLies) {
  struct Case { int32_t lo, hi; float yLo, yHi; };
  const Case cases[] = {
      {-2, 1, -40, 20},   // 0 dB inside: the axis runs through the middle of the frame
      {-1, 2, 10, 40},    // 0 dB below: the axis at the bottom
      {-3, 3, -60, -10},  // 0 dB above
      {0, 2, -40, 20},    // two decades, minor labels as well
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lo << " .. " << c.hi << ", " << c.yLo << " .. " << c.yHi << " dB");
    sink.texts.clear();
    DecadeMagnitudeFrame(layer, {0, 0, 1, 1}, c.lo, c.hi, c.yLo, c.yHi);
    // A decade label is a centred "10" hanging below the x axis, followed by its exponent.
    std::vector<std::string> exponents;
    // Alignment separates the decade labels from a "10" on the y axis, which is right-aligned. The
    // exponent is taken from the next text, so the loop ends one short of the last.
    for (size_t i = 0; i + 1 < sink.texts.size(); ++i) {
      const RecordedText& t = sink.texts[i];
      if (t.text == "10" && t.horizontal == TextCentre && t.vertical == TextTop) exponents.push_back(sink.texts[i + 1].text);
    }
    std::vector<std::string> expected;
    // Both ends count: -2 to 1 is three decades but four labels.
    for (int32_t d = c.lo; d <= c.hi; ++d) expected.push_back(std::to_string(d));
    EXPECT_EQ(exponents, expected);
  }
}

TEST_F(FrameTest, WorldLineMapsThroughTheFrame) {
  PositivePlotFrame(layer, {0, 0, 1, 1}, 0, 27.5f, 0, 1.3f);
  // Drops the frame's own lines, so the world line is the sole one left. The axes end at 30 and
  // 1.4, which puts (15, 0.7) at the middle.
  sink.lines.clear();
  WorldLine(layer, 0, 0, 15, 0.7f);
  ASSERT_EQ(sink.lines.size(), 1u);
  EXPECT_EQ(sink.lines[0].a, ScreenPixel(layer.mapping, 0, 0));
  EXPECT_EQ(sink.lines[0].b, ScreenPixel(layer.mapping, 0.5f, 0.5f));
}

// The size comes from metrics when there is no screen, and drawing goes to the layer's own discard
// sink. Scaling must not depend on a sink being attached: the six ticks are those of the same
// limits drawn on a screen.
TEST(PlotLayer, WithoutScreenOrScriptNothingIsDrawnButFramesScale) {
  PlotLayer layer;
  FixedTextMetrics metrics(799, 599);
  layer.metrics = &metrics;
  EXPECT_FALSE(ScriptOutput(layer));
  EXPECT_EQ(&ActiveSink(layer), &layer.discard);
  PositivePlotFrame(layer, {0, 0, 1, 1}, 0, 27.5f, 0, 1.3f);
  EXPECT_EQ(layer.frame.xTicks, 6);
  EXPECT_EQ(layer.mapping.W, 799);
}

}  // namespace
}  // namespace tavo

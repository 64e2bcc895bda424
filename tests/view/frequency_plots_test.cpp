#include "view/frequency_plots.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "draw/plot_screen_sink.h"
#include "plot/plot_layer.h"
#include "plot/plot_scripts.h"
#include "support/screens_fixture.h"

namespace tavo {
namespace {

struct FrequencyPlotsTest : ScreensFixture {
  // Five points on a quarter circle, 1 .. 100 rad/s.
  std::unique_ptr<ResponseTable> table = std::make_unique<ResponseTable>();
  void SetUp() override {
    ScreensFixture::SetUp();
    for (int k = 0; k <= 4; ++k) {
      ResponsePoint& p = table->points[k];
      p.omega = static_cast<float>(std::pow(10.0, k / 2.0));
      p.re = 1.0f - k / 4.0f;
      p.im = -k / 4.0f;
      p.defined = true;
    }
  }
  // The script lines of one plot recorded into folder.
  // The ranges are those of the whole curve, so that the frames are the same.
  int scriptLines(const std::filesystem::path& folder, int plot, PlotRanges ranges) {
    ScreenPlotSink sink(app->dev);
    PlotLayer layer;
    layer.screen = &sink;
    EXPECT_TRUE(OpenPlotScript(layer, "TAV_OK", folder));
    const std::filesystem::path path = layer.scriptPath;
    if (plot == 0) LocusPlot(layer, *table, 4, ranges);
    if (plot == 1) MagnitudePlot(layer, *table, 4, ranges, 1.0f);
    if (plot == 2) PhasePlot(layer, *table, 4, ranges, 1.0f);
    EXPECT_TRUE(ClosePlotScript(layer));
    const std::string text = ReadFileBytes(path);
    int n = 0;
    for (size_t at = text.find("LINIE "); at != std::string::npos; at = text.find("LINIE ", at + 1)) ++n;
    return n;
  }
};

// A point without a value takes the two lines to its neighbours away and nothing else.
TEST_F(FrequencyPlotsTest, UndefinedPointLeavesAGap) {
  TestFolder folder("freqgap");
  for (int plot = 0; plot <= 2; ++plot) {
    SCOPED_TRACE(plot);
    table->points[2].defined = true;
    PlotRanges ranges;
    DerivedValues(*table, 4, ranges);
    const int whole = scriptLines(folder.path, plot, ranges);
    table->points[2].defined = false;
    const int gapped = scriptLines(folder.path, plot, ranges);
    EXPECT_EQ(whole - gapped, 2);
    EXPECT_GE(gapped, 2);
  }
}

// Every call of the magnitude plot adds the headroom again, so the recorded plot has more.
TEST_F(FrequencyPlotsTest, LocusKeepsEqualScalesAndMagnitudeRaisesItsTop) {
  PlotRanges ranges;
  DerivedValues(*table, 4, ranges);
  PlotLayer layer;
  ScreenPlotSink sink(app->dev);
  layer.screen = &sink;
  LocusPlot(layer, *table, 4, ranges);
  EXPECT_FLOAT_EQ(ranges.ReMax - ranges.ReMin, ranges.ImMax - ranges.ImMin);
  const float top = ranges.DbMax;
  MagnitudePlot(layer, *table, 4, ranges, 1.0f);
  const float first = ranges.DbMax;
  MagnitudePlot(layer, *table, 4, ranges, 1.0f);
  EXPECT_GT(first, top);
  EXPECT_GT(ranges.DbMax, first);
}

}  // namespace
}  // namespace tavo

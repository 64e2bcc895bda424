#include "view/time_loop.h"

#include <gtest/gtest.h>

#include "draw/plot_screen_sink.h"
#include "plot/plot_layer.h"
#include "support/screens_fixture.h"
#include "simulation/simulation_driver.h"
#include "ui/run_messages.h"

namespace tavo {
namespace {

// Counts the pauses and keeps the final screen; never stops the run.
class RecordingPacing : public TimeLoopPacing {
 public:
  explicit RecordingPacing(ScriptedHost& host) : host_(host) {}
  void BeforeNextWindow() override { ++windows; }
  // A click in the pause before window clickAfterWindows + 1, when that is set.
  bool PollStop() override { return clickAfterWindows > 0 && windows >= clickAfterWindows; }
  void PlotFinished() override {
    final = host_.surface().copy();
    finalOrigin = layer->frame.xOrigin;
  }
  std::string ScriptName() override { return {}; }
  int64_t StepCountShownAbove() const override { return shownAbove; }
  int64_t shownAbove = kStepCountShownAbove;
  int windows = 0;
  int clickAfterWindows = 0;
  QImage final;
  float finalOrigin = -1;

 private:
  ScriptedHost& host_;
};

struct TimeLoopTest : TwoBlocksRun {
  // Plots the PT1 block in red.
  TimeLoopResult plot(RecordingPacing& pacing) {
    EXPECT_EQ(BeginRun(*app), RunStart::Ready);
    ElementCell& c = Element(g(), 2, 1);
    app->sim.run->OutputChosen[c.BlockNo] = 1;
    c.frameLineStyle = 0;
    c.frameThickness = 1;
    c.frameColor = 12;
    return RunTimeLoop(*app, pacing, 0.01f, 0.01f, 0.9f, 0.9f, g().EndTime, g().TimeAxisRange);
  }
};

TEST_F(TimeLoopTest, WindowMovesEachTimeTPassesItsEndAndTheCurveGoesOn) {
  g().EndTime = 1.0;
  g().TimeAxisRange = 0.3;
  RecordingPacing pacing(host);
  const TimeLoopResult r = plot(pacing);
  EXPECT_EQ(r.end, TimeLoopEnd::Complete);
  EXPECT_EQ(pacing.windows, 3);  // at 0.3, 0.6 and 0.9
  EXPECT_GT(r.lastTime, g().EndTime);
  EXPECT_LT(r.lastTime, g().EndTime + 0.011);
  // The frame of the last window, 0.9 .. 1.2 over 0 .. 1.3.
  ScreenPlotSink sink(app->dev);
  PlotLayer layer;
  layer.screen = &sink;
  PositivePlotFrame(layer, {0.01f, 0.01f, 0.9f, 0.9f}, 0.9f, 1.2f, 0, 1.3f);
  ASSERT_FLOAT_EQ(layer.frame.xOrigin, 0.9f);
  // The curve starts at the point drawn last in the previous window: the first step of this one
  // (t = 0.91) lies at u = 0.033, but the frame's first pixels already carry it.
  auto redInColumn = [&](float u) {
    const int32_t x = ScreenPixel(layer.mapping, u, 0).x;
    for (int32_t y = ScreenPixel(layer.mapping, 0, 1).y; y <= ScreenPixel(layer.mapping, 0, 0).y; ++y)
      if ((pacing.final.pixel(x, y) & 0xFFFFFF) == 0xFF0000) return true;
    return false;
  };
  EXPECT_TRUE(redInColumn(0.005f));
  EXPECT_TRUE(redInColumn(0.3f));
  EXPECT_FALSE(redInColumn(0.5f));  // after the end time
}

// A run of more steps than the limit goes on as asked, and shows its step count in the lower
// right corner; below the limit the corner stays empty.
TEST_F(TimeLoopTest, ARunPastTheStepLimitShowsItsStepCount) {
  g().EndTime = 1.0;
  g().TimeAxisRange = 1.1;
  auto cornerInk = [&](const QImage& screen) {
    int n = 0;
    for (int y = screen.height() - 20; y < screen.height(); ++y)
      for (int x = screen.width() - 160; x < screen.width(); ++x) n += (screen.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
    return n;
  };
  RecordingPacing quiet(host);
  const TimeLoopResult below = plot(quiet);
  ClearRunNumbers(*app);
  FinishRun(*app);
  RecordingPacing counted(host);
  counted.shownAbove = 10;
  const TimeLoopResult above = plot(counted);
  EXPECT_EQ(above.end, TimeLoopEnd::Complete);
  EXPECT_EQ(above.steps, below.steps);
  EXPECT_EQ(cornerInk(quiet.final), 0);
  EXPECT_GT(cornerInk(counted.final), 20);
}

// The step that ends a run (the end time, a click during the pause between windows) leaves the
// window where it is: the last screen shows the window the last segments were drawn in.
TEST_F(TimeLoopTest, TheLastScreenShowsTheWindowOfTheLastSegments) {
  struct Case {
    const char* name;
    double endTime, range;
    int clickAfterWindows;
    TimeLoopEnd end;
    int windows;
    float origin;
  } cases[] = {
      {"end time equals the time axis", 1.0, 1.0, 0, TimeLoopEnd::Complete, 0, 0},
      {"end time a multiple of the time axis", 1.0, 0.5, 0, TimeLoopEnd::Complete, 1, 0.5f},
      {"end time inside a window", 1.0, 0.3, 0, TimeLoopEnd::Complete, 3, 0.9f},
      {"click in the first pause", 1.0, 0.3, 1, TimeLoopEnd::Stopped, 1, 0},
      {"click in the second pause", 1.0, 0.3, 2, TimeLoopEnd::Stopped, 2, 0.3f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g().EndTime = c.endTime;
    g().TimeAxisRange = c.range;
    RecordingPacing pacing(host);
    pacing.clickAfterWindows = c.clickAfterWindows;
    const TimeLoopResult r = plot(pacing);
    ClearRunNumbers(*app);
    FinishRun(*app);
    EXPECT_EQ(r.end, c.end);
    EXPECT_EQ(pacing.windows, c.windows);
    EXPECT_NEAR(pacing.finalOrigin, c.origin, 1e-4);
    // The curve is on the last screen.
    long red = 0;
    for (int y = 0; y < pacing.final.height(); ++y)
      for (int x = 0; x < pacing.final.width(); ++x) red += (pacing.final.pixel(x, y) & 0xFFFFFF) == 0xFF0000;
    EXPECT_GT(red, 100);
  }
}

TEST_F(TimeLoopTest, TimeAxisThatCannotBePlottedIsRefused) {
  struct Case {
    double range, yFactor;
    bool usable;
  } cases[] = {{27.5, 1.3, true}, {0, 1.3, false}, {-1, 1.3, false}, {NAN, 1.3, false}, {27.5, INFINITY, false},
               {27.5, 0, true}};
  host.printing = true;
  for (const Case& c : cases) {
    g().TimeAxisRange = c.range;
    g().YFactor = c.yFactor;
    host.printed.clear();
    EXPECT_EQ(TimeAxisUsable(*app), c.usable) << c.range << " " << c.yFactor;
    EXPECT_EQ(host.printed.empty(), c.usable);
  }
}

}  // namespace
}  // namespace tavo

#include "screens/real_time_loop.h"

#include "screens/time_simulation.h"

#include <gtest/gtest.h>

#include <vector>

#include "device/simulated_card.h"
#include "support/screens_fixture.h"
#include "simulation/simulation_driver.h"
#include "ui/pointer.h"
#include "ui/run_messages.h"
#include "ui/time_of_day.h"

namespace tavo {
namespace {

struct RealTimeLoopTest : ScreensFixture {
  void SetUp() override {
    ScreensFixture::SetUp();
    host.runDayClock({12, 0, 0, 0});
    g().IterationInterval = 0.1;
    g().SampleInterval = 1.0;
    g().TimeAxisRange = 100;
  }
  void TearDown() override {
    ClearRunNumbers(*app);
    FinishRun(*app);
  }
  // Step 1 -> integrator TI = 1 (1, 1) -> D/A record 1 (2, 1), channel 0, which has the step too:
  // the value written starts at 1 V and grows by 0.1 V each step, so every converter access
  // leaves a new code on the card.
  void rampToDa() {
    block(1, 1, KindI, 1);
    step(1, 1);
    block(2, 1, KindDA, 1);
    step(2, 1);
    connect(1, 1, 2, 1);
  }
  void begin(int col, int row) {
    ASSERT_EQ(BeginRun(*app), RunStart::Ready);
    ASSERT_TRUE(app->sim.RealTimeMode);
    ElementCell& c = Element(g(), col, row);
    app->sim.run->OutputChosen[c.BlockNo] = 1;
    c.frameLineStyle = 0;
    c.frameThickness = 1;
    c.frameColor = 12;
  }
  SimulatedCard& card() { return *app->dev.card; }
  // The pixels of a screen rectangle, second corner exclusive.
  QImage region(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { return screen().copy(x1, y1, x2 - x1, y2 - y1); }
  int redPixels() {
    const QImage s = screen();
    int n = 0;
    for (int y = 0; y < s.height(); ++y)
      for (int x = 0; x < s.width(); ++x) n += (s.pixel(x, y) & 0xFFFFFF) == 0xFF0000;
    return n;
  }
};

TEST_F(RealTimeLoopTest, ConvertersInTheFirstStepsThenEveryTenth) {
  UseSimulatedCard(app->dev, 1.0);
  rampToDa();
  begin(2, 1);
  RealTimeRun run;
  BeginRealTime(*app, run);
  std::vector<int> converterSteps, writtenSteps;
  int32_t lastCode = card().daCode[0];
  for (int k = 1; k <= 35; ++k) {
    if (app->sim.ConverterCycle) converterSteps.push_back(k);
    ASSERT_TRUE(RealTimeCycle(*app, run));
    if (card().daCode[0] != lastCode) writtenSteps.push_back(k);
    lastCode = card().daCode[0];
    ASSERT_EQ(RealTimeWait(*app, run), RealTimeStop::None);
  }
  // The sample timer expires at once after the first step, then once a second of real time.
  EXPECT_EQ(converterSteps, (std::vector<int>{1, 2, 12, 22, 32}));
  EXPECT_EQ(writtenSteps, converterSteps);
  EXPECT_EQ(run.converterSteps, 5);
  EXPECT_EQ(run.lateSteps, 0);
}

TEST_F(RealTimeLoopTest, StepsKeepTheirPaceAcrossMidnight) {
  host.runDayClock({23, 59, 59, 500});
  rampToDa();
  begin(2, 1);
  RealTimeRun run;
  BeginRealTime(*app, run);
  uint32_t firstEnd = 0;
  bool crossed = false;
  for (int k = 1; k <= 20; ++k) {
    ASSERT_TRUE(RealTimeCycle(*app, run));
    crossed = crossed || !run.stepTimer.sameDay;
    ASSERT_EQ(RealTimeWait(*app, run), RealTimeStop::None);
    if (k == 1) firstEnd = host.tickCount();
  }
  EXPECT_TRUE(crossed);
  // 19 further deadlines of 100 ms each; a timer that took the wrapped deadline as passed would
  // have run the steps after midnight at once.
  EXPECT_NEAR(double(host.tickCount() - firstEnd), 1900.0, 2.0);
  EXPECT_LT(TimeOfDay(app->dev), 2.0L);
  EXPECT_EQ(run.lateSteps, 0);
  EXPECT_GT(app->sim.SimTime, 1.99);
}

TEST_F(RealTimeLoopTest, LateStepsShowTheMessageUntilTheDeadlinesCatchUp) {
  rampToDa();
  begin(2, 1);
  RealTimeRun run;
  BeginRealTime(*app, run);
  // The left part of the field: its right end shares pixels with the cycle time below it.
  const int32_t h = TextHeight(app->dev, "A");
  QImage blank;
  std::vector<bool> shown;
  for (int k = 1; k <= 8; ++k) {
    if (k == 3) {
      // The machine stalls for 350 ms: three deadlines pass unseen.
      const long double now = TimeOfDay(app->dev) + 0.35L;
      const int ms = static_cast<int>(now * 1000 + 0.5L);
      host.runDayClock({ms / 3600000, ms / 60000 % 60, ms / 1000 % 60, ms % 1000});
    }
    ASSERT_TRUE(RealTimeCycle(*app, run));
    if (k == 1) blank = region(100, 2, 190, 2 + h);  // 20 blanks over the plot's top
    shown.push_back(region(100, 2, 190, 2 + h) != blank);
    ASSERT_EQ(RealTimeWait(*app, run), RealTimeStop::None);
  }
  EXPECT_EQ(shown, (std::vector<bool>{false, false, true, true, true, false, false, false}));
  EXPECT_EQ(run.lateSteps, 3);
  EXPECT_GT(run.worstLateness, 0.2L);
}

TEST_F(RealTimeLoopTest, CycleIsMeasuredOnceInTheSecondCycle) {
  rampToDa();
  begin(2, 1);
  RealTimeRun run;
  BeginRealTime(*app, run);
  // Below the late field, which the cycle time's top shares.
  const std::string text = "Rechenzyklus < 10 ms";
  const int32_t x2 = 200 + TextWidth(app->dev, text), y1 = 2 + TextHeight(app->dev, "A") + 1,
                y2 = 15 + TextHeight(app->dev, text);
  ASSERT_TRUE(RealTimeCycle(*app, run));
  EXPECT_FALSE(run.measurementPending);
  const QImage before = region(200, y1, x2, y2);
  RealTimeWait(*app, run);
  EXPECT_TRUE(run.measurementPending);
  ASSERT_TRUE(RealTimeCycle(*app, run));
  EXPECT_FALSE(run.measurementPending);
  EXPECT_FALSE(run.measurementToStart);
  EXPECT_NE(region(200, y1, x2, y2), before);
  // Wiped, it is not written again.
  SetFillStyle(app->dev, 1, 15);
  FillBar(app->dev, 200, y1, x2, y2);
  const QImage wiped = region(200, y1, x2, y2);
  for (int k = 3; k <= 5; ++k) {
    RealTimeWait(*app, run);
    ASSERT_TRUE(RealTimeCycle(*app, run));
  }
  EXPECT_EQ(region(200, y1, x2, y2), wiped);
}

TEST(RealTimeTexts, StatusAndCycleTime) {
  struct Case {
    double t;
    const char* status;
  } status[] = {
      {0.0, "Echtzeitregelung   aktueller Zeitpunkt: 0.0 Zeiteinheiten"},
      {12.34, "Echtzeitregelung   aktueller Zeitpunkt: 12.3 Zeiteinheiten"},
      {123456789.0, "Echtzeitregelung   aktueller Zeitpunkt: 123456789. Zeiteinheiten"},
  };
  for (const Case& c : status) EXPECT_EQ(RealTimeStatusText(c.t), c.status) << c.t;
  struct CycleCase {
    long double ms;
    const char* text;
  } cycles[] = {
      {0.0L, "Rechenzyklus < 10 ms"},
      {9.99L, "Rechenzyklus < 10 ms"},
      {10.0L, " Rechenzyklus  10.0 ms"},
      {250.26L, " Rechenzyklus 250.3 ms"},
      {123456.0L, " Rechenzyklus 123456.0 ms"},
  };
  for (const CycleCase& c : cycles) EXPECT_EQ(CycleTimeText(c.ms), c.text) << double(c.ms);
}

TEST_F(RealTimeLoopTest, KeyClickOrCloseEndsTheRunAfterTheStep) {
  struct Case {
    const char* name;
    std::function<void(ScriptedHost&)> act;
    RealTimeEnd end;
  } cases[] = {
      {"key", [](ScriptedHost& h) { h.typeChar('q'); }, RealTimeEnd::Key},
      {"left click", [](ScriptedHost& h) { h.click(500, 400); }, RealTimeEnd::Click},
      {"right click", [](ScriptedHost& h) { h.rightClick(500, 400); }, RealTimeEnd::Click},
      {"close box", [](ScriptedHost& h) { h.closeBox(); }, RealTimeEnd::CloseRequest},
  };
  rampToDa();
  for (const Case& c : cases) {
    begin(2, 1);
    host.until([this] { return app->sim.SimTime > 0.25; });
    c.act(host);
    const RealTimeResult r = RunRealTimeLoop(*app);
    EXPECT_EQ(r.end, c.end) << c.name;
    EXPECT_EQ(r.steps, 3) << c.name;  // the action came in the wait after step 3
    EXPECT_NEAR(app->sim.SimTime, 0.3, 1e-9) << c.name;
    // Nothing of the stop is left for the main loop.
    EXPECT_FALSE(KeyPressed(app->dev.input)) << c.name;
    EXPECT_EQ(app->dev.input.mouse.pressLatch, ButtonNone) << c.name;
    EXPECT_FALSE(app->dev.input.mouse.leftHeld || app->dev.input.mouse.rightHeld) << c.name;
    EXPECT_FALSE(app->dev.input.closeRequested) << c.name;
    ClearRunNumbers(*app);
    FinishRun(*app);
  }
}

TEST_F(RealTimeLoopTest, EndSetsTheFourDaChannelsToZero) {
  UseSimulatedCard(app->dev, 1.0);
  WriteConverterPort(app->dev, 0x710, 0x50);  // channel 1, code 0x105
  WriteConverterPort(app->dev, 0x711, 0x10);
  WriteConverterPort(app->dev, 0x714, 7);     // channel 2
  WriteConverterPort(app->dev, 0x715, 9);     // channels 3 and 4
  rampToDa();
  begin(2, 1);
  int32_t during = -1;
  host.until([this] { return app->sim.SimTime > 0.45; });
  host.call([&] { during = card().daCode[0]; });
  host.typeChar('q');
  RunRealTimeLoop(*app);
  EXPECT_NE(during, 2048);  // the run wrote its ramp
  EXPECT_EQ(card().daCode[0], 2048);
  EXPECT_EQ(card().daCode[1], 2048);
  EXPECT_EQ(card().daCode[2], 128);
  EXPECT_EQ(card().daCode[3], 128);
}

TEST_F(RealTimeLoopTest, WithoutACardAnAdSourceEndsTheRunWithItsMessages) {
  block(1, 1, KindP, 1);
  Signal(g(), 1, 1).kind = SignalAD;
  Signal(g(), 1, 1).param1 = 1;
  begin(1, 1);
  host.printing = true;
  const RealTimeResult r = RunRealTimeLoop(*app);
  EXPECT_EQ(r.end, RealTimeEnd::ConverterFault);
  EXPECT_EQ(r.steps, 1);
  EXPECT_EQ(host.printed,
            (std::vector<std::string>{"; AD_Wandler antwortet nicht! Abbruch! ;", "; Kein AD-Wandler gefunden ! ;"}));
  EXPECT_EQ(host.console, "\a");
}

// Setpoint 1 -> PI (KR 1, Tn 1 s) -> D/A 0 -> the card's lag of 1 s -> A/D 0 -> back, negative.
TEST_F(RealTimeLoopTest, PiControllerSettlesTheCardsPlant) {
  UseSimulatedCard(app->dev, 1.0);
  g().IterationInterval = 0.05;
  g().SampleInterval = 0.05;
  g().TimeAxisRange = 10;
  block(1, 1, KindP, 1, 0, "Sollwert");
  step(1, 1);
  block(1, 3, KindP, 1, 0, "Istwert");
  Signal(g(), 1, 3).kind = SignalAD;
  Signal(g(), 1, 3).param1 = 1;
  block(2, 1, KindPI, 1, 1);
  block(3, 1, KindDA, 1);
  connect(1, 1, 2, 1);
  connect(1, 3, 2, 1, -1);
  connect(2, 1, 3, 1);
  begin(1, 3);
  double atOneSecond = 0;
  host.until([this] { return app->sim.SimTime > 1.0; });
  host.call([&] { atOneSecond = card().plant[0]; });
  host.until([this] { return app->sim.SimTime > 8.0; });
  host.typeChar('q');
  const RealTimeResult r = RunRealTimeLoop(*app);
  EXPECT_EQ(r.end, RealTimeEnd::Key);
  EXPECT_EQ(r.lateSteps, 0);
  EXPECT_GT(atOneSecond, 0.4);
  EXPECT_LT(atOneSecond, 0.8);
  EXPECT_NEAR(card().plant[0], 1.0, 0.02);
  const ElementCell& measured = Element(g(), 1, 3);
  EXPECT_NEAR(double(app->sim.run->BlockOutput[measured.BlockNo]), 1.0, 0.02);
  EXPECT_GT(redPixels(), 200);  // the measured value's curve
}

TEST_F(RealTimeLoopTest, WindowMovesWhenTheTimeReachesItsEndAndKeepsTheBorder) {
  g().TimeAxisRange = 0.5;
  rampToDa();
  begin(2, 1);
  RealTimeRun run;
  BeginRealTime(*app, run);
  std::vector<float> starts;
  for (int k = 1; k <= 11; ++k) {
    ASSERT_TRUE(RealTimeCycle(*app, run));
    starts.push_back(run.windowStart);
    RealTimeWait(*app, run);
  }
  // t = 0.5 and t = 1.0 reach the window ends (1.0 is 0.1 added ten times, which falls short).
  EXPECT_FLOAT_EQ(starts[3], 0.0f);
  EXPECT_FLOAT_EQ(starts[4], 0.5f);
  EXPECT_FLOAT_EQ(starts[10], 1.0f);
  // The border rectangle of the start stays; only the plot area was cleared.
  const QImage s = screen();
  EXPECT_EQ(s.pixel(MaxX(app->dev) / 2, 1) & 0xFFFFFF, 0u);
  EXPECT_EQ(s.pixel(1, MaxY(app->dev) / 2) & 0xFFFFFF, 0u);
}

// Grafik f(t) on a diagram with a D/A block: the real-time run, ended by a key, and the diagram
// drawn again at once, without a closing click.
TEST_F(RealTimeLoopTest, CommandRunsInRealTimeAndGivesTheDiagramBack) {
  rampToDa();
  DrawWholeScreen(*app);
  // Inside the screen's edge lines, which a command's redraw leaves cleared.
  const QRect inside(1, 1, MaxX(app->dev) - 2, MaxY(app->dev) - 2);
  const QImage before = screen().copy(inside);
  markChosen(2, 1);
  clickDraw();
  host.until([this] { return app->sim.SimTime > 0.25; });
  host.typeChar('q');
  StartTimeSimulation(*app);
  EXPECT_TRUE(host.scriptDone()) << host.pending();
  EXPECT_NEAR(app->sim.SimTime, 0.3, 1e-9);
  EXPECT_EQ(app->sim.run, nullptr);
  HidePointer(*app);
  EXPECT_EQ(screen().copy(inside), before);
}

// The last stretch of each wait is one sleep without events, short, to the very millisecond at
// which the deadline is first read as passed: the step starts neither early nor a millisecond
// late, also across midnight; the wait before it wakes for events.
TEST_F(RealTimeLoopTest, TheLastStretchSleepsToTheFirstMillisecondPastTheDeadline) {
  struct Case {
    ClockTime start;
    double dt;
  } cases[] = {
      {{12, 0, 0, 0}, 0.1},
      {{12, 0, 0, 7}, 0.05},
      {{12, 0, 0, 0}, 1.0},
      {{23, 59, 59, 820}, 0.1},
      {{9, 30, 0, 0}, 0.0237},
  };
  rampToDa();
  begin(2, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dt);
    host.runDayClock(c.start);
    g().IterationInterval = c.dt;
    RealTimeRun run;
    BeginRealTime(*app, run);
    for (int k = 1; k <= 6; ++k) {
      ASSERT_TRUE(RealTimeCycle(*app, run));
      const size_t sleeps = host.timeOfDayWaits.size();
      const long calls = host.processEventsCalls;
      ASSERT_EQ(RealTimeWait(*app, run), RealTimeStop::None);
      ASSERT_EQ(host.timeOfDayWaits.size(), sleeps + 1);
      const ScriptedHost::TimeOfDayWait sleep = host.timeOfDayWaits.back();
      EXPECT_LE(sleep.longest, 2u);
      const long double now = TimeOfDay(app->dev);
      const ClockTime t = host.timeOfDay();
      EXPECT_EQ(sleep.due, ((t.hour * 60 + t.minute) * 60 + t.second) * 1000 + t.milliseconds);
      ClockTimer at = run.stepTimer, before = run.stepTimer;
      EXPECT_TRUE(TimerExpired(at, now));
      EXPECT_FALSE(TimerExpired(before, now < 0.0005L ? 86399.999L : now - 0.001L));
      // The waits before the last stretch last a millisecond each on this host: one per
      // millisecond of the step, not a spin.
      EXPECT_LE(host.processEventsCalls - calls, static_cast<long>(c.dt * 1000) + 2);
    }
    EXPECT_EQ(run.lateSteps, 0);
  }
}

}  // namespace
}  // namespace tavo

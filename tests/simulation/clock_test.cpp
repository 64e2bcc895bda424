#include "simulation/clock.h"

#include "simulation/unit_box.h"
#include "support/shell_fixture.h"

namespace tavo {
namespace {

struct ClockTest : ShellFixture {
  void at(long double seconds) {
    long hundredths = static_cast<long>(seconds * 100 + 0.5L);
    host.time = ClockTime{int(hundredths / 360000), int(hundredths / 6000 % 60), int(hundredths / 100 % 60),
                          int(hundredths % 100)};
  }
};

TEST_F(ClockTest, TimeOfDayCountsSecondsSinceMidnightWithHundredths) {
  host.time = ClockTime{23, 59, 59, 80};
  EXPECT_EQ(TimeOfDay(app->dev), 86399.8L);
  host.time = ClockTime{0, 0, 0, 0};
  EXPECT_EQ(TimeOfDay(app->dev), 0.0L);
}

TEST_F(ClockTest, AdvancePastMidnightWrapsAndWaitsForTheClockToWrap) {
  ClockTimer t;
  at(86399.5L);
  StartTimer(app->dev, t);
  AdvanceTimer(t, 1.0L);
  EXPECT_NEAR(double(t.deadline), 0.5, 1e-9);
  EXPECT_FALSE(t.sameDay);
  at(86399.8L);
  EXPECT_FALSE(TimerExpired(app->dev, t));  // late in the old day: not yet
  at(0.3L);
  EXPECT_FALSE(TimerExpired(app->dev, t));  // new day, before the deadline
  EXPECT_TRUE(t.sameDay);
  at(0.6L);
  EXPECT_TRUE(TimerExpired(app->dev, t));
}

TEST_F(ClockTest, DeadlineExpiresWhenTheTimeOfDayReachesIt) {
  ClockTimer t;
  at(100.0L);
  StartTimer(app->dev, t);
  AdvanceTimer(t, 0.5L);
  EXPECT_EQ(t.deadline, 100.5L);
  EXPECT_TRUE(t.sameDay);
  at(100.49L);
  EXPECT_FALSE(TimerExpired(app->dev, t));
  at(100.5L);
  EXPECT_TRUE(TimerExpired(app->dev, t));
}

TEST_F(ClockTest, LateTimerStaysExpiredUntilTheDeadlinesCatchUp) {
  ClockTimer t;
  at(10.0L);
  StartTimer(app->dev, t);
  at(12.0L);  // two seconds passed, cycles of 0.5 s
  int expiredTests = 0;
  for (int i = 0; i < 6; ++i) {
    AdvanceTimer(t, 0.5L);
    if (TimerExpired(app->dev, t)) ++expiredTests;
  }
  EXPECT_EQ(expiredTests, 4);  // 10.5, 11, 11.5, 12 are late; 12.5 and 13 are not
}

TEST_F(ClockTest, DeadlineJustBeforeMidnightStaysOnTheDay) {
  ClockTimer t;
  t.deadline = 86399.0L;
  AdvanceTimer(t, 0.99L);
  EXPECT_TRUE(t.sameDay);
  EXPECT_EQ(t.deadline, 86399.99L);
}

TEST_F(ClockTest, UnitBoxMapsUnitPointsToPixels) {
  UnitBox box;
  SetUnitBox(box, 10, 20, 101, 51);
  struct Case {
    double x, y;
    int32_t px, py;
  } cases[] = {{0.5, 0.5, 60, 45}, {1, 1, 110, 70}, {0, 0, 10, 20}, {0.005, 0.01, 10, 20}, {1.5, -0.2, 160, 10}};
  for (const Case& c : cases) {
    BoxPixel p = BoxPoint(box, c.x, c.y);
    EXPECT_EQ(p.x, c.px) << c.x;
    EXPECT_EQ(p.y, c.py) << c.y;
  }
}

TEST_F(ClockTest, BoxLineKeepsTheLineSettingsAndCircleScalesWithWidth) {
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

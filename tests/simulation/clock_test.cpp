#include "simulation/clock.h"

#include <gtest/gtest.h>

namespace tavo {
namespace {

// The host's clock as the window reads it: whole milliseconds.
struct ClockTest : ::testing::Test {
  long double now = 0;
  void at(long double seconds) {
    long ms = static_cast<long>(seconds * 1000 + 0.5L);
    now = SecondsOfDay(int(ms / 3600000), int(ms / 60000 % 60), int(ms / 1000 % 60), int(ms % 1000));
  }
};

TEST_F(ClockTest, AdvancePastMidnightWrapsAndWaitsForTheClockToWrap) {
  ClockTimer t;
  at(86399.5L);
  StartTimer(t, now);
  AdvanceTimer(t, 1.0L);
  EXPECT_NEAR(double(t.deadline), 0.5, 1e-9);
  EXPECT_FALSE(t.sameDay);
  at(86399.8L);
  EXPECT_FALSE(TimerExpired(t, now));  // late in the old day: not yet
  at(0.3L);
  EXPECT_FALSE(TimerExpired(t, now));  // new day, before the deadline
  EXPECT_TRUE(t.sameDay);
  at(0.6L);
  EXPECT_TRUE(TimerExpired(t, now));
}

TEST_F(ClockTest, DeadlineExpiresWhenTheTimeOfDayReachesIt) {
  ClockTimer t;
  at(100.0L);
  StartTimer(t, now);
  AdvanceTimer(t, 0.5L);
  EXPECT_EQ(t.deadline, 100.5L);
  EXPECT_TRUE(t.sameDay);
  at(100.49L);
  EXPECT_FALSE(TimerExpired(t, now));
  at(100.5L);
  EXPECT_TRUE(TimerExpired(t, now));
}

TEST_F(ClockTest, LateTimerStaysExpiredUntilTheDeadlinesCatchUp) {
  ClockTimer t;
  at(10.0L);
  StartTimer(t, now);
  at(12.0L);  // two seconds passed, cycles of 0.5 s
  int expiredTests = 0;
  for (int i = 0; i < 6; ++i) {
    AdvanceTimer(t, 0.5L);
    if (TimerExpired(t, now)) ++expiredTests;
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

// The time left is what a wait may sleep: it must agree with TimerExpired on both sides of midnight.
TEST_F(ClockTest, RemainingTimeAgreesWithExpiryAcrossMidnight) {
  struct Case {
    long double start, advance, at, remaining;
  } cases[] = {
      {100.0L, 0.5L, 100.2L, 0.3L},      // same day, ahead
      {100.0L, 0.5L, 100.7L, -0.2L},     // same day, late
      {86399.5L, 1.0L, 86399.8L, 0.7L},  // deadline past midnight, clock still on the old day
      {86399.5L, 1.0L, 0.2L, 0.3L},      // clock wrapped too
      {86399.5L, 1.0L, 0.9L, -0.4L},     // wrapped and late
  };
  for (const Case& c : cases) {
    ClockTimer t;
    at(c.start);
    StartTimer(t, now);
    AdvanceTimer(t, c.advance);
    at(c.at);
    const long double left = TimerRemaining(t, now);
    EXPECT_NEAR(double(left), double(c.remaining), 1e-9) << double(c.at);
    EXPECT_EQ(TimerExpired(t, now), left <= 0) << double(c.at);
  }
}

}  // namespace
}  // namespace tavo

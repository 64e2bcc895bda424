#include "simulation/clock.h"

#include <gtest/gtest.h>

namespace tavo {
namespace {

// The host's clock as the window reads it: whole hundredths of a second.
struct ClockTest : ::testing::Test {
  long double now = 0;
  void at(long double seconds) {
    long hundredths = static_cast<long>(seconds * 100 + 0.5L);
    now = SecondsOfDay(int(hundredths / 360000), int(hundredths / 6000 % 60), int(hundredths / 100 % 60),
                       int(hundredths % 100));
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

}  // namespace
}  // namespace tavo

#include "simulation/clock.h"

#include <gtest/gtest.h>

#include <random>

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

// A wait sleeps the milliseconds MillisecondsToExpiry gives: the reading then must be the first
// at which the timer has expired, neither one before (a wake too early) nor one after (a step
// started late), for deadlines on the millisecond grid and off it (steps that are no whole number
// of milliseconds in binary), with the clock on the old day and after midnight.
TEST_F(ClockTest, MillisecondsToExpiryLeadToTheFirstReadingPastTheDeadline) {
  auto reading = [](int64_t ms) {
    ms = (ms % 86400000 + 86400000) % 86400000;
    return SecondsOfDay(0, 0, 0, static_cast<int>(ms));
  };
  std::mt19937 random(12345);
  const long double steps[] = {0.001L, 0.0015L, 0.01L, 0.1L, 0.5L, 1.0L, 0.0007L};
  std::uniform_int_distribution<int64_t> startMs(0, 86400000 - 1), nearMidnight(86400000 - 3000, 86400000 - 1);
  int offGrid = 0;
  for (int trial = 0; trial < 400; ++trial) {
    const int64_t start = trial % 2 ? startMs(random) : nearMidnight(random);
    const long double dt = steps[trial % 7];
    ClockTimer t;
    StartTimer(t, reading(start));
    const int advances = 1 + int(random() % 2000);
    for (int i = 0; i < advances; ++i) AdvanceTimer(t, dt);
    // Readings from the start to somewhat past the deadline, some of them after midnight.
    const int64_t span = static_cast<int64_t>(dt * advances * 1000.0L) + 3;
    for (int64_t nowMs : {start, start + span / 3, start + span - 4, start + span - 2, start + span + 2}) {
      ClockTimer probe = t;
      const long double now = reading(nowMs);
      const int64_t k = MillisecondsToExpiry(t, now);
      ClockTimer at = t, before = t;
      ASSERT_TRUE(TimerExpired(at, reading(nowMs + k))) << trial << " " << nowMs;
      if (k > 0) {
        ASSERT_FALSE(TimerExpired(before, reading(nowMs + k - 1))) << trial << " " << nowMs;
      } else {
        ASSERT_TRUE(TimerExpired(probe, now));
      }
      if (k > 0 && TimerRemaining(t, now) * 1000.0L < static_cast<long double>(k)) ++offGrid;
    }
  }
  // Some deadlines lay a hair past their millisecond: the wait then sleeps into the next one.
  EXPECT_GT(offGrid, 0);
}

}  // namespace
}  // namespace tavo

#include "device/wall_clock.h"

#include <sys/prctl.h>

#include <cerrno>
#include <ctime>

namespace tavo {

namespace {

// A sleep may end this much after its time; the default is 50 microseconds.
constexpr unsigned long kSleepSlackNs = 1000;
// A wake-up a hair before the millisecond would read the one before it and sleep again.
constexpr int64_t kNeverEarlyNs = 1000;

struct WallReading {
  timespec real{};
  int64_t millisecondOfDay = 0;
};

WallReading ReadWallClock() {
  WallReading r;
  clock_gettime(CLOCK_REALTIME, &r.real);
  std::tm local{};
  const std::time_t seconds = r.real.tv_sec;
  localtime_r(&seconds, &local);
  r.millisecondOfDay = ((local.tm_hour * 60LL + local.tm_min) * 60LL + local.tm_sec) * 1000LL + r.real.tv_nsec / 1000000;
  return r;
}

}  // namespace

ClockTime WallTimeOfDay() { return ClockTimeOfMillisecond(ReadWallClock().millisecondOfDay); }

void SleepUntilWallTimeOfDay(int32_t millisecondOfDay, uint32_t longestMs) {
  const WallReading now = ReadWallClock();
  // The target lies ahead within half a day; further back it is tomorrow's, and a leap second
  // (a reading of 23:59:60) only makes the sleep end a little early.
  int64_t ahead = MillisecondsAheadOnTheDay(millisecondOfDay, now.millisecondOfDay);
  if (ahead == 0) return;
  if (ahead > int64_t(longestMs)) ahead = longestMs;
  // The time to the start of that millisecond on the wall clock, slept on the monotonic clock read
  // just after it (so never early), which a wall clock set back or forth meanwhile cannot stretch.
  timespec monotonic{};
  clock_gettime(CLOCK_MONOTONIC, &monotonic);
  const int64_t untilNs = ahead * 1000000 - now.real.tv_nsec % 1000000 + kNeverEarlyNs;
  const int64_t wakeNs = int64_t(monotonic.tv_nsec) + untilNs;
  timespec wake{monotonic.tv_sec + wakeNs / 1000000000, long(wakeNs % 1000000000)};
  const int slack = prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0);
  prctl(PR_SET_TIMERSLACK, kSleepSlackNs, 0, 0, 0);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, nullptr) == EINTR) {
  }
  if (slack > 0) prctl(PR_SET_TIMERSLACK, static_cast<unsigned long>(slack), 0, 0, 0);
}

}  // namespace tavo

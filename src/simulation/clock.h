// Deadline timers on the time of day that survive midnight. The times are seconds since midnight
// of the host's local clock, read by the caller.
#pragma once

#include <cstdint>

namespace tavo {

constexpr int64_t kMillisecondsPerDay = 86400000;

struct ClockTimer {
  long double deadline = 0;          // seconds since midnight, 0 <= deadline < 86400 once advanced
  long double now = 0;               // the time read by the last expiry test
  long double previousDeadline = 0;  // the deadline before the last advance
  bool sameDay = true;               // false while an advance carried the deadline past midnight
};

long double SecondsOfDay(int hour, int minute, int second, int milliseconds);
void StartTimer(ClockTimer& timer, long double now);
void AdvanceTimer(ClockTimer& timer, long double dt);
bool TimerExpired(ClockTimer& timer, long double now);
// Seconds from now until TimerExpired would first be true; 0 or less when it is already. Changes
// nothing in the timer.
long double TimerRemaining(const ClockTimer& timer, long double now);
// Whole milliseconds from now, a reading of the time of day in whole milliseconds, to the first
// later reading at which TimerExpired would be true; 0 when it is already. Lets a wait sleep until
// exactly that reading.
int64_t MillisecondsToExpiry(const ClockTimer& timer, long double now);

}  // namespace tavo

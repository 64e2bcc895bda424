// The time of day in seconds and deadline timers that survive midnight.
#pragma once

namespace tavo {

struct Device;

struct ClockTimer {
  long double deadline = 0;          // seconds since midnight, 0 <= deadline < 86400 once advanced
  long double now = 0;               // the time read by the last expiry test
  long double previousDeadline = 0;  // the deadline before the last advance
  bool sameDay = true;               // false while an advance carried the deadline past midnight
};

// Seconds since midnight of the host's local clock.
long double TimeOfDay(Device& d);
void StartTimer(Device& d, ClockTimer& timer);
void AdvanceTimer(ClockTimer& timer, long double dt);
bool TimerExpired(Device& d, ClockTimer& timer);

}  // namespace tavo

#include "simulation/clock.h"

#include "device/screen_device.h"

namespace tavo {

long double TimeOfDay(Device& d) {
  ClockTime t = d.host->timeOfDay();
  return t.hour * 3600.0L + t.minute * 60.0L + t.second + t.hundredths / 100.0L;
}

void StartTimer(Device& d, ClockTimer& timer) {
  timer.deadline = TimeOfDay(d);
  timer.sameDay = true;
}

void AdvanceTimer(ClockTimer& timer, long double dt) {
  timer.previousDeadline = timer.deadline;
  timer.deadline += dt;
  if (timer.deadline <= 86399.99L) {
    timer.sameDay = true;
  } else {
    timer.deadline -= 86400.0L;
    timer.sameDay = false;
  }
}

bool TimerExpired(Device& d, ClockTimer& timer) {
  timer.now = TimeOfDay(d);
  // A deadline carried past midnight waits until the clock itself has wrapped.
  if (!timer.sameDay) timer.sameDay = timer.now < timer.previousDeadline;
  return timer.sameDay && timer.now >= timer.deadline;
}

}  // namespace tavo

#include "simulation/clock.h"

namespace tavo {

long double SecondsOfDay(int hour, int minute, int second, int hundredths) {
  return hour * 3600.0L + minute * 60.0L + second + hundredths / 100.0L;
}

void StartTimer(ClockTimer& timer, long double now) {
  timer.deadline = now;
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

bool TimerExpired(ClockTimer& timer, long double now) {
  timer.now = now;
  // A deadline carried past midnight waits until the clock itself has wrapped.
  if (!timer.sameDay) timer.sameDay = timer.now < timer.previousDeadline;
  return timer.sameDay && timer.now >= timer.deadline;
}

}  // namespace tavo

#include "simulation/clock.h"

namespace tavo {

long double SecondsOfDay(int hour, int minute, int second, int milliseconds) {
  // Whole milliseconds first, so that the one division rounds once.
  const long long ms = ((hour * 60LL + minute) * 60LL + second) * 1000LL + milliseconds;
  return ms / 1000.0L;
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

long double TimerRemaining(const ClockTimer& timer, long double now) {
  const bool sameDay = timer.sameDay || now < timer.previousDeadline;
  return sameDay ? timer.deadline - now : timer.deadline + 86400.0L - now;
}

}  // namespace tavo

#include "simulation/clock.h"

#include <cmath>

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

namespace {

// Whether the timer has expired at the reading `ms` milliseconds after midnight, as TimerExpired
// would find it then; the timer is left as it is.
bool ExpiredAt(ClockTimer timer, int64_t ms) {
  return TimerExpired(timer, SecondsOfDay(0, 0, 0, static_cast<int>(((ms % kMillisecondsPerDay) + kMillisecondsPerDay) % kMillisecondsPerDay)));
}

}  // namespace

int64_t MillisecondsToExpiry(const ClockTimer& timer, long double now) {
  ClockTimer t = timer;
  if (TimerExpired(t, now)) return 0;
  const int64_t nowMs = std::llround(now * 1000.0L);
  // The remaining time rounded up gives the reading within a millisecond of the one sought; the
  // deadline's own rounding decides which side of it.
  int64_t k = static_cast<int64_t>(std::ceil(TimerRemaining(timer, now) * 1000.0L));
  if (k < 1) k = 1;
  while (k > 1 && ExpiredAt(timer, nowMs + k - 1)) --k;
  for (int tries = 0; tries < 4 && !ExpiredAt(timer, nowMs + k); ++tries) ++k;
  return k;
}

}  // namespace tavo

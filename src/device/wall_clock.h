// The machine's local time of day, and a sleep until a given millisecond of it: the hosts that run
// against the wall clock read and wait on one clock, so that a wait ends on the very millisecond a
// reading first shows.
#pragma once

#include <cstdint>

#include "device/host.h"

namespace tavo {

ClockTime WallTimeOfDay();
// Sleeps until WallTimeOfDay reads millisecondOfDay (0 .. 86399999) or later, at most longestMs;
// a millisecond already read returns at once. The sleep ends on an absolute time of the monotonic
// clock with the thread's timer slack made small for it, so that it neither drifts nor overshoots,
// and a wall clock set back meanwhile cannot stretch it.
void SleepUntilWallTimeOfDay(int32_t millisecondOfDay, uint32_t longestMs);

}  // namespace tavo

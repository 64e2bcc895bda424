// The host's local time of day, as the clock timers count it.
#pragma once

namespace tavo {

struct Device;

// Seconds since midnight of the host's local clock.
long double TimeOfDay(Device& d);

}  // namespace tavo

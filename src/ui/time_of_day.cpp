/*
 * Turns the host clock's time fields into one count that restarts at midnight.
 */
#include "ui/time_of_day.h"

#include "device/screen_device.h"
#include "simulation/clock.h"

namespace tavo {

long double TimeOfDay(Device& d) {
  const ClockTime t = d.host->timeOfDay();
  return SecondsOfDay(t.hour, t.minute, t.second, t.milliseconds);
}

}  // namespace tavo

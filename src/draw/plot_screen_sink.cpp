#include "draw/plot_screen_sink.h"

#include "device/screen_device.h"

namespace tavo {}  // namespace tavo

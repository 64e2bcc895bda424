#include "device/screen_device.h"

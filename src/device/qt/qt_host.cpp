#include "device/host.h"

#include "plot/time_script.h"

namespace tavo {}  // namespace tavo

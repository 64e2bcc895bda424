#include "plot/legend_layout.h"

namespace tavo {}  // namespace tavo

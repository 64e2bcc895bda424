#include "plot/plot_scripts.h"

namespace tavo {}  // namespace tavo

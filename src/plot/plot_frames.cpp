#include "plot/plot_layer.h"

namespace tavo {}  // namespace tavo

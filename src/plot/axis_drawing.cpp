#include "plot/axis_drawing.h"

namespace tavo {}  // namespace tavo

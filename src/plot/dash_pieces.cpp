#include "plot/dash_pieces.h"

namespace tavo {}  // namespace tavo

// The floating horizon in its first, plain form: the horizon a vector, every search a scan from
// its first vertex, every merge an erase and an insert. The drawing must give the same lines in
// the same order.
#pragma once

#include <cstdint>

#include "plot/floating_horizon.h"

namespace tavo::reference {

SurfaceDrawing TraceVisibleLines(int32_t n, bool oddClass, const PictureCurveFn& curve, const PictureLineFn& line,
                                 const KeyWaitingFn& keyWaiting);

}  // namespace tavo::reference

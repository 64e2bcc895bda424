// Hidden-line removal for the wire mesh of the 3D surface by a floating horizon.
//
// The curves are drawn from the one nearest to the eye to the farthest. The horizon is the upper
// outline of everything drawn so far, a polyline in traversal order; a piece of a later curve is
// visible only where it rises above it. Per step m of curve k, with P, Q the points m-1, m of the
// curve and R, S those of the previous curve (odd view classes, u decreasing along the curve):
//
//   m = 2            P->R always; if slope(P->R) > slope(P->Q): P->Q (whole when Q is above,
//                    else up to the crossing, then merge); otherwise the horizon takes P and R
//   P up, Q up       P->Q, the cross line from P; collect P, Q (merged at the last step)
//   P up, Q down     P up to the crossing, the cross line, merge
//   P up, no slope   the cross line only; the horizon takes P and the cross line's end
//   P down, Q up     from the crossing to Q; collect (merged at the last step)
//   both down        nothing
//
// The slope test is slope(P->R) > slope(P->Q) for the steps after the first, too; the cross line
// from P runs to R when R is a vertex of the horizon segments of P or Q, else to its crossing
// with the horizon as it stood before the step merged (after the merge P itself is a vertex and
// the crossing would shrink to P).
//
// The even classes are the mirror image (u increasing): their points exactly on the horizon line
// count as above, their slope test is the complement, and their first curve is drawn in colour 6.
// Both variants give the horizon P when P->Q dips below it, so the drawn piece is kept.
//
// Where the construction has no answer, the drawing stays finite and on the safe side: a point
// beyond the last horizon vertex is judged against the last horizon segment, a line whose crossing
// with the horizon cannot be found is drawn whole, a vertical step (du = 0) has the slope of the
// limit in the direction of travel, and a collection beyond the horizon's end is appended.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "plot/surface_projection.h"

namespace tavo {

// A point of the normalized grid, x (sigma), y (frequency) and z (height) in [0, 1].
struct SurfacePoint3 {
  long double x = 0, y = 0, z = 0;
};

// The grid point with frequency index i and sigma index j, both 1..n.
using SurfacePointSource = std::function<SurfacePoint3(int32_t i, int32_t j)>;

struct SurfaceSegment {
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int32_t colour = 0;
};
using SurfaceSegmentSink = std::function<void(const SurfaceSegment&)>;

// Asked after each curve (the first one included); true stops the drawing there. The caller
// processes its host events inside and leaves the key in the queue.
using KeyWaitingFn = std::function<bool()>;

// Curve k (1..n) in traversal order as n picture points.
using PictureCurveFn = std::function<void(int32_t k, std::vector<PicturePoint>& curve)>;
using PictureLineFn = std::function<void(PicturePoint a, PicturePoint b, int32_t colour)>;

struct SurfaceDrawing {
  int32_t curves = 0;    // curves drawn whole
  bool stopped = false;  // a key ended the drawing early
};

// The floating horizon on picture-plane curves: every visible piece goes to line in drawing order.
// oddClass selects the variant (u decreasing along each curve). n < 2 draws nothing.
SurfaceDrawing TraceVisibleLines(int32_t n, bool oddClass, const PictureCurveFn& curve, const PictureLineFn& line,
                                 const KeyWaitingFn& keyWaiting);

// One hidden-line picture of the n x n grid for the view: curves by the view class, projected,
// the visible pieces mapped to screen pixels. keyWaiting may be empty.
SurfaceDrawing DrawSurface(const SurfaceView& view, int32_t n, const SurfacePointSource& points,
                           const SurfaceSegmentSink& sink, const KeyWaitingFn& keyWaiting);

}  // namespace tavo

#include "plot/floating_horizon.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>

namespace tavo {

namespace {

// The horizon as a gap buffer: the vertices before the gap at the front of the storage, those after
// it at the back. Merges happen where the curve being drawn meets the horizon, and the curve moves
// along it in one direction, so the gap follows it at the cost of the distance travelled.
//
// Searches are for the first vertex from index 1 on whose u is at most x. Before the gap they
// bisect the running minimum of u (NaN while no vertex has a number), which falls monotonically,
// so its first value at most x is the first vertex at most x; after the gap they walk from the gap
// and move the gap to what they found. The results are those of a scan from the first vertex.
class Horizon {
 public:
  void Assign(const std::vector<PicturePoint>& points) {
    const size_t count = points.size();
    buffer_.assign(count * 2 + 16, PicturePoint{});
    std::copy(points.begin(), points.end(), buffer_.begin());
    right_ = buffer_.size();
    left_ = 0;
    runningMin_.clear();
    for (size_t i = 0; i < count; ++i) PushLeftMin(i);
    left_ = count;
  }

  size_t size() const { return left_ + (buffer_.size() - right_); }
  const PicturePoint& operator[](size_t i) const { return i < left_ ? buffer_[i] : buffer_[right_ + (i - left_)]; }

  // The first index i >= 1 with u_i <= x; size() when there is none.
  size_t FirstAtMostFromOne(long double x) {
    if (left_ >= 2 && runningMin_[left_ - 1] <= x) {
      size_t lo = 1, hi = left_ - 1;  // the answer lies in [lo, hi]
      while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        if (runningMin_[mid] <= x)
          hi = mid;
        else
          lo = mid + 1;
      }
      return lo;
    }
    size_t i = std::max<size_t>(left_, 1);
    const size_t n = size();
    while (i < n && !((*this)[i].u <= x)) ++i;
    MoveGap(std::min(i, n));
    return i;
  }

  // Vertices [at, end) replaced by points.
  void Splice(size_t at, size_t end, const std::vector<PicturePoint>& points) {
    MoveGap(at);
    right_ += end - at;
    if (right_ - left_ < points.size()) Grow(points.size());
    for (const PicturePoint& p : points) {
      buffer_[left_] = p;
      PushLeftMin(left_);
      ++left_;
    }
  }

  // The gap before index to.
  void MoveGap(size_t to) {
    if (to < left_) {
      const size_t count = left_ - to;
      std::move_backward(buffer_.begin() + static_cast<std::ptrdiff_t>(to),
                         buffer_.begin() + static_cast<std::ptrdiff_t>(left_),
                         buffer_.begin() + static_cast<std::ptrdiff_t>(right_));
      right_ -= count;
      left_ = to;
      runningMin_.resize(left_);
    } else {
      while (left_ < to) {
        buffer_[left_] = buffer_[right_++];
        PushLeftMin(left_);
        ++left_;
      }
    }
  }

 private:
  // runningMin_[i] for the vertex just placed at i: the least u of vertices 1..i (index 0 never
  // counts), NaN while none of them has a number.
  void PushLeftMin(size_t i) {
    runningMin_.resize(i + 1);
    const long double u = buffer_[i].u;
    if (i == 0) {
      runningMin_[0] = std::numeric_limits<long double>::quiet_NaN();
      return;
    }
    const long double before = runningMin_[i - 1];
    runningMin_[i] = std::isnan(before) || u < before ? u : before;
  }

  void Grow(size_t atLeast) {
    const size_t tail = buffer_.size() - right_;
    std::vector<PicturePoint> bigger(std::max(buffer_.size() * 2, size() + atLeast + 16));
    std::copy(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(left_), bigger.begin());
    std::copy(buffer_.begin() + static_cast<std::ptrdiff_t>(right_), buffer_.end(),
              bigger.end() - static_cast<std::ptrdiff_t>(tail));
    right_ = bigger.size() - tail;
    buffer_.swap(bigger);
  }

  std::vector<PicturePoint> buffer_;
  std::vector<long double> runningMin_;  // [0, left_)
  size_t left_ = 0, right_ = 0;
};

// The tracer works in the odd classes' orientation: for the even classes u is negated on the way
// in and out, which turns every rule into its mirror except where a point lies exactly on a line.
struct Tracer {
  bool odd = true;
  Horizon horizon;
  std::vector<PicturePoint> collected;
  const PictureLineFn* line = nullptr;

  PicturePoint Out(PicturePoint p) const { return odd ? p : PicturePoint{-p.u, p.v}; }
  void Line(PicturePoint a, PicturePoint b) const { (*line)(Out(a), Out(b), 0); }

  // Index t of the horizon segment (t, t + 1) for x: the first whose second vertex has u <= x.u;
  // beyond the last vertex the last segment.
  size_t SegmentFor(PicturePoint x) { return std::min(horizon.FirstAtMostFromOne(x.u), horizon.size() - 1) - 1; }

  bool Above(PicturePoint x, size_t t) const {
    const PicturePoint h1 = horizon[t], h2 = horizon[t + 1];
    const long double cross = (h2.u - h1.u) * (x.v - h1.v) - (h2.v - h1.v) * (x.u - h1.u);
    // Mirrored, the even classes' "cross >= 0" reads "cross <= 0".
    return odd ? cross < 0 : cross <= 0;
  }

  // A vertical step has the slope of a line leaving in the direction of travel (u decreasing).
  static long double Slope(PicturePoint a, PicturePoint b) {
    const long double du = b.u - a.u, dv = b.v - a.v;
    if (du != 0) return dv / du;
    if (dv == 0) return 0;
    const long double inf = std::numeric_limits<long double>::infinity();
    return dv > 0 ? -inf : inf;
  }

  bool SlopeTest(PicturePoint p, PicturePoint q, PicturePoint r) const {
    const long double toR = Slope(p, r), toQ = Slope(p, q);
    return odd ? toR > toQ : toR >= toQ;
  }

  // Where the line from a toward b meets the horizon, searched from a's segment onward: the first
  // pair whose second vertex has u <= a.u and that falls in u, then every later falling pair.
  std::optional<PicturePoint> Crossing(PicturePoint a, PicturePoint b) {
    const size_t size = horizon.size();
    size_t t = horizon.FirstAtMostFromOne(a.u) - 1;
    while (t + 1 < size && !(horizon[t + 1].u <= a.u && horizon[t].u >= horizon[t + 1].u)) ++t;
    const bool vertical = b.u == a.u;
    const long double s = vertical ? 0 : (b.v - a.v) / (b.u - a.u);
    const long double bb = a.v - s * a.u;
    for (; t + 1 < size; ++t) {
      const PicturePoint h1 = horizon[t], h2 = horizon[t + 1];
      // The first pair may be vertical (no slope); later pairs must fall in u.
      if (!(h1.u > h2.u)) continue;
      const long double h = (h2.v - h1.v) / (h2.u - h1.u);
      const long double c = h1.v - h * h1.u;
      PicturePoint x;
      if (vertical) {
        x = {a.u, h * a.u + c};
      } else {
        if (h == s) continue;
        x = {(bb - c) / (h - s), (bb * h - c * s) / (h - s)};
      }
      if (h2.u <= x.u && x.u <= h1.u) return x;
    }
    return std::nullopt;
  }

  void Collect(PicturePoint p) { collected.push_back(p); }

  // The collected points replace the vertices after the leading run with u > F.u, as long as those
  // have u > L.u and are not the last vertex.
  void Merge() {
    if (collected.empty()) return;
    const PicturePoint f = collected.front(), l = collected.back();
    const size_t size = horizon.size();
    size_t at = 0;
    if (size > 0 && horizon[0].u > f.u) at = horizon.FirstAtMostFromOne(f.u);
    horizon.MoveGap(at);
    size_t end = at;
    while (end + 1 < size && horizon[end].u > l.u) ++end;
    horizon.Splice(at, end, collected);
    collected.clear();
  }

  // One step of a following curve; last is m = n.
  void Step(int32_t m, bool last, bool twoPoints, PicturePoint p, PicturePoint q, PicturePoint r, PicturePoint s) {
    if (horizon.size() < 2) return;
    const size_t ta = SegmentFor(p), tb = SegmentFor(q);
    auto same = [](PicturePoint a, PicturePoint b) { return a.u == b.u && a.v == b.v; };
    const bool rOnHorizon = same(r, horizon[ta]) || same(r, horizon[ta + 1]) || same(r, horizon[tb]) ||
                            same(r, horizon[tb + 1]);
    // The end of the cross line from P, against the horizon as it stands before this step merges.
    auto crossEnd = [&]() -> PicturePoint {
      if (rOnHorizon) return r;
      return Crossing(p, r).value_or(r);
    };
    if (m == 2) {
      Line(p, r);
      if (SlopeTest(p, q, r)) {
        if (Above(q, tb)) {
          Line(p, q);
          Collect(p);
          if (twoPoints) Line(q, s);
        } else {
          const PicturePoint x = Crossing(p, q).value_or(q);
          Line(p, x);
          Collect(p);
          Collect(x);
          Merge();
        }
      } else {
        Collect(p);
        Collect(r);
        Merge();
      }
      return;
    }
    const bool pUp = Above(p, ta), qUp = Above(q, tb);
    if (pUp && SlopeTest(p, q, r)) {
      if (qUp) {
        Line(p, q);
        Collect(p);
        Collect(q);
        const PicturePoint y = crossEnd();
        if (last) {
          Line(q, s);
          Merge();
        }
        Line(p, y);
      } else {
        const PicturePoint x = Crossing(p, q).value_or(q);
        Line(p, x);
        Collect(p);
        Collect(x);
        Line(p, crossEnd());
        Merge();
      }
    } else if (pUp) {
      const PicturePoint y = crossEnd();
      Line(p, y);
      Collect(p);
      Collect(y);
      Merge();
    } else if (qUp) {
      const PicturePoint x = Crossing(p, q).value_or(p);
      Line(x, q);
      Collect(x);
      Collect(q);
      if (last) {
        Line(q, s);
        Merge();
      }
    }
  }
};

}  // namespace

SurfaceDrawing TraceVisibleLines(int32_t n, bool oddClass, const PictureCurveFn& curve, const PictureLineFn& line,
                                 const KeyWaitingFn& keyWaiting) {
  SurfaceDrawing done;
  if (n < 2) return done;
  Tracer tr;
  tr.odd = oddClass;
  tr.line = &line;
  const size_t count = static_cast<size_t>(n);
  std::vector<PicturePoint> c, d;
  c.reserve(count);
  d.reserve(count);
  auto read = [&](int32_t k) {
    c.clear();
    curve(k, c);
    c.resize(count);  // a short curve repeats nothing and reads nothing outside the list
    if (!oddClass)
      for (PicturePoint& p : c) p.u = -p.u;
  };

  read(1);
  tr.horizon.Assign(c);
  const int32_t firstColour = oddClass ? 0 : 6;
  for (size_t m = 1; m < count; ++m) line(tr.Out(c[m - 1]), tr.Out(c[m]), firstColour);
  done.curves = 1;
  if (keyWaiting && keyWaiting()) {
    done.stopped = true;
    return done;
  }
  for (int32_t k = 2; k <= n; ++k) {
    std::swap(c, d);
    read(k);
    for (int32_t m = 2; m <= n; ++m)
      tr.Step(m, m == n, n == 2, c[m - 2], c[m - 1], d[m - 2], d[m - 1]);
    // Every branch that leaves points collected is followed by one that merges them, by the last
    // step at the latest; a curve never hands its points on to the next.
    tr.Merge();
    done.curves = k;
    if (keyWaiting && keyWaiting() && k < n) {
      done.stopped = true;
      return done;
    }
  }
  return done;
}

SurfaceDrawing DrawSurface(const SurfaceView& view, int32_t n, const SurfacePointSource& points,
                           const SurfaceSegmentSink& sink, const KeyWaitingFn& keyWaiting) {
  const int32_t viewClass = ViewClass(view);
  PictureCurveFn curve = [&](int32_t k, std::vector<PicturePoint>& out) {
    for (int32_t m = 1; m <= n; ++m) {
      const GridIndex g = CurvePoint(viewClass, n, k, m);
      const SurfacePoint3 p = points(g.i, g.j);
      out.push_back(Project(view, p.x, p.y, p.z));
    }
  };
  PictureLineFn line = [&](PicturePoint a, PicturePoint b, int32_t colour) {
    const ScreenPoint sa = ToScreen(view, a), sb = ToScreen(view, b);
    sink({sa.x, sa.y, sb.x, sb.y, colour});
  };
  return TraceVisibleLines(n, IsOddViewClass(viewClass), curve, line, keyWaiting);
}

}  // namespace tavo

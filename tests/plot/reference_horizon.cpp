// The floating horizon as it was first written, for the equivalence test of the drawing.
#include "reference_horizon.h"

#include <cstddef>
#include <limits>
#include <optional>
#include <vector>

namespace tavo::reference {

namespace {

// The tracer works in the odd classes' orientation: for the even classes u is negated on the way
// in and out, which turns every rule into its mirror except where a point lies exactly on a line.
struct Tracer {
  bool odd = true;
  std::vector<PicturePoint> horizon;
  std::vector<PicturePoint> collected;
  const PictureLineFn* line = nullptr;

  PicturePoint Out(PicturePoint p) const { return odd ? p : PicturePoint{-p.u, p.v}; }
  void Line(PicturePoint a, PicturePoint b) const { (*line)(Out(a), Out(b), 0); }

  // Index t of the horizon segment (t, t + 1) for x: the first whose second vertex has u <= x.u;
  // beyond the last vertex the last segment.
  size_t SegmentFor(PicturePoint x) const {
    for (size_t t = 0; t + 1 < horizon.size(); ++t)
      if (horizon[t + 1].u <= x.u) return t;
    return horizon.size() - 2;
  }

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

  // Where the line from a toward b meets the horizon, searched from a's segment onward.
  std::optional<PicturePoint> Crossing(PicturePoint a, PicturePoint b) const {
    size_t t = 0;
    while (t + 1 < horizon.size() && !(horizon[t + 1].u <= a.u && horizon[t].u >= horizon[t + 1].u)) ++t;
    const bool vertical = b.u == a.u;
    const long double s = vertical ? 0 : (b.v - a.v) / (b.u - a.u);
    const long double bb = a.v - s * a.u;
    for (; t + 1 < horizon.size(); ++t) {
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

  void Merge() {
    if (collected.empty()) return;
    const PicturePoint f = collected.front(), l = collected.back();
    size_t at = 0;
    while (at < horizon.size() && horizon[at].u > f.u) ++at;
    size_t end = at;
    while (end + 1 < horizon.size() && horizon[end].u > l.u) ++end;
    horizon.erase(horizon.begin() + static_cast<std::ptrdiff_t>(at), horizon.begin() + static_cast<std::ptrdiff_t>(end));
    horizon.insert(horizon.begin() + static_cast<std::ptrdiff_t>(at), collected.begin(), collected.end());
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
  tr.horizon = c;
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

}  // namespace tavo::reference

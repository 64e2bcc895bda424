/*
 * Turns a swept response table into gain and phase margins. Sign changes between neighbouring
 * table points give intervals, bisection on the point solver narrows each to a root, and the
 * response is solved again there to get the margin. Both passes, unit gain and zero imaginary
 * part, share one evaluator and its solver storage. Points without a finite value are skipped, so
 * a margin that finds no crossing stays empty.
 */
#include "frequency/stability_margins.h"

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>

#include "frequency/complex_solver.h"

namespace tavo {

namespace {

struct PointValue {
  bool defined = false;
  ComplexValue g;
};

class LoopValues {
 public:
  explicit LoopValues(const FrequencyModel& model) : model_(model), storage_(std::make_unique<PointSolverStorage>()) {}
  PointValue at(long double omega) {
    PointValue v;
    if (SolvePoint(model_, *storage_, 0, omega) != SolveStatus::Solved) return v;
    // The response is the solution entry of the last block, so BlockCount must be at least 1.
    v.g = storage_->solution[model_.BlockCount - 1];
    v.defined = IsDefined(v.g);
    return v;
  }

 private:
  // Held by reference: the model must outlive this object.
  const FrequencyModel& model_;
  std::unique_ptr<PointSolverStorage> storage_;
};

// The root of f between lo and hi (f(lo) and f(hi) of opposite signs or one zero), halving the
// interval on the log scale until neighbouring long doubles; nullopt where f has no value.
std::optional<long double> Bisect(LoopValues& values, const std::function<long double(ComplexValue)>& f,
                                  long double lo, long double hi) {
  PointValue a = values.at(lo), b = values.at(hi);
  if (!a.defined || !b.defined) return std::nullopt;
  long double fa = f(a.g), fb = f(b.g);
  if (fa == 0) return lo;
  if (fb == 0) return hi;
  // The table's sign change must also hold for the freshly solved end values, or there is no
  // bracket to halve.
  if ((fa < 0) == (fb < 0)) return std::nullopt;
  for (int i = 0; i < 200; ++i) {
    // The geometric mean halves the interval in log frequency: 1 and 100 give 10, not 50.5.
    const long double mid = std::sqrt(lo * hi);
    // Ends the loop once the midpoint rounds onto an end.
    if (!(mid > lo && mid < hi)) break;
    const PointValue m = values.at(mid);
    if (!m.defined) return std::nullopt;
    const long double fm = f(m.g);
    if (fm == 0) return mid;
    if ((fm < 0) == (fa < 0)) {
      lo = mid;
      fa = fm;
    } else {
      hi = mid;
    }
  }
  return std::sqrt(lo * hi);
}

// Sign changes of f over the sweep's neighbouring defined points, refined.
std::vector<long double> Crossings(LoopValues& values, const ResponseTable& table, int32_t n,
                                   const std::function<long double(ComplexValue)>& f) {
  std::vector<long double> roots;
  for (int32_t k = 0; k < n; ++k) {
    const ResponsePoint& p = table.points[k];
    const ResponsePoint& q = table.points[k + 1];
    if (!p.defined || !q.defined) continue;
    const long double a = f({p.re, p.im}), b = f({q.re, q.im});
    // A zero at q counts here and not in the next interval, where it is a: 3, 0, -2 gives one
    // root.
    if (!((a > 0 && b <= 0) || (a < 0 && b >= 0))) continue;
    if (std::optional<long double> r = Bisect(values, f, p.omega, q.omega)) roots.push_back(*r);
  }
  return roots;
}

}  // namespace

double PhaseMarginOf(double re, double im) {
  double pm = 180 + std::atan2(im, re) * 180 / std::numbers::pi;  // (0, 360]
  // G = j gives 270, which wraps to -90; G = -1 gives 360, which wraps to 0.
  if (pm > 180) pm -= 360;
  return pm;
}

StabilityMargins FindStabilityMargins(const FrequencyModel& model, const ResponseTable& table, int32_t n) {
  StabilityMargins m;
  if (model.BlockCount < 1) return m;
  LoopValues values(model);

  // Has the sign of |G| - 1 without needing a square root.
  const auto unitGain = [](ComplexValue g) { return SquaredMagnitude(g) - 1; };
  for (long double w : Crossings(values, table, n, unitGain)) {
    const PointValue v = values.at(w);
    if (!v.defined) continue;
    const double pm = PhaseMarginOf(static_cast<double>(v.g.re), static_cast<double>(v.g.im));
    m.gainCrossovers.push_back(static_cast<double>(w));
    // The comparison is signed, so -10 wins over 30.
    if (!m.phaseMarginDeg || pm < *m.phaseMarginDeg) {
      m.phaseMarginDeg = pm;
      m.gainCrossover = static_cast<double>(w);
    }
  }

  const auto imaginary = [](ComplexValue g) { return g.im; };
  for (long double w : Crossings(values, table, n, imaginary)) {
    const PointValue v = values.at(w);
    if (!v.defined || !(v.g.re < 0)) continue;  // the positive real axis is no phase crossover
    // |G| = 0.5 gives about +6 dB, |G| = 2 about -6 dB.
    const double gm = -20 * std::log10(std::sqrt(static_cast<double>(SquaredMagnitude(v.g))));
    m.phaseCrossovers.push_back(static_cast<double>(w));
    if (!m.gainMarginDb || gm < *m.gainMarginDb) {
      m.gainMarginDb = gm;
      m.gainMarginCrossover = static_cast<double>(w);
    }
  }
  return m;
}

}  // namespace tavo

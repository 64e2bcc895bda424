// The two evaluations of G(s): the sweep on the imaginary axis without pivoting, and the point
// evaluation anywhere in the plane with partial pivoting and singularity thresholds.
#include "frequency/complex_solver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace tavo {

namespace {

constexpr long double kTwoPi = 6.283185307179586477L;
constexpr long double kDenominatorFloor = 1e-99L;
constexpr long double kPivotFloor = 1e-15L;       // |pivot| without a row exchange
constexpr long double kSquaredFloor = 1e-30L;     // |entry|^2 worth eliminating, |M_nn|^2
constexpr long double kMagnitudeCap = 100.0L;

// The transfer functions on the imaginary axis, denominators unguarded.
ComplexValue AxisTransfer(const ModelBlock& b, long double w) {
  const long double c1 = b.Coefficients[1], c2 = b.Coefficients[2], c3 = b.Coefficients[3];
  switch (b.Code) {
    case CodePT1: {
      const long double cw = c2 * w;
      const long double d = 1.0L + cw * cw;
      return {c1 / d, -c1 * c2 * w / d};
    }
    case CodeP: return {c1, 0};
    case CodeI: return {0, -1.0L / (c1 * w)};
    case CodeD: return {0, c1 * w};
    case CodeDeadTime: return {c1 * std::cos(c2 * w), -c1 * std::sin(c2 * w)};
    case CodePID: return {c1, c1 * (c3 * w - 1.0L / (c2 * w))};
    case CodePI: return {c1, -c1 / (c2 * w)};
    case CodePD: return {c1, c1 * c2 * w};
    case CodeSampleHold: {
      const long double m = c1 * w;
      return {std::sin(m) / m, -(1.0L - std::cos(m)) / m};
    }
    case CodeBandPass:
    case CodeBandStop: {
      const long double w0 = kTwoPi * c2, dw = kTwoPi * c3;
      const long double n = w0 * w0 - w * w;
      const long double d = n * n + (dw * w) * (dw * w);
      if (b.Code == CodeBandPass) return {c1 * dw * dw * w * w / d, c1 * dw * w * n / d};
      return {n * n / d, -n * dw * w / d};
    }
    default: return {0, 0};
  }
}

long double Guard(long double d) { return std::max(d, kDenominatorFloor); }

// 1 / (c * s) with h = sigma * c and l = omega * c.
ComplexValue GuardedInverse(long double c, long double sigma, long double omega) {
  const long double h = sigma * c, l = omega * c;
  const long double d = Guard(h * h + l * l);
  return {h / d, -l / d};
}

// The transfer functions at s = sigma + j*omega with squared-magnitude denominators guarded.
ComplexValue PlaneTransfer(const ModelBlock& b, long double sigma, long double w) {
  const long double c1 = b.Coefficients[1], c2 = b.Coefficients[2], c3 = b.Coefficients[3];
  switch (b.Code) {
    case CodePT1: {
      const long double a = 1.0L + sigma * c2, bb = w * c2;
      const long double d = Guard(a * a + bb * bb);
      return {c1 * a / d, -c1 * bb / d};
    }
    case CodeP: return {c1, 0};
    case CodeI: return GuardedInverse(c1, sigma, w);
    case CodeD: return {c1 * sigma, c1 * w};
    case CodeDeadTime: {
      const long double e = c1 * std::exp(-sigma * c2);
      return {e * std::cos(w * c2), -e * std::sin(w * c2)};
    }
    case CodePID: {
      const ComplexValue inv = GuardedInverse(c2, sigma, w);
      return {c1 * (1.0L + inv.re + c3 * sigma), c1 * (inv.im + c3 * w)};
    }
    case CodePI: {
      const ComplexValue inv = GuardedInverse(c2, sigma, w);
      return {c1 * (1.0L + inv.re), c1 * inv.im};
    }
    case CodePD: return {c1 * (1.0L + c2 * sigma), c1 * c2 * w};
    case CodeSampleHold: {
      const long double h = sigma * c1, m = w * c1;
      const long double e0 = std::exp(-h);
      const long double t = 1.0L - e0 * std::cos(m), e = e0 * std::sin(m);
      const long double d = Guard(h * h + m * m);
      return {(h * t + m * e) / d, (h * e - m * t) / d};
    }
    case CodeBandPass:
    case CodeBandStop: {
      const long double w0 = kTwoPi * c2, dw = kTwoPi * c3;
      // g and m: real part and (divided by omega) imaginary part of s^2 + dw*s + w0^2.
      const long double g = sigma * sigma - w * w + dw * sigma + w0 * w0;
      const long double m = 2.0L * sigma + dw;
      const long double o = Guard(g * g + w * w * m * m);
      const long double h = c1 * dw / o;
      const ComplexValue bp{h * (sigma * g + w * w * m), h * w * (g - sigma * m)};
      if (b.Code == CodeBandPass) return bp;
      return {1.0L - bp.re, -bp.im};
    }
    default: return {0, 0};
  }
}

// Row i of the equations: e_i - sum c * G_i(s) at the source columns, r_i = 1 for the input
// block. Source numbers outside 1..n name no unknown and are passed over.
template <typename Row>
void BuildRow(const ModelBlock& b, int32_t i, int32_t n, ComplexValue g, Row& row, ComplexValue& r) {
  for (int32_t k = 0; k < n; ++k) row[k] = ComplexValue{};
  row[i] = {1, 0};
  r = ComplexValue{};
  if (b.Code == CodeInput) {
    r = {1, 0};
    return;
  }
  const int32_t count = std::clamp(b.InputCount, 0, kMaxBlockInputs);
  for (int32_t k = 1; k <= count; ++k) {
    const int32_t q = b.Sources[k];
    const int32_t u = std::abs(q);
    if (u < 1 || u > n) continue;
    if (q > 0)
      row[u - 1] = row[u - 1] - g;
    else
      row[u - 1] = row[u - 1] + g;
  }
}

std::string Fixed62(long double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%6.2Lf", v);
  return buf;
}

}  // namespace

bool IsDefined(ComplexValue a) { return std::isfinite(a.re) && std::isfinite(a.im); }

ComplexValue BlockTransfer(const ModelBlock& block, long double sigma, long double omega, bool guarded) {
  return guarded ? PlaneTransfer(block, sigma, omega) : AxisTransfer(block, omega);
}

ComplexValue SweepValue(const FrequencyModel& model, SweepStorage& s, long double omega) {
  const int32_t n = model.BlockCount;
  if (n < 1 || n > kMaxModelBlocks) {
    const long double nan = std::numeric_limits<long double>::quiet_NaN();
    return {nan, nan};
  }
  for (int32_t i = 0; i < n; ++i) {
    const ModelBlock& b = model.Blocks[i + 1];
    const ComplexValue g = b.Code == CodeInput ? ComplexValue{} : AxisTransfer(b, omega);
    BuildRow(b, i, n, g, s.m[i], s.r[i]);
  }
  for (int32_t v = 0; v + 1 < n; ++v) {
    const ComplexValue pivot{-s.m[v][v].re, -s.m[v][v].im};
    const auto& pr = s.m[v];
    for (int32_t w = v + 1; w < n; ++w) {
      auto& row = s.m[w];
      const ComplexValue f = row[v] / pivot;
      for (int32_t col = v; col < n; ++col) row[col] = f * pr[col] + row[col];
      s.r[w] = f * s.r[v] + s.r[w];
    }
  }
  return (ComplexValue{1, 0} / s.m[n - 1][n - 1]) * s.r[n - 1];
}

SolveStatus SolvePoint(const FrequencyModel& model, PointSolverStorage& s, long double sigma,
                       long double omega) {
  const int32_t n = std::min(model.BlockCount, kMaxModelBlocks);
  if (n < 1) return s.status = SolveStatus::NoUnknowns;
  for (int32_t i = 0; i < n; ++i) {
    const ModelBlock& b = model.Blocks[i + 1];
    const ComplexValue g = b.Code == CodeInput ? ComplexValue{} : PlaneTransfer(b, sigma, omega);
    BuildRow(b, i, n, g, s.m[i], s.r[i]);
    s.rowOf[i] = i;
  }
  auto row = [&](int32_t logical) -> auto& { return s.m[s.rowOf[logical]]; };
  auto rhs = [&](int32_t logical) -> ComplexValue& { return s.r[s.rowOf[logical]]; };

  if (n == 1) {
    if (SquaredMagnitude(row(0)[0]) < kSquaredFloor) return s.status = SolveStatus::Singular;
    s.solution[0] = rhs(0) / row(0)[0];
    return s.status = SolveStatus::Solved;
  }
  SolveStatus status = SolveStatus::Solved;
  for (int32_t col = 0; col + 1 < n && status == SolveStatus::Solved; ++col) {
    int32_t best = col;
    for (int32_t w = col + 1; w < n; ++w)
      if (SquaredMagnitude(row(w)[col]) > SquaredMagnitude(row(best)[col])) best = w;
    if (best == col) {
      if (std::sqrt(SquaredMagnitude(row(col)[col])) < kPivotFloor) {
        status = SolveStatus::Singular;
        break;
      }
    } else {
      std::swap(s.rowOf[col], s.rowOf[best]);
    }
    const auto& pr = row(col);
    const ComplexValue pivot = pr[col];
    for (int32_t w = col + 1; w < n; ++w) {
      auto& target = row(w);
      if (!(SquaredMagnitude(target[col]) > kSquaredFloor)) continue;
      const ComplexValue q = target[col] / pivot;
      const ComplexValue f{-q.re, -q.im};
      for (int32_t k = 0; k < n; ++k) target[k] = target[k] + f * pr[k];
      rhs(w) = rhs(w) + f * rhs(col);
    }
  }
  if (SquaredMagnitude(row(n - 1)[n - 1]) < kSquaredFloor) status = SolveStatus::Singular;
  if (status == SolveStatus::Solved) s.solution[n - 1] = rhs(n - 1) / row(n - 1)[n - 1];
  return s.status = status;
}

long double PointMagnitude(const FrequencyModel& model, PointEvaluation& e, long double sigma,
                           long double omega) {
  SolvePoint(model, e.storage, sigma, omega);
  const int32_t last = std::clamp(model.BlockCount, 1, kMaxModelBlocks) - 1;
  const ComplexValue g = e.storage.solution[last];
  long double magnitude = std::sqrt(g.re * g.re + g.im * g.im);
  // An overflow in the formulas (NaN or infinity) stands for a pole.
  if (!(magnitude <= kMagnitudeCap)) magnitude = kMagnitudeCap;
  if (e.LastPointIndex % 40 == 0 && e.progress) e.progress(PointPositionCaption(sigma, omega), PointValueCaption(g));
  ++e.LastPointIndex;
  return magnitude;
}

std::string PointPositionCaption(long double sigma, long double omega) {
  return Fixed62(sigma) + " + j " + Fixed62(omega);
}

std::string PointValueCaption(ComplexValue g) {
  return Fixed62(g.re) + (g.im >= 0 ? " + j " : " - j ") + Fixed62(std::fabs(g.im));
}

}  // namespace tavo

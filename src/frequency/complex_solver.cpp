// The two evaluations of G(s): the sweep on the imaginary axis without pivoting, and the point
// evaluation anywhere in the plane with partial pivoting and singularity thresholds.
#include "frequency/complex_solver.h"
#include "frequency/point_machine_code.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

namespace tavo {

namespace {

constexpr long double kTwoPi = 6.283185307179586477L;
constexpr long double kMagnitudeCap = 100.0L;

long double Guard(long double d) { return std::max(d, kDenominatorFloor); }

// The products each code's formulas begin with, in the formulas' own order of operations, so that
// using them changes no rounding.
void PrepareBlock(const ModelBlock& b, int32_t n, PreparedBlock& p) {
  p = PreparedBlock{};
  p.Code = b.Code;
  p.c1 = b.Coefficients[1];
  p.c2 = b.Coefficients[2];
  p.c3 = b.Coefficients[3];
  const long double c1 = p.c1;  // the products in 80 bits
  const int32_t count = std::clamp(b.InputCount, 0, kMaxBlockInputs);
  for (int32_t k = 1; k <= count; ++k) {
    const int32_t q = b.Sources[static_cast<size_t>(k)];
    const int32_t u = std::abs(q);
    if (u < 1 || u > n) continue;
    p.Column[static_cast<size_t>(p.TermCount)] = u - 1;
    p.Subtracted[static_cast<size_t>(p.TermCount)] = q > 0;
    ++p.TermCount;
  }
  switch (b.Code) {
    case CodePT1: p.k1 = -c1 * p.c2; p.k2 = -c1; break;  // -c1 * c2 * w, -c1 * bb
    case CodePD: p.k1 = c1 * p.c2; break;                  // c1 * c2 * w
    case CodePI: p.k2 = -c1; break;                        // -c1 / (c2 * w)
    case CodeBandPass:
    case CodeBandStop: {
      const long double w0 = kTwoPi * p.c2, dw = kTwoPi * p.c3;
      p.k1 = w0 * w0;
      p.k2 = dw;
      p.k3 = p.c1 * dw;       // c1 * dw * w * n, c1 * dw / o
      p.k4 = p.c1 * dw * dw;  // c1 * dw * dw * w * w
      break;
    }
    default: break;
  }
}

// The transfer functions on the imaginary axis, denominators unguarded.
// Each case sets the two parts and there is one return: whole values returned from many places are
// merged in a stack slot, copied with 16-byte moves that cannot forward to the 80-bit loads after.
inline ComplexValue PreparedAxisTransfer(const PreparedBlock& b, long double w) {
  const long double c1 = b.c1, c2 = b.c2, c3 = b.c3;
  long double re = 0, im = 0;
  switch (b.Code) {
    case CodePT1: {
      const long double cw = c2 * w;
      const long double d = 1.0L + cw * cw;
      re = c1 / d;
      im = b.k1 * w / d;
      break;
    }
    case CodeP: re = c1; break;
    case CodeI: im = -1.0L / (c1 * w); break;
    case CodeD: im = c1 * w; break;
    case CodeDeadTime:
      re = c1 * std::cos(c2 * w);
      im = -c1 * std::sin(c2 * w);
      break;
    case CodePID:
      re = c1;
      im = c1 * (c3 * w - 1.0L / (c2 * w));
      break;
    case CodePI:
      re = c1;
      im = b.k2 / (c2 * w);
      break;
    case CodePD:
      re = c1;
      im = b.k1 * w;
      break;
    case CodeSampleHold: {
      const long double m = c1 * w;
      if (m == 0) {
        re = 1;  // a hold time of 0 passes the signal unchanged
        break;
      }
      re = std::sin(m) / m;
      im = -(1.0L - std::cos(m)) / m;
      break;
    }
    case CodeBandPass:
    case CodeBandStop: {
      const long double dw = b.k2;
      const long double n = b.k1 - w * w;
      const long double d = n * n + (dw * w) * (dw * w);
      if (b.Code == CodeBandPass) {
        re = b.k4 * w * w / d;
        im = b.k3 * w * n / d;
      } else {
        re = n * n / d;
        im = -n * dw * w / d;
      }
      break;
    }
    default: break;
  }
  return {re, im};
}

// 1 / (c * s) with h = sigma * c and l = omega * c, the squared magnitude guarded; pole is set when
// it lies below the floor.
inline ComplexValue PreparedInverse(long double c, long double sigma, long double omega, bool& pole) {
  const long double h = sigma * c, l = omega * c;
  const long double q = h * h + l * l;
  pole |= q < kDenominatorFloor;
  const long double d = Guard(q);
  return {h / d, -l / d};
}

// The transfer functions at s = sigma + j*omega with squared-magnitude denominators guarded; pole is
// set when one of them lies below the floor (the point is on the block's own pole).
inline ComplexValue PreparedPlaneTransfer(const PreparedBlock& b, long double sigma, long double w, bool& pole) {
  const long double c1 = b.c1, c2 = b.c2, c3 = b.c3;
  long double re = 0, im = 0;  // one return, as in PreparedAxisTransfer
  switch (b.Code) {
    case CodePT1: {
      const long double a = 1.0L + sigma * c2, bb = w * c2;
      const long double q = a * a + bb * bb;
      pole |= q < kDenominatorFloor;
      const long double d = Guard(q);
      re = c1 * a / d;
      im = b.k2 * bb / d;
      break;
    }
    case CodeP: re = c1; break;
    case CodeI: {
      const ComplexValue inv = PreparedInverse(c1, sigma, w, pole);
      re = inv.re;
      im = inv.im;
      break;
    }
    case CodeD:
      re = c1 * sigma;
      im = c1 * w;
      break;
    case CodeDeadTime: {
      const long double e = c1 * std::exp(-sigma * c2);
      re = e * std::cos(w * c2);
      im = -e * std::sin(w * c2);
      break;
    }
    case CodePID: {
      const ComplexValue inv = PreparedInverse(c2, sigma, w, pole);
      re = c1 * (1.0L + inv.re + c3 * sigma);
      im = c1 * (inv.im + c3 * w);
      break;
    }
    case CodePI: {
      const ComplexValue inv = PreparedInverse(c2, sigma, w, pole);
      re = c1 * (1.0L + inv.re);
      im = c1 * inv.im;
      break;
    }
    case CodePD:
      re = c1 * (1.0L + c2 * sigma);
      im = b.k1 * w;
      break;
    case CodeSampleHold: {
      const long double h = sigma * c1, m = w * c1;
      const long double q = h * h + m * m;
      // At s = 0 numerator and denominator vanish together; the hold passes DC unchanged.
      if (q < kDenominatorFloor) {
        re = 1;
        break;
      }
      const long double e0 = std::exp(-h);
      const long double t = 1.0L - e0 * std::cos(m), e = e0 * std::sin(m);
      const long double d = Guard(q);
      re = (h * t + m * e) / d;
      im = (h * e - m * t) / d;
      break;
    }
    case CodeBandPass:
    case CodeBandStop: {
      const long double dw = b.k2;
      const long double g = sigma * sigma - w * w + dw * sigma + b.k1;
      const long double m = 2.0L * sigma + dw;
      const long double q = g * g + w * w * m * m;
      pole |= q < kDenominatorFloor;
      const long double o = Guard(q);
      const long double h = b.k3 / o;
      re = h * (sigma * g + w * w * m);
      im = h * w * (g - sigma * m);
      if (b.Code == CodeBandStop) {
        re = 1.0L - re;
        im = -im;
      }
      break;
    }
    default: break;
  }
  return {re, im};
}

// A block at its own pole as the fraction N / D of two polynomials in s = sigma + j*omega, so that
// its row can be multiplied through by D: D * x_i = N * (sum of its sources). Only the blocks whose
// squared-magnitude denominator can vanish have one.
struct BlockFraction {
  ComplexValue numerator, denominator;
};

inline BlockFraction PreparedFraction(const PreparedBlock& b, long double sigma, long double w) {
  const long double c1 = b.c1, c2 = b.c2, c3 = b.c3;
  switch (b.Code) {
    case CodePT1: return {{c1, 0}, {1.0L + sigma * c2, w * c2}};
    case CodeI: return {{1, 0}, {sigma * c1, w * c1}};
    case CodePI: {
      // C1 (1 + C2 s) / (C2 s)
      const long double h = sigma * c2, l = w * c2;
      return {{c1 * (1.0L + h), c1 * l}, {h, l}};
    }
    case CodePID: {
      // C1 (1 + C2 s + C3 s C2 s) / (C2 s)
      const long double h = sigma * c2, l = w * c2;
      const long double sdRe = sigma * h - w * l, sdIm = sigma * l + w * h;
      return {{c1 * (1.0L + h + c3 * sdRe), c1 * (l + c3 * sdIm)}, {h, l}};
    }
    case CodeBandPass:
    case CodeBandStop: {
      // s^2 + dw s + w0^2 = g + j w m; the band-pass has C1 dw s over it, the band-stop the rest.
      const long double dw = b.k2;
      const long double g = sigma * sigma - w * w + dw * sigma + b.k1;
      const long double m = 2.0L * sigma + dw;
      const ComplexValue d{g, w * m};
      const ComplexValue pass{b.k3 * sigma, b.k3 * w};
      if (b.Code == CodeBandPass) return {pass, d};
      return {d - pass, d};
    }
    default: return {{0, 0}, {1, 0}};
  }
}

// The value of block b in its row at s = sigma + j*omega: g with a diagonal of 1, or, at the block's
// own pole, N with the diagonal D. A diagonal is never -0, as the sparse elimination assumes.
inline ComplexValue PreparedRowValue(const PreparedBlock& b, long double sigma, long double w, ComplexValue& diagonal) {
  bool pole = false;
  const ComplexValue g = PreparedPlaneTransfer(b, sigma, w, pole);
  long double re = g.re, im = g.im;  // one return, as in PreparedAxisTransfer
  if (pole) {
    const BlockFraction f = PreparedFraction(b, sigma, w);
    diagonal = {0.0L + f.denominator.re, 0.0L + f.denominator.im};
    re = f.numerator.re;
    im = f.numerator.im;
  }
  return {re, im};
}

// On the imaginary axis: a block whose unguarded denominator is exactly zero at omega, where its
// formula has no value.
inline bool PreparedAxisPole(const PreparedBlock& b, long double w) {
  switch (b.Code) {
    case CodeI: return b.c1 * w == 0;
    case CodePI:
    case CodePID: return b.c2 * w == 0;
    case CodeBandPass:
    case CodeBandStop: {
      const long double n = b.k1 - w * w;
      return n * n + (b.k2 * w) * (b.k2 * w) == 0;
    }
    default: return false;
  }
}

// Row i of the equations: diagonal * e_i - sum c * G_i(s) at the source columns, r_i = 1 for the input
// block. Source numbers outside 1..n name no unknown and were left out in the preparation. Only
// the written entries are stored; every other entry is +0.
template <typename Row>
inline void BuildPreparedRow(const PreparedBlock& b, int32_t i, const ComplexValue& diagonal, const ComplexValue& g,
                             Row& row, uint64_t& written, ComplexValue& r) {
  row[static_cast<size_t>(i)] = diagonal;
  written = uint64_t{1} << i;
  if (b.Code == CodeInput) {
    r = {1, 0};
    return;
  }
  r = ComplexValue{};
  for (int32_t k = 0; k < b.TermCount; ++k) {
    const int32_t c = b.Column[static_cast<size_t>(k)];
    ComplexValue& e = row[static_cast<size_t>(c)];
    // A fresh entry starts from a zero in registers: an 80-bit real stored and at once loaded
    // again waits for the store.
    const ComplexValue before = written >> c & 1 ? e : ComplexValue{};
    written |= uint64_t{1} << c;
    e = b.Subtracted[static_cast<size_t>(k)] ? before - g : before + g;
  }
}

inline bool IsZero(const ComplexValue& a) { return a.re == 0 && a.im == 0; }

// a / b as operator/ computes it; a divisor of exactly 1 (a pivot of +-1, as rows start with)
// returns every numerator unchanged, so those two divisions are left out.
inline ComplexValue Quotient(const ComplexValue& a, const ComplexValue& b) {
  const long double d = b.re * b.re + b.im * b.im;
  const long double re = a.re * b.re + a.im * b.im, im = a.im * b.re - a.re * b.im;
  if (d == 1) return {re, im};
  return {re / d, im / d};
}

// Entries of the equations are never -0: a sum is -0 only when both terms are, and the rows start
// from +0 and 1. So with a finite factor f the update t + f * 0 gives back t's bits, and a row
// takes part only through its written entries. A factor that is not finite turns zeros into NaN:
// then the whole rest of both rows is written out and updated.
template <typename Row>
inline void WriteOutRest(Row& row, uint64_t& written, int32_t after, int32_t n) {
  for (int32_t c = after + 1; c < n; ++c)
    if (!(written >> c & 1)) row[static_cast<size_t>(c)] = ComplexValue{};
  written |= ~uint64_t{0} << (after + 1) & (n == 64 ? ~uint64_t{0} : (uint64_t{1} << n) - 1);
}

// target := target + f * pivotRow (sweepOrder: f * pivotRow + target) over the columns after col;
// columns up to col are not read again.
template <bool sweepOrder, typename Row>
inline void EliminateRow(const ComplexValue& f, Row& pr, uint64_t& prWritten, Row& target, uint64_t& targetWritten,
                         int32_t col, int32_t n) {
  if (!IsDefined(f)) {
    WriteOutRest(pr, prWritten, col, n);
    WriteOutRest(target, targetWritten, col, n);
  }
  for (uint64_t bits = prWritten & (~uint64_t{0} << col << 1); bits != 0; bits &= bits - 1) {
    const int32_t c = __builtin_ctzll(bits);
    ComplexValue& t = target[static_cast<size_t>(c)];
    const ComplexValue before = targetWritten >> c & 1 ? t : ComplexValue{};
    targetWritten |= uint64_t{1} << c;
    if constexpr (sweepOrder)
      t = f * pr[static_cast<size_t>(c)] + before;
    else
      t = before + f * pr[static_cast<size_t>(c)];
  }
}

std::string Fixed62(long double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%6.2Lf", v);
  return buf;
}

}  // namespace

void PrepareModel(const FrequencyModel& model, PreparedModel& p) {
  const int32_t n = std::clamp(model.BlockCount, 0, kMaxModelBlocks);
  const size_t bytes = sizeof(ModelBlock) * static_cast<size_t>(n);
  if (p.Valid && p.BlockCount == n && std::memcmp(p.Source.data(), &model.Blocks[1], bytes) == 0) return;
  p.BlockCount = n;
  std::memcpy(static_cast<void*>(p.Source.data()), &model.Blocks[1], bytes);
  for (int32_t i = 0; i < n; ++i) PrepareBlock(model.Blocks[static_cast<size_t>(i + 1)], n, p.Blocks[static_cast<size_t>(i)]);
  p.Valid = true;
  ++p.Generation;
}

namespace {

// G(j*omega) through the point solver, which builds the limit rows and exchanges rows; no value
// when that system is singular.
ComplexValue AxisLimitValue(const FrequencyModel& model, SweepStorage& s, long double omega) {
  if (!s.limit) s.limit = std::make_unique<PointSolverStorage>();
  if (SolvePoint(model, *s.limit, 0, omega) != SolveStatus::Solved) {
    const long double nan = std::numeric_limits<long double>::quiet_NaN();
    return {nan, nan};
  }
  return s.limit->solution[static_cast<size_t>(model.BlockCount - 1)];
}

}  // namespace

namespace {

// Points on a block's own pole go to the point solver; n is within 1..60.
bool AnyAxisPole(const PreparedModel& prepared, int32_t n, long double omega) {
  for (int32_t i = 0; i < n; ++i) {
    const PreparedBlock& b = prepared.Blocks[static_cast<size_t>(i)];
    // A row without sources does not use its block's value.
    if (b.Code == CodeInput || b.TermCount == 0) continue;
    if (PreparedAxisPole(b, omega)) return true;
  }
  return false;
}

// The registers of a written-out program by entry (-1: none yet), the right sides' registers, the
// entries each row may write and what each register holds while the program is built: whether an
// earlier step may have written it, or else its starting constant.
struct ProgramEntries {
  ProgramEntries(int32_t n, int32_t& registers)
      : reg(static_cast<size_t>(n), std::vector<int32_t>(static_cast<size_t>(n), -1)),
        rhs(static_cast<size_t>(n)),
        written(static_cast<size_t>(n)),
        registers(registers) {}
  std::vector<std::vector<int32_t>> reg;
  std::vector<int32_t> rhs;
  std::vector<uint64_t> written;
  std::vector<int32_t> held;  // by register: kOperandZero, kOperandOne or the register itself
  int32_t& registers;
  int32_t NewRegister(int32_t start) {
    held.push_back(start == kOperandZero ? kOperandZero : kOperandOne);
    return registers++;
  }
  // The entry's register, given one on its first use.
  int32_t Entry(int32_t row, int32_t col) {
    int32_t& r = reg[static_cast<size_t>(row)][static_cast<size_t>(col)];
    if (r < 0) r = NewRegister(kOperandZero);
    written[static_cast<size_t>(row)] |= uint64_t{1} << col;
    return r;
  }
  // How a step reads register r: its constant while no step before may have written it.
  int32_t Operand(int32_t r) const { return held[static_cast<size_t>(r)]; }
  void Writes(int32_t r) { held[static_cast<size_t>(r)] = r; }
};

// The rows as BuildPreparedRow writes them: the registers set to 1 and, for each row with sources,
// its block and its terms in order.
void BuildProgramRows(const PreparedModel& prepared, int32_t n, ProgramEntries& e, ProgramRegisters& p,
                      bool polesRewrite) {
  for (int32_t i = 0; i < n; ++i) {
    const PreparedBlock& b = prepared.Blocks[static_cast<size_t>(i)];
    const int32_t diagonal = e.Entry(i, i);
    e.held[static_cast<size_t>(diagonal)] = kOperandOne;
    p.ones.push_back(diagonal);
    const bool input = b.Code == CodeInput;
    const int32_t rhs = e.rhs[static_cast<size_t>(i)] = e.NewRegister(input ? kOperandOne : kOperandZero);
    if (input) {
      p.ones.push_back(rhs);
      continue;
    }
    if (b.TermCount == 0) continue;
    if (polesRewrite) e.Writes(diagonal);
    ProgramRow row{i, diagonal, static_cast<int32_t>(p.terms.size()), 0};
    for (int32_t k = 0; k < b.TermCount; ++k) {
      const int32_t r = e.Entry(i, b.Column[static_cast<size_t>(k)]);
      p.terms.push_back({r, e.Operand(r), b.Subtracted[static_cast<size_t>(k)]});
      e.Writes(r);
    }
    row.termsEnd = static_cast<int32_t>(p.terms.size());
    p.rows.push_back(row);
  }
}

// The registers before a point for the given lanes: +0, and 1 in the ones.
std::vector<ComplexValue> StartImage(int32_t registers, const std::vector<int32_t>& ones, int32_t lanes) {
  std::vector<ComplexValue> image(static_cast<size_t>(registers) * static_cast<size_t>(lanes), ComplexValue{});
  for (int32_t r : ones)
    for (int32_t l = 0; l < lanes; ++l) image[static_cast<size_t>(r * lanes + l)] = ComplexValue{1, 0};
  return image;
}

// The structure of the stepwise elimination when no entry turns out to be zero: a superset of what
// any point writes. Where a point has a zero the stepwise path writes less, but its register holds
// +0 and every update with it gives back the other term's bits (see EliminateRow), so the results
// are the same.
void BuildSweepProgram(const PreparedModel& prepared, int32_t n, SweepProgram& p) {
  p = SweepProgram{};
  ProgramEntries e(n, p.registers);
  BuildProgramRows(prepared, n, e, p, false);
  const auto& reg = e.reg;
  const auto& rhs = e.rhs;
  const auto& written = e.written;
  for (int32_t v = 0; v + 1 < n; ++v) {
    for (int32_t w = v + 1; w < n; ++w) {
      if (!(written[static_cast<size_t>(w)] >> v & 1)) continue;
      const int32_t target = rhs[static_cast<size_t>(w)];
      SweepProgram::Pair pair{e.Operand(reg[static_cast<size_t>(w)][static_cast<size_t>(v)]),
                              e.Operand(reg[static_cast<size_t>(v)][static_cast<size_t>(v)]),
                              target,
                              e.Operand(target),
                              e.Operand(rhs[static_cast<size_t>(v)]),
                              static_cast<int32_t>(p.columns.size()),
                              0};
      for (uint64_t bits = written[static_cast<size_t>(v)] & (~uint64_t{0} << v << 1); bits != 0; bits &= bits - 1) {
        const int32_t c = __builtin_ctzll(bits);
        const int32_t t = e.Entry(w, c);
        p.columns.push_back({t, e.Operand(t), reg[static_cast<size_t>(v)][static_cast<size_t>(c)]});
      }
      for (size_t k = static_cast<size_t>(pair.columnsBegin); k < p.columns.size(); ++k) e.Writes(p.columns[k].reg);
      e.Writes(target);
      pair.columnsEnd = static_cast<int32_t>(p.columns.size());
      p.pairs.push_back(pair);
    }
  }
  p.last = e.Operand(reg[static_cast<size_t>(n - 1)][static_cast<size_t>(n - 1)]);
  p.lastRhs = e.Operand(rhs[static_cast<size_t>(n - 1)]);
  p.start = StartImage(p.registers, p.ones, 1);
  p.startLanes = StartImage(p.registers, p.ones, kSweepLanes);
  p.generation = prepared.Generation;
}

}  // namespace

ComplexValue SweepValueStepwise(const FrequencyModel& model, SweepStorage& s, long double omega) {
  const int32_t n = model.BlockCount;
  if (n < 1 || n > kMaxModelBlocks) {
    const long double nan = std::numeric_limits<long double>::quiet_NaN();
    return {nan, nan};
  }
  PrepareModel(model, s.prepared);
  // At a block's own pole the row is multiplied through by its denominator, which leaves a zero
  // on the diagonal: that needs the elimination with row exchanges.
  if (AnyAxisPole(s.prepared, n, omega)) return AxisLimitValue(model, s, omega);
  for (int32_t i = 0; i < n; ++i) {
    const PreparedBlock& b = s.prepared.Blocks[static_cast<size_t>(i)];
    const ComplexValue g =
        b.Code == CodeInput || b.TermCount == 0 ? ComplexValue{} : PreparedAxisTransfer(b, omega);
    BuildPreparedRow(b, i, ComplexValue{1, 0}, g, s.m[static_cast<size_t>(i)], s.written[static_cast<size_t>(i)],
                     s.r[static_cast<size_t>(i)]);
  }
  for (int32_t v = 0; v + 1 < n; ++v) {
    auto& pr = s.m[static_cast<size_t>(v)];
    const ComplexValue pivot{-pr[static_cast<size_t>(v)].re, -pr[static_cast<size_t>(v)].im};
    for (int32_t w = v + 1; w < n; ++w) {
      auto& row = s.m[static_cast<size_t>(w)];
      // A row whose entry is exactly 0 would only gain zeros; passing it over keeps a zero pivot
      // from spoiling rows it has nothing to do with.
      if (!(s.written[static_cast<size_t>(w)] >> v & 1) || IsZero(row[static_cast<size_t>(v)])) continue;
      const ComplexValue f = Quotient(row[static_cast<size_t>(v)], pivot);
      EliminateRow<true>(f, pr, s.written[static_cast<size_t>(v)], row, s.written[static_cast<size_t>(w)], v, n);
      s.r[static_cast<size_t>(w)] = f * s.r[static_cast<size_t>(v)] + s.r[static_cast<size_t>(w)];
    }
  }
  // The diagonal entry is written when the row is built.
  return (ComplexValue{1, 0} / s.m[static_cast<size_t>(n - 1)][static_cast<size_t>(n - 1)]) *
         s.r[static_cast<size_t>(n - 1)];
}

namespace {

// The value of an operand in lane l: a register, or the constant it stands for (fldz and fld1,
// no load).
// Built from two scalar choices: a choice between whole values would be copied through a stack
// slot with 16-byte moves, which cannot forward to the 80-bit loads after them.
inline ComplexValue OperandValue(const ComplexValue* reg, int32_t operand, int32_t lanes, int32_t l) {
  const ComplexValue* v = reg + (operand >= 0 ? operand : 0) * lanes + l;
  const long double re = operand >= 0 ? v->re : operand == kOperandOne ? 1.0L : 0.0L;
  const long double im = operand >= 0 ? v->im : 0.0L;
  return {re, im};
}

// The terms of one row in lane l, g the row's block value: each entry before it plus or minus g.
inline void AddRowTerms(ComplexValue* reg, const ProgramTerm* terms, const ProgramRow& row, const ComplexValue& g,
                        int32_t lanes, int32_t l) {
  for (int32_t k = row.termsBegin; k < row.termsEnd; ++k) {
    const ProgramTerm& t = terms[k];
    const ComplexValue e = OperandValue(reg, t.before, lanes, l);
    reg[t.reg * lanes + l] = t.subtract ? e - g : e + g;
  }
}

// IsDefined(f) without its two 80-bit constant loads: x - x is 0 for a finite x and NaN for an
// infinity or a NaN.
inline bool FiniteFactor(const ComplexValue& f) { return (f.re - f.re) + (f.im - f.im) == 0; }

// The program for the prepared model, rebuilt when the preparation changed; its registers hold
// kSweepLanes values each, so that one point and a batch share them.
void SyncSweepProgram(SweepStorage& s, int32_t n) {
  SweepProgram& p = s.program;
  if (p.generation == s.prepared.Generation) return;
  BuildSweepProgram(s.prepared, n, p);
  s.registers.assign(static_cast<size_t>(p.registers) * kSweepLanes, ComplexValue{});
}

// Replays p for lanes omegas at once, registers laid out [register][lane]. Each lane does exactly
// the operations of a single point in their order, so the lanes' chains overlap in the core while
// the bits stay those of one point. Returns the lanes whose factor was not finite: their values are
// left to the stepwise path. Flattened so that the formulas need no call with 80-bit arguments.
template <int32_t lanes>
[[gnu::flatten]] uint32_t RunSweepProgram(const SweepProgram& p, const PreparedModel& prepared, ComplexValue* reg,
                                          const long double* omegas, ComplexValue* out) {
  // A byte copy: integer stores are much cheaper than x87 ones.
  std::memcpy(static_cast<void*>(reg), (lanes == 1 ? p.start : p.startLanes).data(),
              sizeof(ComplexValue) * static_cast<size_t>(p.registers) * lanes);
  const ProgramTerm* terms = p.terms.data();
  for (const ProgramRow& row : p.rows) {
    const PreparedBlock& b = prepared.Blocks[static_cast<size_t>(row.block)];
    for (int32_t l = 0; l < lanes; ++l) AddRowTerms(reg, terms, row, PreparedAxisTransfer(b, omegas[l]), lanes, l);
  }
  const ProgramUpdate* columns = p.columns.data();
  uint32_t failed = 0;
  for (const SweepProgram::Pair& pair : p.pairs) {
    for (int32_t l = 0; l < lanes; ++l) {
      if (failed >> l & 1) continue;
      const ComplexValue e = OperandValue(reg, pair.entry, lanes, l);
      if (IsZero(e)) continue;
      const ComplexValue pivotEntry = OperandValue(reg, pair.pivot, lanes, l);
      const ComplexValue f = Quotient(e, ComplexValue{-pivotEntry.re, -pivotEntry.im});
      // A factor that is not finite writes out whole rows: the stepwise path does that.
      if (!FiniteFactor(f)) {
        failed |= 1u << l;
        continue;
      }
      for (int32_t c = pair.columnsBegin; c < pair.columnsEnd; ++c) {
        const ProgramUpdate& u = columns[c];
        reg[u.reg * lanes + l] = f * reg[u.source * lanes + l] + OperandValue(reg, u.before, lanes, l);
      }
      reg[pair.rhs * lanes + l] =
          f * OperandValue(reg, pair.rhsPivot, lanes, l) + OperandValue(reg, pair.rhsBefore, lanes, l);
    }
  }
  for (int32_t l = 0; l < lanes; ++l)
    if (!(failed >> l & 1))
      out[l] = (ComplexValue{1, 0} / OperandValue(reg, p.last, lanes, l)) * OperandValue(reg, p.lastRhs, lanes, l);
  return failed;
}

}  // namespace

ComplexValue SweepValue(const FrequencyModel& model, SweepStorage& s, long double omega) {
  const int32_t n = model.BlockCount;
  if (n < 1 || n > kMaxModelBlocks) return SweepValueStepwise(model, s, omega);
  PrepareModel(model, s.prepared);
  if (AnyAxisPole(s.prepared, n, omega)) return AxisLimitValue(model, s, omega);
  SyncSweepProgram(s, n);
  ComplexValue g;
  if (RunSweepProgram<1>(s.program, s.prepared, s.registers.data(), &omega, &g) != 0)
    return SweepValueStepwise(model, s, omega);
  return g;
}

void SweepValues(const FrequencyModel& model, SweepStorage& s, const long double* omegas, ComplexValue* out,
                 int32_t count) {
  const int32_t n = model.BlockCount;
  int32_t k = 0;
  if (n >= 1 && n <= kMaxModelBlocks) {
    PrepareModel(model, s.prepared);
    SyncSweepProgram(s, n);
    for (; k + kSweepLanes <= count; k += kSweepLanes) {
      bool pole = false;
      for (int32_t l = 0; l < kSweepLanes; ++l) pole |= AnyAxisPole(s.prepared, n, omegas[k + l]);
      // Poles are rare: their batch goes point by point.
      if (pole) {
        for (int32_t l = 0; l < kSweepLanes; ++l) out[k + l] = SweepValue(model, s, omegas[k + l]);
        continue;
      }
      const uint32_t failed = RunSweepProgram<kSweepLanes>(s.program, s.prepared, s.registers.data(), omegas + k,
                                                            out + k);
      for (uint32_t bits = failed; bits != 0; bits &= bits - 1) {
        const int32_t l = __builtin_ctz(bits);
        out[k + l] = SweepValueStepwise(model, s, omegas[k + l]);
      }
    }
  }
  for (; k < count; ++k) out[k] = SweepValue(model, s, omegas[k]);
}

SolveStatus SolvePointStepwise(const FrequencyModel& model, PointSolverStorage& s, long double sigma,
                               long double omega) {
  const int32_t n = std::min(model.BlockCount, kMaxModelBlocks);
  if (n < 1) return s.status = SolveStatus::NoUnknowns;
  PrepareModel(model, s.prepared);
  for (int32_t i = 0; i < n; ++i) {
    const PreparedBlock& b = s.prepared.Blocks[static_cast<size_t>(i)];
    ComplexValue g{}, diagonal{1, 0};
    // A row without sources says x_i = 0 whatever its block's value.
    if (b.Code != CodeInput && b.TermCount > 0) g = PreparedRowValue(b, sigma, omega, diagonal);
    BuildPreparedRow(b, i, diagonal, g, s.m[static_cast<size_t>(i)], s.written[static_cast<size_t>(i)],
                     s.r[static_cast<size_t>(i)]);
    s.rowOf[static_cast<size_t>(i)] = i;
  }
  auto physical = [&](int32_t logical) { return static_cast<size_t>(s.rowOf[static_cast<size_t>(logical)]); };
  // |entry|^2, +0 for an entry never written, as SquaredMagnitude gives for +0.
  auto squaredAt = [&](size_t p, int32_t c) -> long double {
    return s.written[p] >> c & 1 ? SquaredMagnitude(s.m[p][static_cast<size_t>(c)]) : 0.0L;
  };

  if (n == 1) {
    if (SquaredMagnitude(s.m[0][0]) < kSquaredFloor) return s.status = SolveStatus::Singular;
    s.solution[0] = s.r[0] / s.m[0][0];
    return s.status = SolveStatus::Solved;
  }
  SolveStatus status = SolveStatus::Solved;
  std::array<long double, kMaxModelBlocks> squared;  // |row(w)[col]|^2 by logical row
  for (int32_t col = 0; col + 1 < n && status == SolveStatus::Solved; ++col) {
    const size_t c = static_cast<size_t>(col);
    int32_t best = col;
    long double bestSquared = squared[c] = squaredAt(physical(col), col);
    for (int32_t w = col + 1; w < n; ++w) {
      const long double q = squared[static_cast<size_t>(w)] = squaredAt(physical(w), col);
      if (q > bestSquared) {
        best = w;
        bestSquared = q;
      }
    }
    s.pivotRows[c] = best;
    if (best == col) {
      if (std::sqrt(bestSquared) < kPivotFloor) {
        status = SolveStatus::Singular;
        break;
      }
    } else {
      std::swap(s.rowOf[c], s.rowOf[static_cast<size_t>(best)]);
      squared[static_cast<size_t>(best)] = squared[c];
    }
    // The pivot is written: its square is positive (or NaN) here.
    const size_t pp = physical(col);
    auto& pr = s.m[pp];
    const ComplexValue pivot = pr[c];
    for (int32_t w = col + 1; w < n; ++w) {
      if (!(squared[static_cast<size_t>(w)] > kSquaredFloor)) continue;
      const size_t tp = physical(w);
      auto& target = s.m[tp];
      const ComplexValue q = Quotient(target[c], pivot);
      const ComplexValue f{-q.re, -q.im};
      EliminateRow<false>(f, pr, s.written[pp], target, s.written[tp], col, n);
      s.r[tp] = s.r[tp] + f * s.r[pp];
    }
  }
  const size_t last = physical(n - 1);
  const size_t lc = static_cast<size_t>(n - 1);
  if (!(s.written[last] >> lc & 1)) {
    s.m[last][lc] = ComplexValue{};
    s.written[last] |= uint64_t{1} << lc;
  }
  if (SquaredMagnitude(s.m[last][lc]) < kSquaredFloor) status = SolveStatus::Singular;
  if (status == SolveStatus::Solved) s.solution[lc] = s.r[last] / s.m[last][lc];
  return s.status = status;
}

namespace {

// The structure of the stepwise elimination for points that exchange rows as choices says (the
// logical row taken as pivot in each column) and eliminate every entry that may be written: a
// superset of what any such point writes, with +0 in the registers it does not (see
// BuildSweepProgram). Registers belong to physical rows, which an exchange does not move.
void BuildPointProgram(const PreparedModel& prepared, int32_t n, const std::array<int32_t, kMaxModelBlocks>& choices,
                       PointProgram& p) {
  p = PointProgram{};
  p.choices.assign(choices.begin(), choices.begin() + (n - 1));
  ProgramEntries e(n, p.registers);
  BuildProgramRows(prepared, n, e, p, true);
  const auto& reg = e.reg;
  const auto& rhs = e.rhs;
  const auto& written = e.written;
  std::vector<int32_t> rowOf(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) rowOf[static_cast<size_t>(i)] = i;
  for (int32_t v = 0; v + 1 < n; ++v) {
    const int32_t chosen = choices[static_cast<size_t>(v)];
    PointProgram::Column column{0, 0, static_cast<int32_t>(p.candidates.size()), 0};
    // Every logical row from v on, in order, the one at v even where it holds no entry: the
    // stepwise path compares them in this order.
    std::vector<int32_t> physical;
    for (int32_t w = v; w < n; ++w) {
      const int32_t row = rowOf[static_cast<size_t>(w)];
      physical.push_back(row);
      const int32_t r = rhs[static_cast<size_t>(row)];
      p.candidates.push_back({e.Operand(e.Entry(row, v)), r, e.Operand(r), 0, 0});
    }
    column.candidatesEnd = static_cast<int32_t>(p.candidates.size());
    std::swap(rowOf[static_cast<size_t>(v)], rowOf[static_cast<size_t>(chosen)]);
    const int32_t pivotRow = rowOf[static_cast<size_t>(v)];
    column.pivot = e.Operand(reg[static_cast<size_t>(pivotRow)][static_cast<size_t>(v)]);
    column.rhs = e.Operand(rhs[static_cast<size_t>(pivotRow)]);
    const uint64_t after = written[static_cast<size_t>(pivotRow)] & (~uint64_t{0} << v << 1);
    for (int32_t o = 0; o < n - v; ++o) {
      PointProgram::Candidate& candidate = p.candidates[static_cast<size_t>(column.candidatesBegin + o)];
      candidate.columnsBegin = candidate.columnsEnd = static_cast<int32_t>(p.columns.size());
      if (o == chosen - v) continue;  // the pivot row
      for (uint64_t bits = after; bits != 0; bits &= bits - 1) {
        const int32_t c = __builtin_ctzll(bits);
        const int32_t t = e.Entry(physical[static_cast<size_t>(o)], c);
        p.columns.push_back({t, e.Operand(t), reg[static_cast<size_t>(pivotRow)][static_cast<size_t>(c)]});
      }
      candidate.columnsEnd = static_cast<int32_t>(p.columns.size());
    }
    // The steps of one column write other rows than the pivot row they read.
    for (int32_t o = 0; o < n - v; ++o) {
      if (o == chosen - v) continue;
      const PointProgram::Candidate& candidate = p.candidates[static_cast<size_t>(column.candidatesBegin + o)];
      for (int32_t k = candidate.columnsBegin; k < candidate.columnsEnd; ++k) e.Writes(p.columns[static_cast<size_t>(k)].reg);
      e.Writes(candidate.rhs);
    }
    p.pivots.push_back(column);
  }
  const int32_t lastRow = rowOf[static_cast<size_t>(n - 1)];
  p.last = e.Operand(e.Entry(lastRow, n - 1));
  p.lastRhs = e.Operand(rhs[static_cast<size_t>(lastRow)]);
  p.start = StartImage(p.registers, p.ones, 1);
}

// Replays program p for one point. Returns true where the point leaves p's choices, is singular
// before the last column or meets a factor that is not finite: the stepwise path solves it. Else
// status is set and, where Solved, value.
// Flattened so that the block formulas need no call with their 80-bit arguments on the stack.
[[gnu::flatten]] bool RunPointProgram(const PointProgram& p, PointSolverStorage& s, const long double& sigma,
                                      const long double& omega, SolveStatus& status, ComplexValue& value) {
  ComplexValue* reg = s.registers.data();
  // A byte copy: integer stores are much cheaper than x87 ones.
  std::memcpy(static_cast<void*>(reg), p.start.data(), sizeof(ComplexValue) * static_cast<size_t>(p.registers));
  const ProgramTerm* terms = p.terms.data();
  for (const ProgramRow& row : p.rows) {
    const PreparedBlock& b = s.prepared.Blocks[static_cast<size_t>(row.block)];
    AddRowTerms(reg, terms, row, PreparedRowValue(b, sigma, omega, reg[row.diagonal]), 1, 0);
  }
  const PointProgram::Candidate* candidates = p.candidates.data();
  const ProgramUpdate* columns = p.columns.data();
  bool left = false;
  for (size_t v = 0; v < p.pivots.size() && !left; ++v) {
    const PointProgram::Column& column = p.pivots[v];
    const int32_t count = column.candidatesEnd - column.candidatesBegin;
    const PointProgram::Candidate* rows = candidates + column.candidatesBegin;
    const int32_t chosen = p.choices[v] - static_cast<int32_t>(v);
    // Bit o: the row's |M_wv|^2 is above the floor, so it is eliminated; kept as bits, as a
    // stored 80-bit square would cost a store and a load per row.
    int32_t best = 0;
    long double bestSquared = SquaredMagnitude(OperandValue(reg, rows[0].entry, 1, 0));
    uint64_t eliminated = bestSquared > kSquaredFloor ? 1 : 0;
    for (int32_t o = 1; o < count; ++o) {
      // An entry nothing can have written is +0: it neither wins (0 > x is false, also for a
      // NaN) nor lies above the floor.
      if (rows[o].entry == kOperandZero) continue;
      const long double q = SquaredMagnitude(OperandValue(reg, rows[o].entry, 1, 0));
      if (q > kSquaredFloor) eliminated |= uint64_t{1} << o;
      if (q > bestSquared) {
        best = o;
        bestSquared = q;
      }
    }
    if (best != chosen || (best == 0 && std::sqrt(bestSquared) < kPivotFloor)) {
      left = true;
      break;
    }
    const ComplexValue pivot = OperandValue(reg, column.pivot, 1, 0);
    for (uint64_t bits = eliminated & ~(uint64_t{1} << best); bits != 0; bits &= bits - 1) {
      const PointProgram::Candidate& w = rows[__builtin_ctzll(bits)];
      const ComplexValue q = Quotient(OperandValue(reg, w.entry, 1, 0), pivot);
      const ComplexValue f{-q.re, -q.im};
      if (!IsDefined(f)) {
        left = true;
        break;
      }
      for (int32_t c = w.columnsBegin; c < w.columnsEnd; ++c) {
        const ProgramUpdate& u = columns[c];
        reg[u.reg] = OperandValue(reg, u.before, 1, 0) + f * reg[u.source];
      }
      reg[w.rhs] = OperandValue(reg, w.rhsBefore, 1, 0) + f * OperandValue(reg, column.rhs, 1, 0);
    }
  }
  if (left) return true;
  const ComplexValue lastEntry = OperandValue(reg, p.last, 1, 0);
  if (SquaredMagnitude(lastEntry) < kSquaredFloor) {
    status = SolveStatus::Singular;
    return false;
  }
  value = OperandValue(reg, p.lastRhs, 1, 0) / lastEntry;
  status = SolveStatus::Solved;
  return false;
}

constexpr size_t kMaxPointPrograms = 16;

// Drops the programs of an older preparation.
void SyncPointPrograms(PointSolverStorage& s) {
  if (s.programsGeneration == s.prepared.Generation) return;
  s.programs.clear();
  s.current = -1;
  s.programsGeneration = s.prepared.Generation;
}

// The point step by step, then the program of its pivots made current (built if new): neighbouring
// points mostly exchange the same rows, so it serves the next ones.
SolveStatus SolvePointAndChooseProgram(const FrequencyModel& model, PointSolverStorage& s, int32_t n,
                                       long double sigma, long double omega) {
  const SolveStatus status = SolvePointStepwise(model, s, sigma, omega);
  if (status != SolveStatus::Solved) return status;
  const auto same = [&](const PointProgram& p) {
    return std::equal(p.choices.begin(), p.choices.end(), s.pivotRows.begin());
  };
  const auto found = std::find_if(s.programs.begin(), s.programs.end(), same);
  if (found != s.programs.end()) {
    s.current = static_cast<int32_t>(found - s.programs.begin());
  } else if (s.programs.size() < kMaxPointPrograms) {
    s.programs.emplace_back();
    BuildPointProgram(s.prepared, n, s.pivotRows, s.programs.back());
    const size_t registers = static_cast<size_t>(s.programs.back().registers);
    if (s.registers.size() < registers) s.registers.resize(registers);
    s.current = static_cast<int32_t>(s.programs.size() - 1);
  }
  return status;
}

constexpr int32_t kMachineRunsWindow = 4096;
// Making the code costs about as much as fifty (the largest model) to two hundred (a small loop)
// points through the steps: a program that serves fewer points is not worth it.
constexpr int32_t kRunsBeforeMachineCode = 64;

// The point through p's machine code; false where there is none, it is not in use or it left the
// point to the steps. value is written where the point is Solved.
bool RunPointMachineCode(PointProgram& p, PointSolverStorage& s, const long double& sigma, const long double& omega,
                         SolveStatus& status, ComplexValue& value) {
  if (!s.useMachineCode) return false;
  if (!p.machineCodeMade) {
    if (++p.machineRuns < kRunsBeforeMachineCode) return false;
    p.machineCodeMade = true;
    p.machineRuns = 0;
    p.machineCode = CompilePointProgram(p, s.prepared);
    if (p.machineCode && s.machineScratch.size() < static_cast<size_t>(p.machineCode->ScratchSlots()))
      s.machineScratch.resize(static_cast<size_t>(p.machineCode->ScratchSlots()));
  }
  if (!p.machineCode) return false;
  // Most recent points count most; after many misses the code is tried once in a while only.
  if (p.machineMisses > 64 && p.machineMisses * 2 > p.machineRuns && (++p.machineRuns & 63) != 0) return false;
  if (p.machineRuns >= kMachineRunsWindow) {
    p.machineRuns /= 2;
    p.machineMisses /= 2;
  }
  ++p.machineRuns;
  switch (p.machineCode->Run(sigma, omega, s.machineScratch.data(), value)) {
    case MachineRun::Solved: status = SolveStatus::Solved; return true;
    case MachineRun::Singular: status = SolveStatus::Singular; return true;
    default: ++p.machineMisses; return false;
  }
}

// SolvePoint once the model is prepared and the programs are in step with it; n >= 2.
SolveStatus SolvePreparedPoint(const FrequencyModel& model, PointSolverStorage& s, int32_t n, const long double& sigma,
                               const long double& omega) {
  if (s.current >= 0) {
    PointProgram& p = s.programs[static_cast<size_t>(s.current)];
    SolveStatus status = SolveStatus::Solved;
    if (RunPointMachineCode(p, s, sigma, omega, status, s.solution[static_cast<size_t>(n - 1)]))
      return s.status = status;
    if (!RunPointProgram(p, s, sigma, omega, status, s.solution[static_cast<size_t>(n - 1)]))
      return s.status = status;
  }
  return SolvePointAndChooseProgram(model, s, n, sigma, omega);
}

}  // namespace

SolveStatus SolvePoint(const FrequencyModel& model, PointSolverStorage& s, long double sigma, long double omega) {
  const int32_t n = std::min(model.BlockCount, kMaxModelBlocks);
  if (n < 2) return SolvePointStepwise(model, s, sigma, omega);
  PrepareModel(model, s.prepared);
  SyncPointPrograms(s);
  return SolvePreparedPoint(model, s, n, sigma, omega);
}

void SolvePoints(const FrequencyModel& model, PointSolverStorage& s, const long double* sigmas,
                 const long double* omegas, SolveStatus* statuses, ComplexValue* values, int32_t count) {
  const int32_t n = std::min(model.BlockCount, kMaxModelBlocks);
  const size_t last = static_cast<size_t>(std::clamp(model.BlockCount, 1, kMaxModelBlocks) - 1);
  if (n < 2) {
    for (int32_t k = 0; k < count; ++k) {
      statuses[k] = SolvePoint(model, s, sigmas[k], omegas[k]);
      values[k] = s.solution[last];
    }
    return;
  }
  PrepareModel(model, s.prepared);
  SyncPointPrograms(s);
  for (int32_t k = 0; k < count; ++k) {
    statuses[k] = SolvePreparedPoint(model, s, n, sigmas[k], omegas[k]);
    values[k] = s.solution[last];
  }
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

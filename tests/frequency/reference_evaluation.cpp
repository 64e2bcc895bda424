// The frequency evaluations in their first, plain form: every transfer function at every point,
// dense elimination over whole rows, the text field by one scaling per real. The faster routines
// must give the same bits.
#include "reference_evaluation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

namespace tavo::reference {

namespace {

constexpr long double kTwoPi = 6.283185307179586477L;
// Floor for squared magnitudes of denominators. Guard clamps to it and PoleFraction compares with
// it, so the clamp and the switch to a fraction row start at the same size.
constexpr long double kDenominatorFloor = 1e-99L;
// Compared with a magnitude, while kSquaredFloor is its square (1e-15 squared is 1e-30) and is
// compared with squared magnitudes. Changing one alone would make the singularity tests disagree.
constexpr long double kPivotFloor = 1e-15L;
constexpr long double kSquaredFloor = 1e-30L;
constexpr long double kPi = 3.141592653589793238462643383279502884L;
constexpr float kQuarterTurn = 0.7853982f;
constexpr long double kMagnitudeFloor = 1e-12L;
const long double kLn10 = std::log(10.0L);

// Must pass before a value is narrowed: converting a finite long double beyond float's range is
// undefined behaviour. NaN and the infinities give false.
bool FitsFloat(long double v) {
  return std::isfinite(v) && std::fabs(v) <= static_cast<long double>(std::numeric_limits<float>::max());
}

// The negated comparison catches NaN together with zero and negative arguments.
long double Log10(long double x) {
  if (!(x > 0)) return std::numeric_limits<long double>::quiet_NaN();
  return std::log(x) / kLn10;
}

// A negative exponent goes through the reciprocal of the positive power. The direct exp(x * kLn10)
// could round differently in the last bits, so the two branches are not interchangeable.
long double Pow10(long double x) {
  if (x >= 0) return std::exp(x * kLn10);
  return 1.0L / std::exp(std::fabs(x) * kLn10);
}

bool SquaredBelowFloor(long double d) { return d < kDenominatorFloor; }

// The transfer functions on the imaginary axis, denominators unguarded.
ComplexValue AxisTransfer(const ModelBlock& b, long double w) {
  const long double c1 = b.Coefficients[1], c2 = b.Coefficients[2], c3 = b.Coefficients[3];
  switch (b.Code) {
    case CodePT1: {
      // With c1 = 2, c2 = 1 and w = 1 the denominator is 2 and the result 1 - j. The denominator
      // is never below 1 for real input, which is why AxisPole has no case for this kind.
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
      // The limit for m towards 0; the formula below would compute 0/0.
      if (m == 0) return {1, 0};
      return {std::sin(m) / m, -(1.0L - std::cos(m)) / m};
    }
    case CodeBandPass:
    case CodeBandStop: {
      const long double w0 = kTwoPi * c2, dw = kTwoPi * c3;
      // At w = w0 the term n is 0: with dw * w nonzero the band-pass gives c1 and the band-stop 0.
      // If dw * w is 0 as well, the denominator vanishes, and AxisPole tests this same expression
      // beforehand.
      const long double n = w0 * w0 - w * w;
      const long double d = n * n + (dw * w) * (dw * w);
      if (b.Code == CodeBandPass) return {c1 * dw * dw * w * w / d, c1 * dw * w * n / d};
      return {n * n / d, -n * dw * w / d};
    }
    default: return {0, 0};
  }
}

// The argument order matters for NaN: std::max returns its first argument when the comparison is
// false, so a NaN denominator stays NaN instead of turning into the floor.
long double Guard(long double d) { return std::max(d, kDenominatorFloor); }

// 1 / (c * s) with h = sigma * c and l = omega * c.
ComplexValue GuardedInverse(long double c, long double sigma, long double omega) {
  // The inverse is the conjugate over the squared magnitude: c = 2 at s = 1 gives h = 2, d = 4 and
  // the value 0.5. At s = 0 the floor makes it 0 divided by 1e-99, a zero and not an infinity.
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
      // The sum is c1 * (1 + 1/(c2 * s) + c3 * s); only the middle term has a denominator, so only
      // it needs the guard.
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
      // Close to s = 0 the quotient (1 - e^(-c1 s)) / (c1 s) tends to 1. Returning the limit
      // avoids dividing a difference of nearly equal numbers by the floor.
      if (SquaredBelowFloor(h * h + m * m)) return {1, 0};
      const long double e0 = std::exp(-h);
      // The numerator 1 - e^(-h - jm) is t + j*e. The return line multiplies it by the conjugate h
      // - j*m of the denominator.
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
      // The band-pass is c1 * dw * s over g + j*w*m. Multiplying s by the conjugate gives the real
      // part sigma*g + w^2*m and the imaginary part w*(g - sigma*m). At sigma = 0 and w = w0, g is
      // 0 and m is dw, which leaves c1.
      const long double h = c1 * dw / o;
      const ComplexValue bp{h * (sigma * g + w * w * m), h * w * (g - sigma * m)};
      if (b.Code == CodeBandPass) return bp;
      return {1.0L - bp.re, -bp.im};
    }
    default: return {0, 0};
  }
}

// At a block's own pole (a squared-magnitude denominator below the floor): G = N / D with both
// polynomials in s, for the row D * x_i = N * sum c * x_u.
bool PoleFraction(const ModelBlock& b, long double sigma, long double w, ComplexValue& num, ComplexValue& den) {
  // True only when the denominator is below the floor. The kinds with a case here fill num and den
  // even when the answer is false, the others leave them untouched, so callers may use them only
  // after true.
  const long double c1 = b.Coefficients[1], c2 = b.Coefficients[2], c3 = b.Coefficients[3];
  const ComplexValue s{sigma, w};
  switch (b.Code) {
    case CodePT1:
      den = {1.0L + sigma * c2, w * c2};
      num = {c1, 0};
      break;
    case CodeI:
      den = {sigma * c1, w * c1};
      num = {1, 0};
      break;
    case CodePI:
      den = {sigma * c2, w * c2};
      // c1 * (1 + 1/D) multiplied through by D is c1 * (D + 1), so den has to be set first.
      num = {c1 * (1.0L + den.re), c1 * den.im};
      break;
    case CodePID: {
      den = {sigma * c2, w * c2};
      // The c3 * s term also gets the factor D when the fraction is cleared, hence the product s *
      // den.
      const ComplexValue sd = s * den;
      num = {c1 * (1.0L + den.re + c3 * sd.re), c1 * (den.im + c3 * sd.im)};
      break;
    }
    case CodeBandPass:
    case CodeBandStop: {
      const long double w0 = kTwoPi * c2, dw = kTwoPi * c3;
      const long double g = sigma * sigma - w * w + dw * sigma + w0 * w0;
      const long double m = 2.0L * sigma + dw;
      den = {g, w * m};
      const ComplexValue pass{c1 * dw * sigma, c1 * dw * w};
      // The band-stop is 1 - pass/D, which over the common denominator is (D - pass)/D.
      num = b.Code == CodeBandPass ? pass : den - pass;
      break;
    }
    default: return false;
  }
  return SquaredBelowFloor(SquaredMagnitude(den));
}

// Source numbers of the block that name an unknown.
int32_t SourcesInRange(const ModelBlock& b, int32_t n) {
  // A block with none of these has a row holding just its diagonal, so its own pole cannot reach
  // the other equations. Both solvers therefore look for poles only when this count is above 0.
  int32_t count = 0;
  for (int32_t k = 1; k <= std::clamp(b.InputCount, 0, kMaxBlockInputs); ++k) {
    const int32_t u = std::abs(b.Sources[k]);
    if (u >= 1 && u <= n) ++count;
  }
  return count;
}

// Row i of the equations: diagonal * e_i - sum c * G_i(s) at the source columns, r_i = 1 for the
// input block. Source numbers outside 1..n name no unknown and are passed over.
template <typename Row>
void BuildRow(const ModelBlock& b, int32_t i, int32_t n, const ComplexValue& diagonal, const ComplexValue& g, Row& row,
              ComplexValue& r) {
  // All-zero bytes are +0.0 in the 80-bit format.
  std::memset(static_cast<void*>(row.data()), 0, sizeof(ComplexValue) * static_cast<size_t>(n));
  // Set before the sources are added, because a block that names itself changes this entry: a
  // positive own source with diagonal 1 leaves 1 - g.
  row[i] = diagonal;
  r = ComplexValue{};
  // The input block's equation is x = 1; returning here means that any sources it lists are
  // ignored.
  if (b.Code == CodeInput) {
    r = {1, 0};
    return;
  }
  const int32_t count = std::clamp(b.InputCount, 0, kMaxBlockInputs);
  for (int32_t k = 1; k <= count; ++k) {
    // The sign of the number is the sign of the connection. Entries accumulate, so a source listed
    // twice counts twice, and sources 3 and -3 together cancel to 0.
    const int32_t q = b.Sources[k];
    const int32_t u = std::abs(q);
    if (u < 1 || u > n) continue;
    if (q > 0)
      row[u - 1] = row[u - 1] - g;
    else
      row[u - 1] = row[u - 1] + g;
  }
}

// A block whose unguarded formula on the imaginary axis divides by exactly zero.
bool AxisPole(const ModelBlock& b, long double w) {
  // Tests for exact zero, since AxisTransfer has no floor. A zero coefficient counts too: an
  // integrator with c1 = 0 is at a pole for every finite w.
  const long double c1 = b.Coefficients[1], c2 = b.Coefficients[2], c3 = b.Coefficients[3];
  switch (b.Code) {
    case CodeI: return c1 * w == 0;
    case CodePI:
    case CodePID: return c2 * w == 0;
    case CodeBandPass:
    case CodeBandStop: {
      const long double w0 = kTwoPi * c2, dw = kTwoPi * c3;
      const long double n = w0 * w0 - w * w;
      return n * n + (dw * w) * (dw * w) == 0;
    }
    default: return false;
  }
}

// 10^0 .. 10^27, each exact in an 80-bit real (5^27 < 2^64).
constexpr int kExactPowers = 28;
constexpr std::array<long double, kExactPowers> MakePowers() {
  std::array<long double, kExactPowers> p{};
  long double v = 1;
  // The final multiplication yields 10^28, which no longer fits 64 bits of mantissa, but the loop
  // ends before it is stored.
  for (int k = 0; k < kExactPowers; ++k, v *= 10) p[static_cast<size_t>(k)] = v;
  return p;
}
constexpr std::array<long double, kExactPowers> kPowers = MakePowers();

// value * 10^(3 - e) with one rounding, or false when the power is not exact.
bool ScaledDigits(long double a, int e, long double& x) {
  // Moves four digits in front of the decimal point: 0.0123 with e = -2 gives k = 5 and x = 1230.
  // The table covers e from -24 to 30; beyond that x is left unset.
  const int k = 3 - e;
  if (k >= 0 && k < kExactPowers) {
    x = a * kPowers[static_cast<size_t>(k)];
    return true;
  }
  if (k < 0 && -k < kExactPowers) {
    x = a / kPowers[static_cast<size_t>(-k)];
    return true;
  }
  return false;
}

// Reshapes the library's output into the 12-character field: -1.2345678e-7 is printed as
// "1.235e-07", the first five characters are kept, and the exponent is rewritten to give
// "-1.235E-0007".
void AppendPrinted(std::string& out, long double value) {
  char digits[48];
  std::snprintf(digits, sizeof digits, "%.3Le", std::fabs(value));  // "d.ddde+XX"
  const char* e = std::strchr(digits, 'e');
  const int exponent = e ? std::atoi(e + 1) : 0;
  char buf[48];
  std::snprintf(buf, sizeof buf, "%c%.5sE%c%04d", std::signbit(value) ? '-' : ' ', digits, exponent < 0 ? '-' : '+',
                exponent < 0 ? -exponent : exponent);
  out += buf;
}

// The 12 characters of one real. The four digits come from one exactly rounded scaling; values
// whose digits would sit within a hair of a rounding boundary take the C library's exact path.
void AppendSurfaceReal(std::string& out, long double value) {
  if (!std::isfinite(value)) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%12Lg", value);
    out += buf;
    return;
  }
  const long double a = std::fabs(value);
  int e = 0;
  long double r = 0;
  if (a != 0) {
    // floor(log10 2 * binary exponent), a first guess the loop below corrects.
    const int binary = std::ilogb(a);
    // Integer division truncates towards zero, so negative exponents are rounded up in size to get
    // the floor: 0.5 has binary exponent -1 and gives -(130102 / 100000) = -1. The guess can be
    // one too low: 15 has binary exponent 3 and starts at e = 0.
    e = binary >= 0 ? binary * 30103 / 100000 : -((-binary * 30103 + 99999) / 100000);
    long double x = 0;
    for (int tries = 0; tries < 3; ++tries) {
      if (!ScaledDigits(a, e, x)) return AppendPrinted(out, value);
      // For 15 the first try gives x = 15000, so e rises to 1 and the second try gives 1500.
      if (x < 1000) --e;
      else if (x >= 10000) ++e;
      else break;
    }
    if (!(x >= 1000 && x < 10000)) return AppendPrinted(out, value);
    // x lies in [1000, 10000): truncation is floor, and away from a tie +0.5 rounds to nearest.
    const long double fraction = x - static_cast<long double>(static_cast<int64_t>(x));
    // 1.2345 scales to about 1234.5, where the rounding of the scaling could decide the last
    // digit. Values at the lower edge are passed on as well, since the scaling may have rounded
    // them up to 1000 from the decade below; 1.0 itself takes this path.
    if (std::fabs(fraction - 0.5L) < 1e-6L || x < 1000.000001L) return AppendPrinted(out, value);
    r = static_cast<long double>(static_cast<int64_t>(x + 0.5L));
    // Rounding can carry into a fifth digit: 9.9997 gives x = 9999.7 and r = 10000, which becomes
    // 1000 with the exponent raised, printed as 1.000E+0001.
    if (r >= 10000) {
      r = 1000;
      ++e;
    }
  }
  // Zero skips the scaling and arrives here with r = 0 and e = 0, giving " 0.000E+0000".
  const int digits = static_cast<int>(r);
  const int magnitude = e < 0 ? -e : e;
  // Exactly 12 characters without a terminating zero, so it must be appended by length.
  char buf[12] = {std::signbit(value) ? '-' : ' ',
                  static_cast<char>('0' + digits / 1000),
                  '.',
                  static_cast<char>('0' + digits / 100 % 10),
                  static_cast<char>('0' + digits / 10 % 10),
                  static_cast<char>('0' + digits % 10),
                  'E',
                  e < 0 ? '-' : '+',
                  static_cast<char>('0' + magnitude / 1000 % 10),
                  static_cast<char>('0' + magnitude / 100 % 10),
                  static_cast<char>('0' + magnitude / 10 % 10),
                  static_cast<char>('0' + magnitude % 10)};
  out.append(buf, sizeof buf);
}

// An index right-aligned in 4 characters (wider when it needs more).
void AppendIndex(std::string& out, int32_t v) {
  char buf[16];
  int at = sizeof buf;
  const bool negative = v < 0;
  // Negating in unsigned arithmetic keeps the smallest int32_t defined: its magnitude 2147483648
  // does not fit the signed type.
  uint32_t u = negative ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
  // Digits are written from the end of the buffer forwards, lowest first, so the sign and the
  // padding follow them. The do loop gives 0 its one digit.
  do {
    buf[--at] = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u != 0);
  if (negative) buf[--at] = '-';
  while (static_cast<int>(sizeof buf) - at < 4) buf[--at] = ' ';
  out.append(buf + at, sizeof buf - static_cast<size_t>(at));
}

}  // namespace

// The last block's value at s = j*omega. Elimination runs down the diagonal without row exchanges,
// and only the last unknown is wanted, so the last row alone gives the answer and no back
// substitution is needed. A block count outside 1..kMaxModelBlocks gives NaN.
ComplexValue SweepValue(const FrequencyModel& model, SweepStorage& s, long double omega) {
  const int32_t n = model.BlockCount;
  if (n < 1 || n > kMaxModelBlocks) {
    const long double nan = std::numeric_limits<long double>::quiet_NaN();
    return {nan, nan};
  }
  for (int32_t i = 0; i < n; ++i) {
    const ModelBlock& b = model.Blocks[i + 1];
    // One such block sends the whole point to SolvePoint with sigma = 0. The check has to come
    // before AxisTransfer, whose formula would divide by zero.
    if (b.Code != CodeInput && SourcesInRange(b, n) > 0 && AxisPole(b, omega)) {
      // The limit rows leave a zero on the diagonal: solved with row exchanges.
      if (!s.limit) s.limit = std::make_unique<PointStorage>();
      if (SolvePoint(model, *s.limit, 0, omega) != SolveStatus::Solved) {
        const long double nan = std::numeric_limits<long double>::quiet_NaN();
        return {nan, nan};
      }
      return s.limit->solution[n - 1];
    }
  }
  for (int32_t i = 0; i < n; ++i) {
    const ModelBlock& b = model.Blocks[i + 1];
    const ComplexValue g = b.Code == CodeInput ? ComplexValue{} : AxisTransfer(b, omega);
    BuildRow(b, i, n, ComplexValue{1, 0}, g, s.m[i], s.r[i]);
  }
  for (int32_t v = 0; v + 1 < n; ++v) {
    // The pivot is negated here, so the factor already carries the minus sign and the rows are
    // added.
    const ComplexValue pivot{-s.m[v][v].re, -s.m[v][v].im};
    const auto& pr = s.m[v];
    for (int32_t w = v + 1; w < n; ++w) {
      auto& row = s.m[w];
      // A row whose entry is exactly 0 would only gain zeros; passing it over keeps a zero pivot
      // from spoiling rows it has nothing to do with.
      if (row[v].re == 0 && row[v].im == 0) continue;
      // Taken before the column loop, whose first step overwrites row[v].
      const ComplexValue f = row[v] / pivot;
      for (int32_t col = v; col < n; ++col) row[col] = f * pr[col] + row[col];
      s.r[w] = f * s.r[v] + s.r[w];
    }
  }
  // A reciprocal and then a product, where SolvePoint divides directly. The two round differently,
  // so replacing one by the other can change the last bits.
  return (ComplexValue{1, 0} / s.m[n - 1][n - 1]) * s.r[n - 1];
}

// Gaussian elimination with row exchanges at s = sigma + j*omega. Only the last unknown is
// computed, and solution[n - 1] is written only when the status is Solved. Block counts above
// kMaxModelBlocks are cut to it, while fewer than 1 gives NoUnknowns.
SolveStatus SolvePoint(const FrequencyModel& model, PointStorage& s, long double sigma,
                       long double omega) {
  const int32_t n = std::min(model.BlockCount, kMaxModelBlocks);
  if (n < 1) return s.status = SolveStatus::NoUnknowns;
  for (int32_t i = 0; i < n; ++i) {
    const ModelBlock& b = model.Blocks[i + 1];
    ComplexValue g = b.Code == CodeInput ? ComplexValue{} : PlaneTransfer(b, sigma, omega);
    ComplexValue diagonal{1, 0}, num, den;
    if (b.Code != CodeInput && SourcesInRange(b, n) > 0 && PoleFraction(b, sigma, omega, num, den)) {
      // At a pole the row is multiplied by the denominator D: D goes on the diagonal and N takes
      // the place of G, so no division by a nearly zero number enters the equations.
      g = num;
      diagonal = ComplexValue{} + den;  // +0 for a -0 part
    }
    BuildRow(b, i, n, diagonal, g, s.m[i], s.r[i]);
    // Reset for each point, because the exchanges of the previous one remain in the storage.
    s.rowOf[i] = i;
  }
  // Rows are exchanged by swapping their numbers in rowOf. Matrix rows and right-hand sides must
  // both be reached through these helpers, or they would no longer belong together.
  auto row = [&](int32_t logical) -> auto& { return s.m[s.rowOf[logical]]; };
  auto rhs = [&](int32_t logical) -> ComplexValue& { return s.r[s.rowOf[logical]]; };

  if (n == 1) {
    if (SquaredMagnitude(row(0)[0]) < kSquaredFloor) return s.status = SolveStatus::Singular;
    s.solution[0] = rhs(0) / row(0)[0];
    return s.status = SolveStatus::Solved;
  }
  SolveStatus status = SolveStatus::Solved;
  for (int32_t col = 0; col + 1 < n && status == SolveStatus::Solved; ++col) {
    // The strict comparison below keeps the earliest row among equals, so a tie with the diagonal
    // causes no exchange.
    int32_t best = col;
    for (int32_t w = col + 1; w < n; ++w)
      if (SquaredMagnitude(row(w)[col]) > SquaredMagnitude(row(best)[col])) best = w;
    if (best == col) {
      // No row below has a larger entry in this column, so a diagonal under the floor leaves
      // nothing to eliminate with.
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
      // Entries of magnitude up to about 1e-15 are left in place, and so are NaN entries, for
      // which the comparison is false. Later pivots are sought only in columns further right.
      if (!(SquaredMagnitude(target[col]) > kSquaredFloor)) continue;
      // The factor must be complete before the loop, which runs over the whole row and changes
      // target[col] too.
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

long double SurfaceMagnitude(const FrequencyModel& model, PointStorage& storage, long double sigma,
                             long double omega, ComplexValue* value) {
  const SolveStatus status = SolvePoint(model, storage, sigma, omega);
  const int32_t last = std::clamp(model.BlockCount, 1, kMaxModelBlocks) - 1;
  // Read whatever the status is: after a point that was not solved, this is what the storage held
  // before the call, and *value receives it.
  const ComplexValue g = storage.solution[static_cast<size_t>(last)];
  if (value) *value = g;
  if (status != SolveStatus::Solved) return kSurfaceHeightCap;
  const long double magnitude = std::sqrt(g.re * g.re + g.im * g.im);
  // An overflow (infinity or NaN) stands for a pole as well.
  return magnitude <= kSurfaceHeightCap ? magnitude : kSurfaceHeightCap;
}

void AppendSurfaceTextLine(std::string& out, const SurfaceRecord& r) {
  AppendSurfaceReal(out, r.x);
  out += "  ";
  AppendSurfaceReal(out, r.y);
  out += "  ";
  AppendSurfaceReal(out, r.z);
  out += "  ";
  AppendIndex(out, r.i);
  out += "  ";
  AppendIndex(out, r.j);
  out += "\r\n";
}


// Needs n of at least 2, because the ranges are divided by n - 1.
GridAxes GridCoordinates(const SurfaceGridRequest& r) {
  GridAxes a;
  const int32_t n = r.n;
  const long double dSigma = (r.x2 - r.x1) / (n - 1);
  const long double dFreq = (r.y2 - r.y1) / (n - 1);
  a.sigma.resize(static_cast<size_t>(n));
  a.freq.resize(static_cast<size_t>(n));
  // Starts one step early so that each entry is the previous one plus the step: 0 to 2 with n = 3
  // starts at -1 and gives 0, 1, 2. Rounding errors add up along the axis, so computing y1 + i *
  // dFreq could give other bits.
  long double f = r.y1 - dFreq;
  for (int32_t i = 0; i < n; ++i) a.freq[static_cast<size_t>(i)] = f = f + dFreq;
  long double s = r.x1 - dSigma;
  for (int32_t j = 0; j < n; ++j) a.sigma[static_cast<size_t>(j)] = s = s + dSigma;
  return a;
}

// Fills n + 1 points, 0 to n, evenly spaced in the logarithm of the frequency. A bad point count
// or range returns false before the table is touched.
bool Sweep(const FrequencyModel& model, float factor, int32_t n, SweepStorage& storage, ResponseTable& table,
           const SweepProgressFn& progress) {
  if (n < 1 || n > kMaxPointCount) return false;
  const long double lower = static_cast<long double>(model.StartFrequency) * factor;
  const long double upper = static_cast<long double>(model.EndFrequency) * factor;
  if (!(lower > 0) || !(upper > 0) || !std::isfinite(lower) || !std::isfinite(upper)) return false;
  const long double l0 = Log10(lower), l1 = Log10(upper);
  table.undefinedCount = 0;
  for (int32_t k = 0; k <= n; ++k) {
    // From 1 to 100 with n = 4 the exponents are 0, 0.5, 1, 1.5 and 2. Both ends are included.
    const long double omega = Pow10((l1 - l0) * k / n + l0);
    const ComplexValue g = SweepValue(model, storage, omega);
    ResponsePoint& p = table.points[k];
    p = ResponsePoint{};
    // A value too large for float counts as undefined, like one that fails IsDefined; its parts
    // then keep the defaults of the fresh ResponsePoint.
    p.defined = IsDefined(g) && FitsFloat(g.re) && FitsFloat(g.im);
    if (p.defined) {
      p.re = static_cast<float>(g.re);
      p.im = static_cast<float>(g.im);
    } else {
      ++table.undefinedCount;
    }
    p.omega = static_cast<float>(omega);
    if (k % 20 == 0 && progress) {
      char index[16];
      std::snprintf(index, sizeof index, "%6d", k);
      progress(index, SweepValueCaption(p.re, p.im));
    }
  }
  table.LastPointIndex = n;
  return true;
}

float PhaseDegrees(float re, float im) {
  if (re != 0) {
    // atan covers only -90 to 90 degrees, so the left half plane is shifted by half a turn: -1 + j
    // gives -45 + 180 = 135, and -1 - j gives 45 - 180 = -135.
    const long double a = std::atan(static_cast<long double>(im) / re) * 180.0L / kPi;
    if (re > 0) return static_cast<float>(a);
    return static_cast<float>(im >= 0 ? a + 180.0L : a - 180.0L);
  }
  // On the imaginary axis the quotient does not exist. The origin also lands here and gets -90.
  return im > 0 ? 90.0f : -90.0f;
}

// Works on the stored float values, not on the long double results of the sweep. Undefined points
// get zeros and are kept out of the ranges.
void DerivedValues(ResponseTable& table, int32_t n, PlotRanges& r) {
  r = PlotRanges{};
  bool first = true;
  for (int32_t k = 0; k <= n; ++k) {
    ResponsePoint& p = table.points[k];
    if (!p.defined) {
      p.magnitudeDb = 0;
      p.phaseDeg = 0;
      continue;
    }
    const long double re = p.re, im = p.im;
    if (first) {
      // The range starts at the first point's magnitude, with a floor of 1e-12 on |G|^2.
      long double q = re * re + im * im;
      if (std::fabs(q) < kMagnitudeFloor) q = kMagnitudeFloor;
      r.DbMin = r.DbMax = static_cast<float>(10.0L * std::log(q) / kLn10);
    }
    r.ReMax = std::max(r.ReMax, p.re);
    r.ReMin = std::min(r.ReMin, p.re);
    r.ImMax = std::max(r.ImMax, p.im);
    r.ImMin = std::min(r.ImMin, p.im);
    long double m = std::sqrt(re * re + im * im);
    // Here the floor applies to |G| itself, so a zero response gets 20 * log10(1e-12), about -240
    // dB, instead of minus infinity.
    if (m < kMagnitudeFloor) m = kMagnitudeFloor;
    p.magnitudeDb = static_cast<float>(20.0L * std::log(m) / kLn10);
    r.DbMax = std::max(r.DbMax, p.magnitudeDb);
    r.DbMin = std::min(r.DbMin, p.magnitudeDb);
    // A flat magnitude gets a range of its own, which later points may widen again.
    if (std::fabs(r.DbMax - r.DbMin) < 0.1f) {
      // A first point at 40 dB has a range of no width and so gets -1 to 1; a second at 41 dB then
      // widens it to -1 to 41.
      r.DbMax = 1;
      r.DbMin = -1;
    }
    p.phaseDeg = PhaseDegrees(p.re, p.im);
    if (first) r.PhaseMax = r.PhaseMin = p.phaseDeg;
    r.PhaseMax = std::max(r.PhaseMax, p.phaseDeg);
    r.PhaseMin = std::min(r.PhaseMin, p.phaseDeg);
    first = false;
  }
  if (first) {
    // No point has a value: the plots get the ranges of a flat response.
    r.DbMax = 1;
    r.DbMin = -1;
  }
  if (r.ReMax == 0 && r.ReMin == 0 && r.ImMax == 0 && r.ImMin == 0) {
    r.ReMax = 1;
    r.ReMin = -1;
    r.ImMax = 1;
    r.ImMin = -1;
  }
  if (r.PhaseMin == 0 && r.PhaseMax == 0) {
    r.PhaseMin = -kQuarterTurn;
    r.PhaseMax = kQuarterTurn;
  }
  // A constant phase would give an axis of no height. A positive one gets a lower end just under
  // 0, a negative one an upper end just above it in the next line.
  if (r.PhaseMin == r.PhaseMax && r.PhaseMax > 0) r.PhaseMin = -kQuarterTurn;
  if (r.PhaseMin == r.PhaseMax && r.PhaseMin < 0) r.PhaseMax = kQuarterTurn;
}

std::string SurfaceRealText(long double value) {
  std::string out;
  AppendSurfaceReal(out, value);
  return out;
}

// Walks the grid with the frequency outside and sigma inside, and appends to out without clearing
// it. Records hold the coordinates as requested, while the solver gets them multiplied by
// unitFactor.
void GridFiles(const FrequencyModel& model, const SurfaceGridRequest& r, int64_t firstIndex, GridBytes& out) {
  const int32_t n = r.n;
  const GridAxes axes = GridCoordinates(r);
  auto storage = std::make_unique<PointStorage>();
  for (int32_t i = 1; i <= n; ++i) {
    const long double f = axes.freq[static_cast<size_t>(i - 1)];
    for (int32_t j = 1; j <= n; ++j) {
      const long double s = axes.sigma[static_cast<size_t>(j - 1)];
      const long double sigma = s * r.unitFactor, omega = f * r.unitFactor;
      ComplexValue g;
      long double height = SurfaceMagnitude(model, *storage, sigma, omega, &g);
      if (height > r.poleLimit) height = r.poleLimit;
      const SurfaceRecord rec{s, f, height, i, j};
      unsigned char bytes[kSurfaceRecordSize];
      EncodeSurfaceRecord(rec, bytes);
      out.binary.append(reinterpret_cast<const char*>(bytes), sizeof bytes);
      reference::AppendSurfaceTextLine(out.text, rec);
      // The point's number counted from firstIndex, widened before the multiplication so that
      // large grids do not overflow 32 bits. With firstIndex 0 and n = 100, i = 2 and j = 21 give
      // 120, a multiple of 40, so that point is reported.
      const int64_t index = firstIndex + static_cast<int64_t>(i - 1) * n + (j - 1);
      if (index % 40 == 0) out.progress.emplace_back(PointPositionCaption(sigma, omega), PointValueCaption(g));
    }
  }
}

}  // namespace tavo::reference

// The magnitude in dB and the phase, computed in double arithmetic with the 80-bit path as the way
// out, must give the float of the 80-bit path for every stored value: random bit patterns, ordinary
// responses, zeros, denormals, the largest floats, the magnitude floor, and values whose result
// lies within a hair of a rounding boundary between two floats.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "frequency/frequency_sweep.h"
#include "reference_evaluation.h"

namespace tavo {
namespace {

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

float FloatOfBits(uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

// Both derived values against both 80-bit forms; the first failures are reported.
struct DerivedCheck {
  int64_t checked = 0;
  int failures = 0;
  void operator()(float re, float im) {
    ++checked;
    const float db = MagnitudeDb(re, im), dbExtended = MagnitudeDbExtended(re, im);
    const float phase = PhaseDegrees(re, im), phaseExtended = reference::PhaseDegrees(re, im);
    if (SameBits(db, dbExtended) && SameBits(phase, phaseExtended) &&
        SameBits(phaseExtended, PhaseDegreesExtended(re, im)))
      return;
    if (++failures <= 10)
      ADD_FAILURE() << std::hexfloat << "re " << re << " im " << im << ": dB " << db << " vs " << dbExtended
                    << ", phase " << phase << " vs " << phaseExtended;
  }
};

TEST(DerivedValuesEquivalence, RandomBitPatterns) {
  std::mt19937 rng(5);
  DerivedCheck check;
  while (check.checked < 4'000'000) {
    const float re = FloatOfBits(static_cast<uint32_t>(rng())), im = FloatOfBits(static_cast<uint32_t>(rng()));
    if (std::isfinite(re) && std::isfinite(im)) check(re, im);
  }
  EXPECT_EQ(check.failures, 0);
}

// Responses as sweeps give them: magnitudes over 30 decades around 1, every quadrant.
TEST(DerivedValuesEquivalence, OrdinaryResponses) {
  std::mt19937 rng(17);
  std::uniform_real_distribution<double> decade(-15, 15), angle(-M_PI, M_PI);
  DerivedCheck check;
  for (int k = 0; k < 2'000'000; ++k) {
    const double m = std::pow(10.0, decade(rng)), a = angle(rng);
    check(static_cast<float>(m * std::cos(a)), static_cast<float>(m * std::sin(a)));
  }
  EXPECT_EQ(check.failures, 0);
}

TEST(DerivedValuesEquivalence, EdgeValues) {
  const float max = std::numeric_limits<float>::max(), min = std::numeric_limits<float>::min();
  const float denorm = std::numeric_limits<float>::denorm_min();
  const std::vector<float> parts = {0.0f,   -0.0f, denorm, -denorm, min - denorm, min,        -min,  1e-12f,
                                    -1e-12f, 1e-6f, 1.0f,   -1.0f,   2.0f,         0.5f,       10.0f, -10.0f,
                                    1e19f,  -1e19f, max,    -max,    1e30f,        -3.0e38f,   0.1f, 7.0f};
  DerivedCheck check;
  for (float re : parts)
    for (float im : parts) check(re, im);
  // The magnitude floor: |G| on both sides of 1e-12, reached through either part or both.
  for (int k = -2000; k <= 2000; ++k) {
    const float r = std::nextafter(1e-12f, 0.0f) + static_cast<float>(k) * 1e-19f;
    check(r, 0);
    check(-r, 0);
    check(0, r);
    const float half = r / std::sqrt(2.0f);
    check(half, half);
    check(-half, std::nextafter(half, 1.0f));
  }
  EXPECT_EQ(check.failures, 0);
}

// The float rounding boundary halfway between y and the next float up.
double Midpoint(float y) { return (static_cast<double>(y) + std::nextafter(y, std::numeric_limits<float>::max())) / 2; }

// Magnitudes: re alone puts 20 log10 |re| just below a boundary, and a small im lifts |G| the rest of
// the way in steps far finer than a float of the result.
TEST(DerivedValuesEquivalence, MagnitudesAtRoundingBoundaries) {
  std::mt19937 rng(23);
  std::uniform_real_distribution<float> target(-230, 380);
  DerivedCheck check;
  int64_t close = 0;
  for (int k = 0; k < 200'000; ++k) {
    const double b = Midpoint(target(rng));
    const float re = std::nextafter(static_cast<float>(std::pow(10.0L, b / 20)), 0.0f);
    const long double rest = b - 20 * std::log10(static_cast<long double>(re));
    if (!(rest > 0)) continue;
    const long double im = re * std::sqrt(std::expm1(rest * std::log(10.0L) / 10));
    float candidate = static_cast<float>(im);
    for (int step = 0; step < 3; ++step, candidate = std::nextafter(candidate, 0.0f)) {
      const long double q = static_cast<long double>(re) * re + static_cast<long double>(candidate) * candidate;
      if (std::fabs(10 * std::log10(q) - b) < std::fabs(b) * 0x1p-40) ++close;
      check(re, candidate);
      check(-candidate, -re);
    }
  }
  EXPECT_EQ(check.failures, 0);
  // The construction does reach the boundaries, where the double result cannot decide.
  EXPECT_GT(close, 1000);
}

// The fractions p / q of x > 0 from its continued fraction whose terms stay below 2^24, so that
// both are floats: each lies within about 1 / q^2 of x.
std::vector<std::pair<float, float>> Convergents(long double x) {
  std::vector<std::pair<float, float>> out;
  long double h = 1, hBefore = 0, k = 0, kBefore = 1, rest = x;
  for (int term = 0; term < 60; ++term) {
    const long double a = std::floor(rest);
    const long double hNext = a * h + hBefore, kNext = a * k + kBefore;
    if (hNext >= 0x1p24L || kNext >= 0x1p24L) break;
    out.emplace_back(static_cast<float>(hNext), static_cast<float>(kNext));
    hBefore = h;
    h = hNext;
    kBefore = k;
    k = kNext;
    const long double fraction = rest - a;
    if (fraction < 1e-30L) break;
    rest = 1 / fraction;
  }
  return out;
}

// Phases: im / re as the best fractions of tan of a boundary angle, scaled by powers of two, put
// atan within about 2^-48 of the boundary.
TEST(DerivedValuesEquivalence, PhasesAtRoundingBoundaries) {
  constexpr long double kPiExtended = 3.141592653589793238462643383279502884L;
  std::mt19937 rng(29);
  std::uniform_real_distribution<float> target(-89.99f, 89.99f);
  DerivedCheck check;
  int64_t close = 0;
  for (int t = 0; t < 20'000; ++t) {
    const double b = Midpoint(target(rng));
    const long double slope = std::tan(b * (kPiExtended / 180));
    for (const auto& [p, q] : Convergents(std::fabs(slope))) {
      const float im = slope < 0 ? -p : p;
      const long double a = std::atan(static_cast<long double>(im) / q) * (180 / kPiExtended);
      if (std::fabs(a - b) < std::fabs(b) * 0x1p-42) ++close;
      for (int e : {-100, -30, 0, 30, 80}) {
        const float re = std::ldexp(q, e), scaledIm = std::ldexp(im, e);
        check(re, scaledIm);
        check(-re, -scaledIm);
        check(-re, scaledIm);
      }
    }
  }
  EXPECT_EQ(check.failures, 0);
  EXPECT_GT(close, 1000);
}

}  // namespace
}  // namespace tavo

// The sweep's powers of ten by the inline exponential must give the bits of the C library's exp:
// over the arguments of sweeps, the whole range the inline sequence serves, its ends and what lies
// outside them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "frequency/frequency_sweep.h"

namespace tavo {
namespace {

bool SameBits(long double a, long double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return std::memcmp(&a, &b, 10) == 0;
}

struct ExpCheck {
  int failures = 0;
  void operator()(long double y) {
    if (SameBits(ExponentialInline(y), std::exp(y))) return;
    if (++failures <= 10) ADD_FAILURE() << std::hexfloat << "e^" << y << ": " << ExponentialInline(y) << " vs " << std::exp(y);
  }
};

// A double's value with random bits below its last one, so that all 64 bits of the argument vary.
long double WithLowBits(double v, std::mt19937_64& rng) {
  return static_cast<long double>(v) + std::ldexp(static_cast<long double>(rng() >> 53), -11) * std::fabs(v) * 0x1p-52L;
}

TEST(PowerOfTenEquivalence, ExponentialOverTheSweepsArguments) {
  std::mt19937_64 rng(3);
  std::uniform_real_distribution<double> sweep(0, 130);
  ExpCheck check;
  for (int k = 0; k < 6'000'000; ++k) check(WithLowBits(sweep(rng), rng));
  EXPECT_EQ(check.failures, 0);
}

TEST(PowerOfTenEquivalence, ExponentialOverItsWholeRange) {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> decade(-21, 4.1);
  ExpCheck check;
  for (int k = 0; k < 3'000'000; ++k) {
    const long double y = WithLowBits(std::pow(10.0, decade(rng)), rng);
    check(y);
    check(-y);
  }
  EXPECT_EQ(check.failures, 0);
}

TEST(PowerOfTenEquivalence, ExponentialAtTheEndsAndBeyond) {
  const long double inf = std::numeric_limits<long double>::infinity();
  std::vector<long double> ends = {0.0L,     -0.0L,   0x1p-67L, 0x1p-68L,  1.0L,     11000.0L, 11356.0L, 11357.0L,
                                   16384.0L, -11000,  -11400,   -20000,    inf,      -inf,     std::numeric_limits<long double>::quiet_NaN(),
                                   std::numeric_limits<long double>::denorm_min(), std::numeric_limits<long double>::min()};
  ExpCheck check;
  for (long double e : ends) {
    check(e);
    long double up = e, down = e;
    for (int k = 0; k < 50; ++k) {
      check(up = std::nextafter(up, inf));
      check(down = std::nextafter(down, -inf));
    }
  }
  // Where e^y is nearly an integer power of two and the exponent rounds either way.
  for (int n = -60; n <= 60; ++n) {
    long double y = (n + 0.5L) * std::log(2.0L);
    for (int k = 0; k < 40; ++k) check(y = std::nextafter(y, inf));
  }
  EXPECT_EQ(check.failures, 0);
}

// The frequencies of sweeps over random ranges, as Sweep forms their exponents.
TEST(PowerOfTenEquivalence, SweepFrequencies) {
  std::mt19937_64 rng(11);
  std::uniform_real_distribution<double> decade(-40, 40);
  std::uniform_int_distribution<int> points(1, 5000);
  int failures = 0;
  for (int sweep = 0; sweep < 400; ++sweep) {
    const long double l0 = decade(rng), l1 = decade(rng);
    const int n = points(rng);
    for (int k = 0; k <= n; ++k) {
      const long double x = (l1 - l0) * k / n + l0;
      if (!SameBits(Pow10(x), Pow10Library(x)) && ++failures <= 10)
        ADD_FAILURE() << std::hexfloat << "10^" << x << ": " << Pow10(x) << " vs " << Pow10Library(x);
    }
  }
  EXPECT_EQ(failures, 0);
}

}  // namespace
}  // namespace tavo

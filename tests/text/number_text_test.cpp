// The command line's numbers are the text printf's "%.9g" and "%.17g" would give, for the values
// the tables write: stored 32-bit values widened, and doubles of any size.
#include "text/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace tavo {
namespace {

std::string Printed(double v, int significant) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*g", significant, v);
  return buf;
}

std::string Appended(double v, int significant) {
  std::string out = "x";
  AppendGeneralNumber(out, v, significant);
  return out.substr(1);
}

TEST(NumberText, SameTextAsPrintfForFloatsAndDoubles) {
  std::vector<double> values = {0.0,
                                -0.0,
                                1.0,
                                -1.0,
                                0.1,
                                1e-5,
                                1e-4,
                                123456789.0,
                                1234567890.0,
                                0.5e-300,
                                std::numeric_limits<double>::denorm_min(),
                                std::numeric_limits<double>::max(),
                                static_cast<double>(std::numeric_limits<float>::max()),
                                static_cast<double>(std::numeric_limits<float>::denorm_min()),
                                std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity(),
                                0.999999999,
                                9.9999999949999,
                                9.99999999500001,
                                6.2831855};
  std::mt19937_64 rng(3);
  for (int k = 0; k < 200000; ++k) {
    // Every bit pattern of a float is a value the frequency table may hold.
    const uint32_t bits = static_cast<uint32_t>(rng());
    float f;
    std::memcpy(&f, &bits, sizeof f);
    if (!std::isnan(f)) values.push_back(static_cast<double>(f));
    const uint64_t wide = rng();
    double d;
    std::memcpy(&d, &wide, sizeof d);
    if (!std::isnan(d)) values.push_back(d);
    // Quotients as the frequency column forms them, and ordinary step times.
    values.push_back(static_cast<double>(f) / 6.2831854820251465);
    values.push_back(static_cast<double>(k) * 0.01);
  }
  for (double v : values)
    for (int significant : {9, 17}) ASSERT_EQ(Appended(v, significant), Printed(v, significant)) << v;
}

// Nine digits come from a scaling of their own: many more floats and quotients, and values at the
// places where that scaling could go wrong: halfway between two nine-digit texts, at the change
// from 99999999.9 to 1.00000000 of the next decade, at the change from fixed to exponent notation,
// and at the ends of the powers of ten it uses.
TEST(NumberText, NineDigitsAtTiesAndDecadeBoundaries) {
  std::vector<double> values;
  std::mt19937_64 rng(9);
  for (int k = 0; k < 400'000; ++k) {
    const uint32_t bits = static_cast<uint32_t>(rng());
    float f;
    std::memcpy(&f, &bits, sizeof f);
    if (!std::isnan(f)) {
      values.push_back(static_cast<double>(f));
      values.push_back(static_cast<double>(f) / 6.2831854820251465);
    }
  }
  std::uniform_int_distribution<int64_t> nine(100000000, 999999999);
  std::uniform_int_distribution<int> decade(-20, 28);
  for (int k = 0; k < 100'000; ++k) {
    const double p = std::pow(10.0, decade(rng) - 8);
    for (double at : {(static_cast<double>(nine(rng)) + 0.5) * p, 999999999.5 * p, 1e9 * p, 1e8 * p}) {
      values.push_back(at);
      values.push_back(std::nextafter(at, 0.0));
      values.push_back(std::nextafter(at, 1e300));
      values.push_back(static_cast<double>(static_cast<float>(at)));
    }
  }
  for (double at : {1e-5, 1e-4, 1e9, 1e-17, 1e27, 9.9999999950000e-5, 999999999.5, 0.00009999999995}) {
    double up = at, down = at;
    for (int k = 0; k < 100; ++k) {
      values.push_back(up = std::nextafter(up, 1e300));
      values.push_back(down = std::nextafter(down, 0.0));
    }
  }
  size_t failures = 0;
  for (double v : values)
    for (double signed_v : {v, -v})
      if (Appended(signed_v, 9) != Printed(signed_v, 9) && ++failures <= 10)
        ADD_FAILURE() << Printed(signed_v, 17) << ": " << Appended(signed_v, 9) << " vs " << Printed(signed_v, 9);
  EXPECT_EQ(failures, 0u);
}

}  // namespace
}  // namespace tavo

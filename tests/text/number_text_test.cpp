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

}  // namespace
}  // namespace tavo

// Comparing solver results bit for bit, and showing them in a failure message.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "frequency/complex_solver.h"

namespace tavo {

// Bit for bit; of a NaN only that it is one: the sign an invalid operation gives its NaN is the
// compiler's choice (GCC and clang differ), and a point without a value has none either way.
inline bool SameBits(long double a, long double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return std::memcmp(&a, &b, 10) == 0;
}
inline bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }
inline bool SameBits(ComplexValue a, ComplexValue b) { return SameBits(a.re, b.re) && SameBits(a.im, b.im); }

inline std::string Show(long double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.21Lg", v);
  return buf;
}
inline std::string Show(ComplexValue v) { return Show(v.re) + " + j " + Show(v.im); }

}  // namespace tavo

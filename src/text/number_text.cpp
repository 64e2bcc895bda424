#include "text/number_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace tavo {

namespace {

static_assert(std::numeric_limits<long double>::digits == 64, "the scaling below counts on 64-bit significands");

constexpr int kExactPowers = kExactPowersOfTen;
constexpr const std::array<long double, kExactPowers>& kPowers = kExactPowerOfTen;

// a * 10^k with one rounding (a double times or over an exact power: at most 2^-64 relative).
long double Scaled(double a, int k) {
  return k >= 0 ? a * kPowers[static_cast<size_t>(k)] : a / kPowers[static_cast<size_t>(-k)];
}

// "%.9g" of a finite non-zero v with 1e-17 <= |v| < 1e27, written into buf (at least 24 chars);
// nullptr where the nine digits are not certain, which the caller leaves to std::to_chars.
// The nine digits are |v| * 10^(8 - e) rounded to an integer, e the decimal exponent: that scaling
// is off by less than 1e9 * 2^-64 < 1e-10, so away from a tie (a fraction within 1e-6 of one half)
// the rounding is that of the exact value.
char* NineDigits(char* buf, double v) {
  const double a = std::fabs(v);
  if (!(a >= 1e-17 && a < 1e27)) return nullptr;
  uint64_t bits;
  std::memcpy(&bits, &a, sizeof bits);
  const int binary = static_cast<int>(bits >> 52) - 1023;  // normal: a >= 1e-17
  // floor(log10 2 * binary exponent), a first guess the loop corrects.
  int e = binary >= 0 ? binary * 30103 / 100000 : -((-binary * 30103 + 99999) / 100000);
  long double x = 0;
  for (int tries = 0;; ++tries) {
    if (tries == 3 || 8 - e >= kExactPowers || e - 8 >= kExactPowers) return nullptr;
    x = Scaled(a, 8 - e);
    if (x < 1e8L)
      --e;
    else if (x >= 1e9L)
      ++e;
    else
      break;
  }
  long double distance = 0;
  int64_t r = static_cast<int64_t>(NearestWhole(x, distance));
  if (std::fabs(std::fabs(distance) - 0.5L) < 1e-6L || x < 1e8L + 1e-6L) return nullptr;
  if (r >= 1000000000) {
    r = 100000000;
    ++e;
  }
  char digits[9];
  for (int k = 8; k >= 0; --k, r /= 10) digits[k] = static_cast<char>('0' + r % 10);
  int count = 9;
  while (count > 1 && digits[count - 1] == '0') --count;  // %g drops trailing zeros
  char* out = buf;
  if (std::signbit(v)) *out++ = '-';
  if (e >= -4 && e < 9) {
    if (e < 0) {
      *out++ = '0';
      *out++ = '.';
      for (int k = -1; k > e; --k) *out++ = '0';
      std::memcpy(out, digits, static_cast<size_t>(count));
      out += count;
    } else {
      const int before = e + 1;  // digits before the point
      for (int k = 0; k < before; ++k) *out++ = k < count ? digits[k] : '0';
      if (count > before) {
        *out++ = '.';
        std::memcpy(out, digits + before, static_cast<size_t>(count - before));
        out += count - before;
      }
    }
  } else {
    *out++ = digits[0];
    if (count > 1) {
      *out++ = '.';
      std::memcpy(out, digits + 1, static_cast<size_t>(count - 1));
      out += count - 1;
    }
    *out++ = 'e';
    *out++ = e < 0 ? '-' : '+';
    const int m = e < 0 ? -e : e;
    *out++ = static_cast<char>('0' + m / 10);
    *out++ = static_cast<char>('0' + m % 10);
  }
  return out;
}

}  // namespace

char* WriteGeneralNumber(char* at, double v, int significant) {
  if (significant == 9)
    if (char* end = NineDigits(at, v)) return end;
  return std::to_chars(at, at + kGeneralNumberChars, v, std::chars_format::general, significant).ptr;
}

void AppendGeneralNumber(std::string& out, double v, int significant) {
  char buf[kGeneralNumberChars];
  out.append(buf, WriteGeneralNumber(buf, v, significant));
}

}  // namespace tavo

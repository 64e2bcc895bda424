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

// a * 10^k with one rounding (a double times or over an exact power: at most 2^-64 relative).
long double Scaled(double a, int k) {
  return k >= 0 ? a * kExactPowerOfTen[static_cast<size_t>(k)] : a / kExactPowerOfTen[static_cast<size_t>(-k)];
}

// "%.9g" of a finite non-zero v with 1e-17 <= |v| < 1e27, written into buf (at least 24 chars);
// nullptr where the nine digits are not certain, which the caller leaves to std::to_chars.
// The nine digits are |v| * 10^(8 - e) rounded to an integer, e the decimal exponent: that scaling
// is off by less than 1e9 * 2^-64 < 1e-10 and its double by less than 2^-23 more, so away from a
// tie (a fraction within 1e-6 of one half) the rounding is that of the exact value.
char* NineDigits(char* buf, double v) {
  const double a = std::fabs(v);
  if (!(a >= 1e-17 && a < 1e27)) return nullptr;
  uint64_t bits;
  std::memcpy(&bits, &a, sizeof bits);
  const int binary = static_cast<int>(bits >> 52) - 1023;  // normal: a >= 1e-17
  int e = DecimalExponentGuess(binary);
  long double x = 0;
  for (int tries = 0;; ++tries) {
    if (tries == 3 || 8 - e >= kExactPowersOfTen || e - 8 >= kExactPowersOfTen) return nullptr;
    x = Scaled(a, 8 - e);
    if (x < 1e8L)
      --e;
    else if (x >= 1e9L)
      ++e;
    else
      break;
  }
  // Rounded as a double (within 1.2e-7 of x, well inside the tie margin): the conversions to an
  // integer then run on SSE, without the two switches of the x87 rounding mode each would take.
  const double scaled = static_cast<double>(x);
  const double whole = static_cast<double>(static_cast<int64_t>(scaled));
  if (std::fabs(scaled - whole - 0.5) < 1e-6 || x < 1e8L + 1e-6L) return nullptr;
  int64_t r = static_cast<int64_t>(scaled + 0.5);
  if (r >= 1000000000) {
    r = 100000000;
    ++e;
  }
  // The nine digits, and '0' beyond them so that the copies below can take eight or nine bytes
  // whatever the count: bytes past the end are overwritten or left outside the text.
  char digits[18];
  std::memset(digits + 9, '0', 9);
  uint32_t rest = static_cast<uint32_t>(r);
  for (int k = 8; k >= 1; k -= 2, rest /= 100) std::memcpy(digits + k - 1, kDigitPairs + 2 * (rest % 100), 2);
  digits[0] = static_cast<char>('0' + rest);
  int count = 9;
  while (count > 1 && digits[count - 1] == '0') --count;  // %g drops trailing zeros
  char* out = buf;
  if (std::signbit(v)) *out++ = '-';
  if (e >= -4 && e < 9) {
    if (e < 0) {
      // "0." and -e - 1 zeros before the digits.
      std::memcpy(out, "0.000", 5);
      const int zeros = -e - 1;
      std::memcpy(out + 2 + zeros, digits, 9);
      return out + 2 + zeros + count;
    }
    const int before = e + 1;  // digits before the point
    std::memcpy(out, digits, 9);
    if (count <= before) return out + before;
    std::memcpy(out + before + 1, digits + before, 9);
    out[before] = '.';
    return out + count + 1;
  }
  out[0] = digits[0];
  out[1] = '.';
  std::memcpy(out + 2, digits + 1, 8);
  out += count > 1 ? count + 1 : 1;
  *out++ = 'e';
  *out++ = e < 0 ? '-' : '+';
  const int m = e < 0 ? -e : e;
  std::memcpy(out, kDigitPairs + 2 * m, 2);
  return out + 2;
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

// Numbers as text for the command line's tables.
#pragma once

#include <array>
#include <string>

namespace tavo {

// 10^0 .. 10^(Count - 1) in Real, by repeated multiplication: exact as long as 5^(Count - 1) fits
// the significand.
template <class Real, int Count>
constexpr std::array<Real, Count> PowersOfTen() {
  std::array<Real, Count> p{};
  Real v = 1;
  for (int k = 0; k < Count; ++k, v *= 10) p[static_cast<size_t>(k)] = v;
  return p;
}
// 10^0 .. 10^27, each exact in an 80-bit real (5^27 < 2^64): scalings by them round once.
constexpr int kExactPowersOfTen = 28;
inline constexpr std::array<long double, kExactPowersOfTen> kExactPowerOfTen =
    PowersOfTen<long double, kExactPowersOfTen>();
// floor(log10 2 * binary): the decimal exponent of a number with that binary exponent, or one
// more; a first guess that the digit loops correct.
constexpr int DecimalExponentGuess(int binary) {
  return binary >= 0 ? binary * 30103 / 100000 : -((-binary * 30103 + 99999) / 100000);
}

// "00" .. "99", two characters a value: the digits of a number go out two at a time.
inline constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// v with `significant` digits in the style of printf's "%.{significant}g" (the C locale), appended
// to out. std::to_chars gives the same characters at a fraction of printf's cost; nine digits, the
// frequency table's, come from one scaling in 80-bit arithmetic at a fraction of that again.
void AppendGeneralNumber(std::string& out, double v, int significant);
// The same text written at `at`, which has room for kGeneralNumberChars; returns its end.
constexpr int kGeneralNumberChars = 64;
char* WriteGeneralNumber(char* at, double v, int significant);

}  // namespace tavo

// Numbers as text for the command line's tables.
#pragma once

#include <array>
#include <string>

namespace tavo {

// 10^0 .. 10^27, each exact in an 80-bit real (5^27 < 2^64): scalings by them round once.
constexpr int kExactPowersOfTen = 28;
constexpr std::array<long double, kExactPowersOfTen> MakeExactPowersOfTen() {
  std::array<long double, kExactPowersOfTen> p{};
  long double v = 1;
  for (int k = 0; k < kExactPowersOfTen; ++k, v *= 10) p[static_cast<size_t>(k)] = v;
  return p;
}
inline constexpr std::array<long double, kExactPowersOfTen> kExactPowerOfTen = MakeExactPowersOfTen();

// v with `significant` digits in the style of printf's "%.{significant}g" (the C locale), appended
// to out. std::to_chars gives the same characters at a fraction of printf's cost; nine digits, the
// frequency table's, come from one scaling in 80-bit arithmetic at a fraction of that again.
void AppendGeneralNumber(std::string& out, double v, int significant);
// The same text written at `at`, which has room for kGeneralNumberChars; returns its end.
constexpr int kGeneralNumberChars = 64;
char* WriteGeneralNumber(char* at, double v, int significant);

}  // namespace tavo

// The linear block model of a diagram in the complex frequency: every block's output is its
// transfer function times the signed sum of its sources' outputs. Block 1 is the input block that
// carries the test signal 1; the output block is always the last one.
#pragma once

#include <array>
#include <cstdint>

namespace tavo {

constexpr int kMaxModelBlocks = 60;       // the input block included
constexpr int kMaxBlockInputs = 5;
constexpr int kMaxCoefficients = 6;

// Transfer-function codes as they appear in frequ.dat.
enum BlockCode : int32_t {
  CodeNone = 0,
  CodeInput = 101,       // e
  CodePT1 = 118,         // v: C1 = K, C2 = T
  CodeP = 112,           // p: C1 = K
  CodeI = 105,           // i: C1 = TI
  CodeDeadTime = 116,    // t: C1 = 1, C2 = Tt
  CodeD = 100,           // d: C1 = TD
  CodePID = 80,          // P: C1 = KR, C2 = Tn, C3 = Tv
  CodeSampleHold = 97,   // a: C1 = TA
  CodePI = 73,           // I: C1 = KR, C2 = Tn
  CodePD = 68,           // D: C1 = KR, C2 = Tv
  CodeBandPass = 66,     // B: C1 = gain at fm, C2 = fm in Hz, C3 = bandwidth in Hz
  CodeBandStop = 98,     // b: C1 = 1, C2 = fm in Hz, C3 = bandwidth in Hz
};

struct ModelBlock {
  int32_t Code = CodeNone;
  int32_t InputCount = 0;                              // 0..5
  std::array<int32_t, kMaxBlockInputs + 1> Sources{};  // [1..5]; negative: subtracted
  // [0] the number of meaningful coefficients as a real (0 for the input block), [1..6] the values.
  std::array<double, kMaxCoefficients + 1> Coefficients{};
};

struct FrequencyModel {
  int32_t BlockCount = 0;   // 1..60
  int32_t OutputBlock = 0;  // equals BlockCount
  std::array<ModelBlock, kMaxModelBlocks + 1> Blocks{};  // [1..60]
  // In the panel's unit (Hz or 1/s); the evaluation multiplies by the frequency unit factor.
  double StartFrequency = 0;
  double EndFrequency = 0;
  double SigmaLeft = 0, SigmaRight = 0;  // surface mode only
};

// Clears all 60 blocks: code 0, no inputs, sources and coefficients 0. The counts and ranges are
// left to the builder, which sets them.
void ClearModel(FrequencyModel& model);

// The block's name in frequ.dat with its four leading blanks ("    PT1-Glied"); code page 437 /
// Windows-1252 bytes ("Bandpa\xDF"). Empty for a code the builder does not produce.
const char* BlockFileName(int32_t code);

}  // namespace tavo

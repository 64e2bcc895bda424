// Small frequency models built in code for the surface tests and benchmarks.
#pragma once

#include <initializer_list>

#include "frequency/frequency_model.h"

namespace tavo {

// Appends a block with its signed sources and coefficients; returns its number.
inline int32_t AddBlock(FrequencyModel& m, int32_t code, std::initializer_list<int32_t> sources,
                        std::initializer_list<double> coefficients) {
  const int32_t k = ++m.BlockCount;
  ModelBlock& b = m.Blocks[static_cast<size_t>(k)];
  b.Code = code;
  for (int32_t s : sources) b.Sources[static_cast<size_t>(++b.InputCount)] = s;
  size_t c = 0;
  for (double v : coefficients) b.Coefficients[++c] = v;
  b.Coefficients[0] = static_cast<double>(c);
  m.OutputBlock = k;
  return k;
}

inline FrequencyModel InputOnly() {
  FrequencyModel m;
  ClearModel(m);
  m.BlockCount = 0;
  AddBlock(m, CodeInput, {1}, {});
  m.Blocks[1].Coefficients[0] = 0;
  return m;
}

// Input -> one block.
inline FrequencyModel SingleBlock(int32_t code, std::initializer_list<double> coefficients) {
  FrequencyModel m = InputOnly();
  AddBlock(m, code, {1}, coefficients);
  return m;
}

// Input -> I (TI = 1) -> P (K = 1), P fed back into I with minus: G = 1 / (1 + s).
inline FrequencyModel IntegratorLoop() {
  FrequencyModel m = InputOnly();
  AddBlock(m, CodeI, {1, -3}, {1.0});
  AddBlock(m, CodeP, {2}, {1.0});
  return m;
}

// Input -> PI (KR 1, Tn 2) -> PT1 (K 1, T 1) -> PT1 (K 3, T 1), the last fed back with minus.
inline FrequencyModel PiLoopWithTwoLags() {
  FrequencyModel m = InputOnly();
  AddBlock(m, CodePI, {1, -4}, {1.0, 2.0, 0.0});
  AddBlock(m, CodePT1, {2}, {1.0, 1.0});
  AddBlock(m, CodePT1, {3}, {3.0, 1.0});
  return m;
}

}  // namespace tavo

// The point programs' machine code must give the bits of the steps it stands for: every point it
// handles has the status and both parts of the value that the op list and the stepwise elimination
// give, over fixed models and random ones of the kinds it covers, on and near the blocks' poles, at
// zero entries, with huge and tiny coefficients and where the pivots differ from the program's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "surface_models.h"
#include "value_bits.h"
#include "frequency/complex_solver.h"
#include "frequency/point_machine_code.h"

namespace tavo {
namespace {

// Every x87 register is empty: the tag word of the FPU environment is all ones. Called right after
// the code returns, so nothing of the caller's own is on the stack (a call leaves it empty).
[[gnu::noinline]] bool X87StackIsEmpty() {
#if defined(__x86_64__)
  unsigned char environment[28];
  // fnstenv masks the exceptions; fldenv puts the control word back as it was.
  __asm__ volatile("fnstenv %0\n\tfldenv %0" : "+m"(environment));
  uint16_t tags;
  std::memcpy(&tags, environment + 8, sizeof tags);
  return tags == 0xFFFF;
#else
  return true;
#endif
}

const int32_t kCoveredCodes[] = {CodePT1, CodeP, CodeI, CodeD, CodePID, CodePI, CodePD, CodeBandPass, CodeBandStop};

struct Dice {
  std::mt19937 rng;
  explicit Dice(unsigned seed) : rng(seed) {}
  double uni(double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); }
  int pick(int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng); }
  bool wild = true;
  // Ordinary values; in wild models sometimes 0, negative, tiny or huge ones.
  double coefficient() {
    if (!wild) return uni(0.05, 5);
    switch (pick(0, 13)) {
      case 0: return 0;
      case 1: return -uni(0.01, 3);
      case 2: return uni(1e-300, 1e-200);
      case 3: return uni(1e200, 1e300);
      case 4: return 1;
      case 5: return uni(1e-12, 1e-6);
      default: return uni(0.01, 5);
    }
  }
};

// Blocks of the covered kinds, fed mostly by their neighbours, with loops back. Wild models have
// now and then a code without a formula and a source twice (entries that cancel to 0).
FrequencyModel CoveredModel(Dice& d, int32_t n) {
  FrequencyModel m = InputOnly();
  for (int32_t k = 2; k <= n; ++k) {
    const int32_t code = d.wild && d.pick(0, 20) == 0 ? CodeNone : kCoveredCodes[d.pick(0, 8)];
    std::vector<int32_t> sources;
    const int32_t count = d.pick(1, 3);
    for (int32_t s = 0; s < count; ++s) {
      const int32_t u = d.pick(0, 9) < 7 ? d.pick(std::max(1, k - 2), k - 1) : d.pick(1, n);
      const bool twice = std::find_if(sources.begin(), sources.end(), [&](int32_t q) { return std::abs(q) == u; }) !=
                         sources.end();
      if (twice && !d.wild) continue;
      sources.push_back(d.pick(0, 2) == 0 ? -u : u);
    }
    const int32_t b = AddBlock(m, code, {}, {d.coefficient(), d.coefficient(), d.coefficient()});
    for (int32_t s : sources) m.Blocks[static_cast<size_t>(b)].Sources[static_cast<size_t>(++m.Blocks[static_cast<size_t>(b)].InputCount)] = s;
  }
  return m;
}

// Points along grid rows and on the blocks' poles: s = 0, sigma = -1/T of the lags, points just
// beside them, far out (overflow) and very close to 0 (tiny squares).
std::vector<std::pair<long double, long double>> Points(const FrequencyModel& m, Dice& d) {
  std::vector<std::pair<long double, long double>> p{{0, 0}, {0, 1e-200L}, {1e-200L, 0}, {-1, 0}, {1e300L, 1e300L},
                                                     {-1e4000L, 3}, {1e-3000L, 1e-3000L}};
  for (int32_t k = 2; k <= m.BlockCount; ++k) {
    const ModelBlock& b = m.Blocks[static_cast<size_t>(k)];
    const long double c2 = b.Coefficients[2];
    if (b.Code == CodeBandPass || b.Code == CodeBandStop) {
      // The band filters' poles at -dw/2 + j sqrt(w0^2 - dw^2/4), and their centre.
      const long double w0 = 6.283185307179586477L * c2, dw = 6.283185307179586477L * b.Coefficients[3];
      p.emplace_back(-dw / 2, std::sqrt(std::max(0.0L, w0 * w0 - dw * dw / 4)));
      p.emplace_back(0, w0);
      continue;
    }
    if (c2 == 0) continue;
    const long double pole = -1.0L / c2;
    p.emplace_back(pole, 0);
    p.emplace_back(std::nextafter(pole, 0.0L), 0);
    p.emplace_back(pole, 1e-12L);
  }
  for (long double omega : {0.0L, 0.5L, 3.0L}) {
    for (int32_t j = 0; j < 30; ++j) p.emplace_back(-6.0L + 0.25L * j, omega);
  }
  for (int t = 0; t < 60; ++t) p.emplace_back(d.uni(-30, 5), d.pick(0, 5) == 0 ? 0.0 : d.uni(0, 40));
  return p;
}

struct Handled {
  int64_t points = 0, byCode = 0;
};

// Every point through SolvePoints with the machine code, through the op lists alone and step by step
// must agree; and each program's code run directly on each point must agree with the stepwise
// elimination wherever it does not leave the point. Returns how many points the code handled.
Handled ExpectSameBits(const FrequencyModel& m, const std::vector<std::pair<long double, long double>>& points,
                       const std::string& what, bool covered = true) {
  Handled handled;
  const int32_t last = std::clamp(m.BlockCount, 1, kMaxModelBlocks) - 1;
  std::vector<long double> sigmas, omegas;
  for (const auto& [sigma, omega] : points) {
    sigmas.push_back(sigma);
    omegas.push_back(omega);
  }
  const size_t count = points.size();
  auto coded = std::make_unique<PointSolverStorage>();
  auto listed = std::make_unique<PointSolverStorage>();
  listed->useMachineCode = false;
  auto stepwise = std::make_unique<PointSolverStorage>();
  std::vector<SolveStatus> codedStatus(count), listedStatus(count);
  std::vector<ComplexValue> codedValue(count), listedValue(count);
  SolvePoints(m, *coded, sigmas.data(), omegas.data(), codedStatus.data(), codedValue.data(), static_cast<int32_t>(count));
  SolvePoints(m, *listed, sigmas.data(), omegas.data(), listedStatus.data(), listedValue.data(),
              static_cast<int32_t>(count));
  for (size_t k = 0; k < count; ++k) {
    const std::string at = what + " at " + Show(sigmas[k]) + " + j " + Show(omegas[k]);
    const SolveStatus s = SolvePointStepwise(m, *stepwise, sigmas[k], omegas[k]);
    EXPECT_EQ(codedStatus[k], s) << at;
    EXPECT_EQ(listedStatus[k], s) << at;
    EXPECT_TRUE(SameBits(codedValue[k], listedValue[k])) << at << ": " << Show(codedValue[k]) << " vs " << Show(listedValue[k]);
    if (s == SolveStatus::Solved) {
      EXPECT_TRUE(SameBits(codedValue[k], stepwise->solution[static_cast<size_t>(last)]))
          << at << ": " << Show(codedValue[k]) << " vs " << Show(stepwise->solution[static_cast<size_t>(last)]);
    }
  }
  handled.points = static_cast<int64_t>(count);
  std::vector<bool> byCode(count);
  // The first few programs (the others are made the same way), of a large model one.
  const size_t programs = std::min<size_t>(coded->programs.size(), m.BlockCount > 20 ? 1 : 4);
  for (size_t k = 0; k < programs; ++k) {
    const PointProgram& p = coded->programs[k];
    {
    const std::shared_ptr<const PointMachineCode> code = CompilePointProgram(p, coded->prepared);
    // Small programs of the covered kinds get code; large ones are left to the op list.
    if (!covered || m.BlockCount <= 9) {
      EXPECT_EQ(code != nullptr, covered) << what;
    }
    if (!code) continue;
    std::vector<ComplexValue> scratch(static_cast<size_t>(code->ScratchSlots()));
    for (size_t k = 0; k < count; ++k) {
      const std::string at = what + " (code of one program) at " + Show(sigmas[k]) + " + j " + Show(omegas[k]);
      ComplexValue value{-7, -7};
      const MachineRun run = code->Run(sigmas[k], omegas[k], scratch.data(), value);
      EXPECT_TRUE(X87StackIsEmpty()) << at << ": the code leaves the x87 stack empty";
      if (run == MachineRun::NotHandled) {
        EXPECT_TRUE(SameBits(value, ComplexValue{-7, -7})) << at << ": a point left alone keeps its value";
        continue;
      }
      if (!byCode[k]) ++handled.byCode;
      byCode[k] = true;
      const SolveStatus s = SolvePointStepwise(m, *stepwise, sigmas[k], omegas[k]);
      // The code handles a point only where its pivots are the program's.
      const bool samePivots = std::equal(p.choices.begin(), p.choices.end(), stepwise->pivotRows.begin());
      if (s == SolveStatus::Solved) {
        EXPECT_TRUE(samePivots) << at;
        EXPECT_EQ(run, MachineRun::Solved) << at;
        EXPECT_TRUE(SameBits(value, stepwise->solution[static_cast<size_t>(last)]))
            << at << ": " << Show(value) << " vs " << Show(stepwise->solution[static_cast<size_t>(last)]);
      } else {
        EXPECT_EQ(run, MachineRun::Singular) << at;
        EXPECT_TRUE(SameBits(value, ComplexValue{-7, -7})) << at << ": a singular point writes no value";
      }
    }
    }
  }
  return handled;
}

TEST(PointMachineCode, FixedModelsGetCodeThatHandlesTheirPoints) {
  if (!PointMachineCodeSupported()) GTEST_SKIP() << "no machine code on this target";
  const struct {
    const char* name;
    FrequencyModel model;
  } cases[] = {
      {"PI loop with two lags", PiLoopWithTwoLags()},
      {"integrator loop", IntegratorLoop()},
      {"P", SingleBlock(CodeP, {1.5})},
      {"PT1", SingleBlock(CodePT1, {1.5, 0.7})},
      {"I", SingleBlock(CodeI, {0.7})},
      {"D", SingleBlock(CodeD, {0.7})},
      {"PI", SingleBlock(CodePI, {1.5, 0.7})},
      {"PD", SingleBlock(CodePD, {1.5, 0.7})},
      {"PID", SingleBlock(CodePID, {1.5, 0.7, 0.2})},
      {"band-pass", SingleBlock(CodeBandPass, {1.5, 0.7, 0.2})},
      {"band-stop", SingleBlock(CodeBandStop, {1.0, 0.25, 0.1})},
      {"band-stop without bandwidth", SingleBlock(CodeBandStop, {1.0, 1.5, 0.0})},
  };
  for (const auto& c : cases) {
    Dice d(5);
    const Handled h = ExpectSameBits(c.model, Points(c.model, d), c.name);
    // Most points of these models lie off the poles and keep the program's pivots.
    EXPECT_GT(h.byCode * 10, h.points * 7) << c.name << ": " << h.byCode << " of " << h.points;
  }
}

// The grid's points go through the code: the program the points keep to gets it and handles them.
TEST(PointMachineCode, SolvePointsRunsTheCode) {
  if (!PointMachineCodeSupported()) GTEST_SKIP() << "no machine code on this target";
  const FrequencyModel m = PiLoopWithTwoLags();
  auto storage = std::make_unique<PointSolverStorage>();
  constexpr int32_t n = 100;
  std::vector<long double> sigmas(n), omegas(n);
  std::vector<SolveStatus> statuses(n);
  std::vector<ComplexValue> values(n);
  for (int32_t j = 0; j < n; ++j) sigmas[static_cast<size_t>(j)] = -25.0L + 25.0L * j / (n - 1);
  for (int32_t i = 0; i < n; ++i) {
    std::fill(omegas.begin(), omegas.end(), 25.0L * i / (n - 1));
    SolvePoints(m, *storage, sigmas.data(), omegas.data(), statuses.data(), values.data(), n);
  }
  int64_t runs = 0, misses = 0;
  for (const PointProgram& p : storage->programs) {
    if (!p.machineCode) continue;
    runs += p.machineRuns;
    misses += p.machineMisses;
  }
  // The counts are halved now and then so that recent points weigh most.
  EXPECT_GE(runs, 2048);
  EXPECT_LT(misses * 20, runs);
}

TEST(PointMachineCode, RandomModelsOfTheCoveredKindsGiveTheSameBits) {
  if (!PointMachineCodeSupported()) GTEST_SKIP() << "no machine code on this target";
  Handled ordinary;
  for (unsigned seed = 1; seed <= 400; ++seed) {
    Dice d(seed);
    d.wild = seed % 2 == 0;
    const int32_t n = seed % 25 == 0 ? d.pick(20, kMaxModelBlocks) : d.pick(2, 9);
    const FrequencyModel m = CoveredModel(d, n);
    const Handled h = ExpectSameBits(m, Points(m, d), "seed " + std::to_string(seed));
    if (!d.wild && n <= 9) {
      ordinary.points += h.points;
      ordinary.byCode += h.byCode;
    }
    if (HasFailure()) return;
  }
  // The points of small ordinary models are mostly off the poles, with pivots a program was made
  // for.
  EXPECT_GT(ordinary.byCode * 10, ordinary.points * 6) << ordinary.byCode << " of " << ordinary.points;
}

// A program far larger than the instruction cache runs slower as code than as its op list: a chain
// of 59 lags with every other one fed back to the middle of the chain before it gets none and
// solves as before.
TEST(PointMachineCode, LargeProgramsGetNoCode) {
  FrequencyModel m = InputOnly();
  for (int32_t k = 2; k <= kMaxModelBlocks; ++k) {
    AddBlock(m, CodePT1, {k - 1}, {0.1 + 0.01 * (k - 2), 1.05});
    ModelBlock& middle = m.Blocks[static_cast<size_t>(k / 2)];
    if (k > 2 && k % 2 == 0 && middle.InputCount < kMaxBlockInputs)
      middle.Sources[static_cast<size_t>(++middle.InputCount)] = -k;
  }
  Dice d(3);
  ExpectSameBits(m, Points(m, d), "chain of lags", false);
}

// A model with a block the code has no pattern for (dead time, sample-and-hold) gets no code and
// solves as before.
TEST(PointMachineCode, UncoveredKindsGetNoCode) {
  for (int32_t code : {CodeDeadTime, CodeSampleHold}) {
    FrequencyModel m = PiLoopWithTwoLags();
    AddBlock(m, code, {4}, {1.0, 0.5, 0.1});
    Dice d(9);
    ExpectSameBits(m, Points(m, d), "code " + std::to_string(code), false);
    auto storage = std::make_unique<PointSolverStorage>();
    SolvePoint(m, *storage, -0.3L, 0.4L);
    ASSERT_FALSE(storage->programs.empty());
    for (int t = 0; t < 100; ++t) SolvePoint(m, *storage, -0.3L, 0.4L);
    for (const PointProgram& p : storage->programs) {
      EXPECT_TRUE(p.machineCodeMade) << code;
      EXPECT_EQ(p.machineCode, nullptr) << code;
    }
  }
}

}  // namespace
}  // namespace tavo

// SimulationStep forms the inner passes only for the elements they update; its results must be
// identical, bit for bit, to the step that evaluates every pass over the whole diagram.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "simulation/run_loop.h"
#include "simulation/sim_harness.h"
#include "support/test_files.h"

namespace tavo {
namespace {

const uint8_t kKinds[] = {KindPT1, KindP, KindI, KindDeadTime, KindD, KindPNoGuard, KindPID, KindSampleHold,
                          KindDA, KindILimited, KindPI, KindPD, KindTwoPoint, KindBandPass, KindBandStop,
                          KindBacklashLeft, KindBacklashRight};
const uint8_t kSources[] = {SignalStep, SignalRamp, SignalSine, SignalRectangle, SignalRandom,
                            SignalImpulse, SignalAD, SignalExternal};

std::string ExternalFile() {
  std::string path = (ProcessScratchFolder() / "sim_equivalence.dta").string();
  std::FILE* f = std::fopen(path.c_str(), "wb");
  unsigned char rec[32] = {};
  long double v = 0.5L;
  std::memcpy(rec, &v, 10);
  std::fwrite(rec, 1, 32, f);
  std::fclose(f);
  return path;
}

// What a random diagram holds beyond its blocks and connections among them.
struct DiagramMix {
  bool changingSources = true;   // rectangles, random sequences and (with converterAndFile) the external file
  bool converterAndFile = true;  // D/A blocks, A/D sources and the external file
  bool emptyCellLinks = false;   // every tenth connection starts or ends at a cell without a block
};

// A diagram with every element and source kind (the first ones in fixed cells) and random further
// blocks, sources and signed connections, so that loops through P elements and gains occur.
void BuildDiagram(SimHarness& h, unsigned seed, const std::string& external, DiagramMix mix = {}) {
  const bool changingSources = mix.changingSources;
  std::mt19937 rng(seed);
  auto uni = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  h.sim.externalFileName = external;
  h.sim.externalNamePreset = true;
  std::vector<std::pair<int, int>> cells;
  int deadTimes = 0, small = 0;
  std::array<int, 256> placed{};
  auto place = [&](int col, int row, uint8_t kind) {
    switch (kind) {
      case KindPT1: h.block(col, row, kind, uni(0.01, 1), uni(-2, 2)); break;
      case KindP: case KindPNoGuard: h.block(col, row, kind, uni(-1.2, 1.2)); break;
      case KindI: h.block(col, row, kind, uni(0.5, 5)); break;
      case KindDeadTime: h.block(col, row, kind, uni(0, 0.2)); break;
      case KindD: h.block(col, row, kind, uni(0.001, 0.05)); break;
      case KindPID: h.block(col, row, kind, uni(0.1, 2), uni(0.5, 5), uni(0, 0.05)); break;
      case KindSampleHold: h.block(col, row, kind, uni(0.005, 0.1), uni(0, 0.1)); break;
      case KindDA: h.block(col, row, kind, 1 + pick(4)); break;
      case KindILimited: h.block(col, row, kind, uni(0.1, 2), uni(0.1, 1), uni(-1, -0.1)); break;
      case KindPI: h.block(col, row, kind, uni(0.1, 2), uni(0.5, 5)); break;
      case KindPD: h.block(col, row, kind, uni(0.1, 2), uni(0, 0.05)); break;
      case KindTwoPoint: h.block(col, row, kind, uni(0, 20)); break;
      case KindBandPass: case KindBandStop: h.block(col, row, kind, uni(0.5, 2), uni(0.5, 60), uni(0.1, 5)); break;
      default: h.block(col, row, kind, uni(-0.5, 0.5)); break;
    }
    cells.emplace_back(col, row);
  };
  int n = 0;
  for (uint8_t kind : kKinds) {
    if (kind == KindDA && !mix.converterAndFile) continue;
    ++placed[kind];
    place(1 + n / kRows, 1 + n % kRows, kind), ++n;
  }
  deadTimes = 1;
  small = 1;
  while (n < 60) {
    uint8_t kind = kKinds[pick(sizeof kKinds)];
    if (kind == KindDeadTime && deadTimes++ >= 3) continue;
    if ((kind == KindPID || kind == KindTwoPoint || kind == KindDA) && small++ >= 3) continue;
    if (kind == KindDA && !mix.converterAndFile) continue;
    if (++placed[kind] > KindLimit(kind)) continue;
    place(1 + n / kRows, 1 + n % kRows, kind);
    ++n;
  }
  for (size_t i = 0; i < sizeof kSources; ++i) {
    auto [c, r] = cells[pick(static_cast<int>(cells.size()))];
    const uint8_t s = kSources[i];
    if (!changingSources && (s == SignalRectangle || s == SignalRandom || s == SignalExternal)) continue;
    if (!mix.converterAndFile && (s == SignalAD || s == SignalExternal)) continue;
    switch (s) {
      case SignalStep: h.source(c, r, s, 1 + pick(3)); break;
      case SignalRamp: h.source(c, r, s, uni(0.1, 2), uni(0.5, 2), uni(0.5, 3)); break;
      case SignalSine: h.source(c, r, s, uni(0.1, 20)); break;
      case SignalRectangle: h.source(c, r, s, uni(5, 200), uni(0.1, 0.9)); break;
      case SignalRandom: h.source(c, r, s, uni(0.0005, 0.02)); break;  // often several flips per step
      case SignalImpulse: h.source(c, r, s, uni(0.01, 0.5), uni(-2, 2)); break;
      case SignalAD: h.source(c, r, s, 1 + pick(16)); break;
      default: h.source(c, r, s, 300); break;
    }
  }
  for (int i = 0; i < 12; ++i) {
    auto [c, r] = cells[pick(static_cast<int>(cells.size()))];
    const uint8_t s = kSources[pick(6)];
    if (!changingSources && (s == SignalRectangle || s == SignalRandom)) continue;
    h.source(c, r, s, s == SignalStep ? 2 : uni(0.001, 0.05), uni(0.1, 0.9), uni(0.1, 1));
  }
  h.diagram.StepAmplitudeTable[2] = -0.7;
  for (int i = 0; i < 150; ++i) {
    auto [fc, fr] = cells[pick(static_cast<int>(cells.size()))];
    auto [tc, tr] = cells[pick(static_cast<int>(cells.size()))];
    if (mix.emptyCellLinks && i % 10 == 0) {
      // Column 10 holds no block: the link starts there, ends there, or both.
      if (i % 30 != 10) fc = 10, fr = 1 + i / 10;
      if (i % 30 != 0) tc = 10, tr = 1 + (i / 10 + 1) % kRows;
    }
    h.connect(fc, fr, tc, tr, pick(2) ? 1 : -1);
  }
}

bool SameBits(long double a, long double b) { return std::memcmp(&a, &b, 10) == 0; }

// Steps both runs, one by SimulationStep and one by the reference, and compares every input (entry
// 0 included), output and source value and the random generator after each step.
void ExpectSameSteps(SimHarness& fast, SimHarness& full, int steps, const std::string& label) {
  const int32_t n = fast.run().blockCount;
  const double dt = fast.diagram.IterationInterval;
  for (int k = 1; k <= steps; ++k) {
    fast.sim.SimTime += dt;
    full.sim.SimTime += dt;
    SimulationStep(fast.ctx);
    SimulationStepReference(full.ctx);
    ASSERT_TRUE(SameBits(fast.run().BlockInput[0], full.run().BlockInput[0])) << label << " step " << k;
    for (int32_t b = 1; b <= n; ++b) {
      ASSERT_TRUE(SameBits(fast.run().BlockOutput[b], full.run().BlockOutput[b]))
          << label << " step " << k << " block " << b << ": " << (double)fast.run().BlockOutput[b] << " vs "
          << (double)full.run().BlockOutput[b];
      ASSERT_TRUE(SameBits(fast.run().BlockInput[b], full.run().BlockInput[b])) << label << " " << k << " " << b;
      ASSERT_TRUE(SameBits(fast.run().SourceValue[b], full.run().SourceValue[b])) << label << " " << k << " " << b;
    }
    ASSERT_EQ(fast.sim.randomSeed, full.sim.randomSeed) << label << " " << k;
  }
}

// Seeds past 12 leave out the sources that change when evaluated, so that the guarded P elements
// make their passes one element after the other, with and without loops among them.
TEST(StepEquivalence, RestrictedInnerPassesGiveTheOutputsOfFullPasses) {
  const std::string external = ExternalFile();
  for (unsigned seed = 1; seed <= 36; ++seed) {
    SimHarness fast(0.002), full(0.002);
    const DiagramMix mix{seed <= 12};
    BuildDiagram(fast, seed, external, mix);
    BuildDiagram(full, seed, external, mix);
    ASSERT_EQ(fast.begin(), RunStart::Ready) << fast.said();
    ASSERT_EQ(full.begin(), RunStart::Ready);
    ASSERT_FALSE(fast.run().finalPass.usable) << "D/A blocks keep the full final pass";
    ExpectSameSteps(fast, full, 400, "seed " + std::to_string(seed));
    if (HasFatalFailure()) return;
  }
}

// Without converters and the external file, the final pass is written out per element kind: every
// other element kind, sources of every other kind (the changing ones in some seeds), guarded and
// unguarded P elements with their inner passes, loops, and links from and to cells without a block.
TEST(StepEquivalence, FinalPassWrittenOutPerKindGivesTheOutputsOfFullPasses) {
  for (unsigned seed = 101; seed <= 136; ++seed) {
    SimHarness fast(0.002), full(0.002);
    const DiagramMix mix{seed % 3 == 0, false, seed % 2 == 0};
    BuildDiagram(fast, seed, "", mix);
    BuildDiagram(full, seed, "", mix);
    ASSERT_EQ(fast.begin(), RunStart::Ready) << fast.said();
    ASSERT_EQ(full.begin(), RunStart::Ready);
    ASSERT_TRUE(fast.run().finalPass.usable) << seed;
    ExpectSameSteps(fast, full, 400, "seed " + std::to_string(seed));
    if (HasFatalFailure()) return;
  }
}

TEST(StepEquivalence, ChainsOfGainsAndGuardedPsInLoops) {
  // Two gains and two guarded P elements in one loop with a step and a rectangle.
  for (int variant = 0; variant < 4; ++variant) {
    SimHarness a(0.01), b(0.01);
    for (SimHarness* h : {&a, &b}) {
      h->block(1, 1, KindPNoGuard, 0.5);
      h->block(2, 1, KindPNoGuard, variant % 2 ? -0.9 : 0.9);
      h->block(3, 1, KindP, 0.8);
      h->block(4, 1, KindP, variant < 2 ? 1.1 : -1.1);
      h->block(5, 1, KindPT1, 0.1, 1);
      h->source(1, 1, SignalStep, 1);
      h->source(3, 1, SignalRectangle, 7, 0.3);
      h->connect(1, 1, 2, 1);
      h->connect(2, 1, 3, 1);
      h->connect(3, 1, 4, 1);
      h->connect(4, 1, 1, 1, -1);
      h->connect(4, 1, 5, 1);
      h->connect(5, 1, 2, 1, -1);
      ASSERT_EQ(h->begin(), RunStart::Ready);
    }
    ASSERT_TRUE(a.run().finalPass.usable);
    for (int k = 0; k < 500; ++k) {
      a.sim.SimTime += 0.01;
      b.sim.SimTime += 0.01;
      SimulationStep(a.ctx);
      SimulationStepReference(b.ctx);
      for (int32_t blk = 1; blk <= 5; ++blk)
        ASSERT_TRUE(SameBits(a.run().BlockOutput[blk], b.run().BlockOutput[blk])) << variant << " " << k;
    }
  }
}

// Diagrams without guarded P elements, where the step skips its inner passes unless a source
// changes when it is evaluated: a lag alone, a loop of lags and gains without safeguard, and the
// same with a rectangle or a random sequence, whose evaluations the inner passes must still make.
TEST(StepEquivalence, DiagramsWithoutGuardedPsGiveTheOutputsOfFullPasses) {
  const uint8_t sources[] = {SignalStep, SignalSine, SignalRectangle, SignalRandom};
  for (int variant = 0; variant < 8; ++variant) {
    SimHarness a(0.004), b(0.004);
    const uint8_t source = sources[variant % 4];
    const bool loop = variant >= 4;
    for (SimHarness* h : {&a, &b}) {
      h->block(1, 1, KindPT1, 0.05, 2);
      h->source(1, 1, source, source == SignalRandom ? 0.002 : 3, 0.4);
      if (loop) {
        h->block(2, 1, KindPNoGuard, 0.7);
        h->block(3, 1, KindI, 0.5);
        h->connect(1, 1, 2, 1);
        h->connect(2, 1, 3, 1);
        h->connect(3, 1, 1, 1, -1);
      }
      ASSERT_EQ(h->begin(), RunStart::Ready) << h->said();
    }
    ASSERT_TRUE(a.run().finalPass.usable);
    const int32_t n = a.run().blockCount;
    for (int k = 0; k < 600; ++k) {
      a.sim.SimTime += 0.004;
      b.sim.SimTime += 0.004;
      SimulationStep(a.ctx);
      SimulationStepReference(b.ctx);
      for (int32_t blk = 1; blk <= n; ++blk) {
        ASSERT_TRUE(SameBits(a.run().BlockOutput[blk], b.run().BlockOutput[blk])) << variant << " " << k;
        ASSERT_TRUE(SameBits(a.run().SourceValue[blk], b.run().SourceValue[blk])) << variant << " " << k;
      }
      ASSERT_EQ(a.sim.randomSeed, b.sim.randomSeed) << variant << " " << k;
    }
  }
}

// A ramp or sine on a P element is evaluated by the step's first inner pass; the final pass takes the
// value from there. With and without a changing source elsewhere, and with the ramp frozen midway.
TEST(StepEquivalence, SourcesOfPElementsGiveTheValuesOfFullPasses) {
  for (int variant = 0; variant < 4; ++variant) {
    SimHarness a(0.01), b(0.01);
    for (SimHarness* h : {&a, &b}) {
      h->block(1, 1, KindP, 0.9);
      h->block(2, 1, KindPNoGuard, -0.6);
      h->block(3, 1, KindPT1, 0.2, 1.5);
      h->source(1, 1, variant % 2 ? SignalRamp : SignalSine, variant % 2 ? 0.7 : 1.3, 1.5, 2.5);
      h->source(2, 1, variant % 2 ? SignalSine : SignalRamp, variant % 2 ? 2.1 : 0.4, 0.8, 100);
      if (variant >= 2) h->source(3, 1, SignalRectangle, 3, 0.5);
      h->connect(1, 1, 3, 1);
      h->connect(2, 1, 3, 1, -1);
      h->connect(3, 1, 1, 1, -1);
      ASSERT_EQ(h->begin(), RunStart::Ready) << h->said();
    }
    ASSERT_TRUE(a.run().finalPass.usable);
    ExpectSameSteps(a, b, 600, "variant " + std::to_string(variant));
    if (HasFatalFailure()) return;
  }
}

// The run loop's step finds an output out of range at the same step and block as the reference step
// followed by the test of every output: also when two blocks leave the range in the same step and
// the later one in block order is updated first, and for a not-a-number.
TEST(StepEquivalence, InstabilityFoundAtTheSameStepAndBlock) {
  struct Case {
    const char* name;
    void (*build)(SimHarness&);
    int step;  // the step it leaves the range, 0: some step after the first
  };
  const Case cases[] = {
      {"not a number from the source",
       [](SimHarness& h) {
         h.block(1, 1, KindPT1, 0.1, 1);
         h.source(1, 1, SignalStep, 3);
         h.diagram.StepAmplitudeTable[3] = std::nan("");
       },
       1},
      {"integral and lag in the same step",
       [](SimHarness& h) {
         h.block(1, 1, KindI, 0.001);
         h.block(1, 2, KindPT1, 0.001, 1);
         h.block(1, 3, KindPT1, 0.5, 1e-40);
         h.source(1, 1, SignalStep, 3);
         h.source(1, 2, SignalStep, 3);
         h.source(1, 3, SignalStep, 3);
         h.diagram.StepAmplitudeTable[3] = 1e31;
       },
       1},
      {"positive loop of a lag and a gain",
       [](SimHarness& h) {
         h.block(1, 1, KindPNoGuard, 1.5);
         h.block(1, 2, KindPT1, 0.05, 2);
         h.block(1, 3, KindI, 1);
         h.source(1, 2, SignalSine, 3);
         h.connect(1, 2, 1, 1);
         h.connect(1, 1, 1, 2);
         h.connect(1, 2, 1, 3);
       },
       0},
      {"guarded P in a positive loop with a lag",
       [](SimHarness& h) {
         h.block(1, 1, KindP, 1.2);
         h.block(2, 1, KindPT1, 0.02, 1.5);
         h.source(1, 1, SignalRamp, 1, 10, 100);
         h.connect(1, 1, 2, 1);
         h.connect(2, 1, 1, 1);
       },
       0},
  };
  for (const Case& c : cases) {
    SimHarness fast(0.01), full(0.01);
    c.build(fast);
    c.build(full);
    ASSERT_EQ(fast.begin(), RunStart::Ready) << c.name << fast.said();
    ASSERT_EQ(full.begin(), RunStart::Ready) << c.name;
    int unstableAt = 0;
    for (int k = 1; k <= 20000 && unstableAt == 0; ++k) {
      const StepResult r = AdvanceRun(fast.ctx, 1e9);
      full.sim.SimTime += 0.01;
      SimulationStepReference(full.ctx);
      const int32_t expected = FirstOutputOutOfRange(full.run());
      ASSERT_EQ(r.unstableBlock, expected) << c.name << " step " << k;
      ASSERT_EQ(r.outcome, expected > 0 ? StepOutcome::Unstable : StepOutcome::Going) << c.name << " step " << k;
      if (expected > 0) unstableAt = k;
    }
    ASSERT_GT(unstableAt, 0) << c.name << " never left the range";
    if (c.step > 0) EXPECT_EQ(unstableAt, c.step) << c.name;
    if (c.step == 0) EXPECT_GT(unstableAt, 1) << c.name;
  }
}

}  // namespace
}  // namespace tavo

// SimulationStep forms the inner passes only for the elements they update; its results must be
// identical, bit for bit, to the step that evaluates every pass over the whole diagram.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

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

// A diagram with every element and source kind (the first ones in fixed cells) and random further
// blocks, sources and signed connections, so that loops through P elements and gains occur.
// Without changing sources, no rectangle, random sequence or external file is placed.
void BuildDiagram(SimHarness& h, unsigned seed, const std::string& external, bool changingSources = true) {
  std::mt19937 rng(seed);
  auto uni = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  h.sim.externalFileName = external;
  h.sim.externalNamePreset = true;
  std::vector<std::pair<int, int>> cells;
  int deadTimes = 0, small = 0;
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
  for (uint8_t kind : kKinds) place(1 + n / kRows, 1 + n % kRows, kind), ++n;
  deadTimes = 1;
  small = 1;
  while (n < 60) {
    uint8_t kind = kKinds[pick(sizeof kKinds)];
    if (kind == KindDeadTime && deadTimes++ >= 3) continue;
    if ((kind == KindPID || kind == KindTwoPoint || kind == KindDA) && small++ >= 3) continue;
    place(1 + n / kRows, 1 + n % kRows, kind);
    ++n;
  }
  for (size_t i = 0; i < sizeof kSources; ++i) {
    auto [c, r] = cells[pick(static_cast<int>(cells.size()))];
    const uint8_t s = kSources[i];
    if (!changingSources && (s == SignalRectangle || s == SignalRandom || s == SignalExternal)) continue;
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
    h.connect(fc, fr, tc, tr, pick(2) ? 1 : -1);
  }
}

bool SameBits(long double a, long double b) { return std::memcmp(&a, &b, 10) == 0; }

// Seeds past 12 leave out the sources that change when evaluated, so that the guarded P elements
// make their passes one element after the other, with and without loops among them.
TEST(StepEquivalence, RestrictedInnerPassesGiveTheOutputsOfFullPasses) {
  const std::string external = ExternalFile();
  for (unsigned seed = 1; seed <= 36; ++seed) {
    SimHarness fast(0.002), full(0.002);
    BuildDiagram(fast, seed, external, seed <= 12);
    BuildDiagram(full, seed, external, seed <= 12);
    ASSERT_EQ(fast.begin(), RunStart::Ready) << fast.said();
    ASSERT_EQ(full.begin(), RunStart::Ready);
    const int32_t n = fast.run().blockCount;
    for (int k = 1; k <= 400; ++k) {
      fast.sim.SimTime += 0.002;
      full.sim.SimTime += 0.002;
      SimulationStep(fast.ctx);
      SimulationStepReference(full.ctx);
      for (int32_t b = 1; b <= n; ++b) {
        ASSERT_TRUE(SameBits(fast.run().BlockOutput[b], full.run().BlockOutput[b]))
            << "seed " << seed << " step " << k << " block " << b << ": " << (double)fast.run().BlockOutput[b]
            << " vs " << (double)full.run().BlockOutput[b];
        ASSERT_TRUE(SameBits(fast.run().BlockInput[b], full.run().BlockInput[b])) << seed << " " << k << " " << b;
        ASSERT_TRUE(SameBits(fast.run().SourceValue[b], full.run().SourceValue[b])) << seed << " " << k << " " << b;
      }
      ASSERT_EQ(fast.sim.randomSeed, full.sim.randomSeed);
    }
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

}  // namespace
}  // namespace tavo

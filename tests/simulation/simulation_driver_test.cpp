/*
 * Checks how BeginRun turns a diagram into numbered blocks or refuses it, and how SimulationStep
 * moves values through them. Tests place blocks, sources and connections in a SimHarness, call
 * begin(), step by hand and read outputs by grid cell. Refusals are checked through the recorded
 * messages, converter behaviour through flags that the tests set themselves between steps. The
 * last tests cover the limit of 1e30 for outputs, first on plain values and then on a loop that
 * runs away.
 */
#include "simulation/simulation_driver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "simulation/sim_harness.h"

namespace tavo {
namespace {

TEST(Driver, BlocksAreNumberedInGridOrderAndClearedAfterTheRun) {
  SimHarness h;
  // Placed out of order on purpose: numbering goes down each column before the next, so (1,2) is
  // 1, (1,5) is 2 and (2,1) is 3.
  h.block(1, 5, KindPT1, 1, 1);
  h.block(2, 1, KindI, 1);
  h.block(1, 2, KindP, 1);
  h.source(2, 1, SignalStep, 1);
  ASSERT_EQ(h.begin(), RunStart::Ready);
  EXPECT_EQ(h.no(1, 2), 1);
  EXPECT_EQ(h.no(1, 5), 2);
  EXPECT_EQ(h.no(2, 1), 3);
  EXPECT_EQ(h.run().blockCount, 3);
  // BlockCell maps a block number back to its cell, column first and then row.
  EXPECT_EQ(h.run().BlockCell[2][0], 1);
  EXPECT_EQ(h.run().BlockCell[2][1], 5);
  EXPECT_EQ(h.sim.SimBlockTable[3].elementKind, KindI);
  EXPECT_EQ(h.sim.SimBlockTable[3].sourceKind, SignalStep);
  EXPECT_EQ(h.run().HasSource[3], 1);
  EXPECT_EQ(h.run().HasSource[1], 0);
  // The numbers stand in the diagram, which outlives the run, so they are cleared separately from
  // the run that FinishRun releases.
  ClearRunNumbers(h.ctx);
  FinishRun(h.ctx);
  EXPECT_EQ(h.no(1, 2), 0);
  EXPECT_EQ(h.no(2, 1), 0);
  EXPECT_EQ(h.sim.run, nullptr);
}

TEST(Driver, ChainOfPlainGainsIsIteratedWithinTheStep) {
  SimHarness h;
  h.block(1, 1, KindPNoGuard, 2);
  h.block(2, 1, KindPNoGuard, 3);
  h.source(1, 1, SignalStep, 1);
  h.connect(1, 1, 2, 1);
  ASSERT_EQ(h.begin(), RunStart::Ready);
  h.step();
  // 1 * 2 * 3 = 6 after a single step: elements without delay guard pass their value down the
  // whole chain in one step, whatever its length here.
  EXPECT_EQ(static_cast<double>(h.out(2, 1)), 6.0);
}

TEST(Driver, PWithGuardBehindAStepReachesAbout0871) {
  SimHarness h;
  h.block(1, 1, KindP, 1);
  h.source(1, 1, SignalStep, 1);
  ASSERT_EQ(h.begin(), RunStart::Ready);
  h.step();
  // The delay guard keeps the output below its input of 1 after one step of 0.001, where
  // KindPNoGuard would already show 1.
  EXPECT_NEAR(static_cast<double>(h.out(1, 1)), 0.871, 1e-3);
}

TEST(Driver, OppositeConnectionsCancel) {
  SimHarness h;
  h.block(1, 1, KindPNoGuard, 1);
  h.block(2, 1, KindPT1, 1, 1);
  h.source(1, 1, SignalStep, 1);
  h.connect(1, 1, 2, 1, +1);
  h.connect(1, 1, 2, 1, -1);
  ASSERT_EQ(h.begin(), RunStart::Ready);
  h.step(10);
  // The first block must really deliver 1; otherwise the 0 below would prove nothing about the two
  // signs cancelling.
  EXPECT_EQ(static_cast<double>(h.out(1, 1)), 1.0);
  EXPECT_EQ(static_cast<double>(h.out(2, 1)), 0.0);
}

TEST(Driver, ConnectionsAddUpAndOtherElementsSeeThePreviousStep) {
  // Step -> I (TI 1, dt 0.1) twice into a PT1 summation point: the I output arrives one step late.
  SimHarness h(0.1);
  h.block(1, 1, KindI, 1);
  h.block(2, 1, KindPNoGuard, 1);
  h.source(1, 1, SignalStep, 1);
  h.connect(1, 1, 2, 1);
  // The same connection entered twice counts twice; it is not merged into one.
  h.connect(1, 1, 2, 1);
  ASSERT_EQ(h.begin(), RunStart::Ready);
  h.step();
  EXPECT_NEAR(static_cast<double>(h.out(1, 1)), 0.05, 1e-15);
  EXPECT_EQ(static_cast<double>(h.out(2, 1)), 0.0);  // the I element moved after the propagation
  h.step();
  // The values fit the trapezoidal rule: the first step adds 0.1 * (0 + 1) / 2 = 0.05, the second
  // 0.1 * (1 + 1) / 2 = 0.1, giving 0.15. The sum still sees the earlier 0.05, twice, hence 0.1.
  EXPECT_NEAR(static_cast<double>(h.out(1, 1)), 0.15, 1e-15);
  EXPECT_NEAR(static_cast<double>(h.out(2, 1)), 0.1, 1e-15);
}

TEST(Driver, ConnectionsToEmptyCellsGoNowhere) {
  SimHarness h;
  h.block(1, 1, KindPNoGuard, 1);
  h.source(1, 1, SignalStep, 1);
  h.connect(1, 1, 5, 5);
  // The first connection lacks a target block and this one a source block. Neither refuses the
  // run, and the input of (1,1) gets nothing added to it.
  h.connect(7, 7, 1, 1);
  ASSERT_EQ(h.begin(), RunStart::Ready);
  h.step(2);
  EXPECT_EQ(static_cast<double>(h.out(1, 1)), 1.0);
}

// allowed is the highest count of this kind that still starts. line is the second line of the box,
// including its trailing blank where there is one.
struct LimitCase {
  const char* name;
  uint8_t kind;
  int allowed;
  const char* line;
};
// The test list names a case, never by its bytes (which hold addresses).
void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class Limits : public ::testing::TestWithParam<LimitCase> {};

TEST_P(Limits, OneMoreThanTheLimitShowsTheLimitBox) {
  const LimitCase& c = GetParam();
  for (int count : {c.allowed, c.allowed + 1}) {
    SimHarness h;
    // Fills column after column, kRows cells each. Cell (1,1) is thus always occupied and the
    // source below valid, which leaves the count as the one reason for a refusal.
    for (int i = 0; i < count; ++i) h.block(1 + i / kRows, 1 + i % kRows, c.kind, 1, 1, 1);
    h.source(1, 1, SignalStep, 1);
    const RunStart r = h.begin();
    if (count == c.allowed) {
      EXPECT_EQ(r, RunStart::Ready) << h.said();
      EXPECT_EQ(h.run().blockCount, count);
    } else {
      EXPECT_EQ(r, RunStart::Refused);
      EXPECT_EQ(h.said(), std::string("Bereichsueberschreitung;") + c.line + "\n");
      EXPECT_EQ(h.sim.run, nullptr);  // nothing was set up
    }
  }
}

// The texts hold single-byte characters: \xE4 is the a umlaut in Latin-1. The escape ends there
// because the next letter is not a hex digit.
INSTANTIATE_TEST_SUITE_P(Cases, Limits,
                         ::testing::Values(LimitCase{"PT1", KindPT1, 25, "zu viele pt1-Glieder"},
                                           LimitCase{"DeadTime", KindDeadTime, 3, "zu viele Totzeit-Glieder "},
                                           LimitCase{"BandPass", KindBandPass, 50, "zu viele Bandp\xE4sse "},
                                           LimitCase{"PNoGuard", KindPNoGuard, 100, "zu viele P-Glieder o.Verz."},
                                           LimitCase{"BacklashLeft", KindBacklashLeft, 8,
                                                     "zu viele Lose-links-Glieder"}),
                         [](const auto& info) { return info.param.name; });

TEST(Driver, EmptyDiagramAndMissingSourcesAreReported) {
  {
    SimHarness h;
    h.source(1, 1, SignalStep, 1);  // a source on an empty cell is no block
    EXPECT_EQ(h.begin(), RunStart::Refused);
    // A missing block is reported alone, though no source counts either. The comparison covers the
    // whole text, so a second message would fail the test.
    EXPECT_EQ(h.said(), " Kein Glied gew\xE4hlt! \n");
  }
  {
    SimHarness h;
    h.block(1, 1, KindPT1, 1, 1);
    h.source(2, 2, SignalStep, 1);  // a source on an empty cell does not count
    EXPECT_EQ(h.begin(), RunStart::Refused);
    EXPECT_EQ(h.said(), " Kein Eingangssignal! \n");
  }
}

TEST(Driver, NonPositiveTimeStepIsRefused) {
  // NaN is the tricky case: a check written as dt <= 0 is false for it and would let the run
  // start.
  for (double dt : {0.0, -0.001, std::numeric_limits<double>::quiet_NaN()}) {
    SimHarness h(dt);
    h.block(1, 1, KindD, 1);
    h.source(1, 1, SignalStep, 1);
    EXPECT_EQ(h.begin(), RunStart::Refused);
    EXPECT_NE(h.said().find("Iterationsintervall"), std::string::npos);
  }
}

TEST(Driver, RealTimeModeFollowsConverterBlocks) {
  SimHarness h;
  h.block(1, 1, KindPT1, 1, 1);
  h.source(1, 1, SignalStep, 1);
  ASSERT_EQ(h.begin(), RunStart::Ready);
  EXPECT_FALSE(h.sim.RealTimeMode);
  // Each begin() determines the mode anew from the diagram, here without finishing the run before
  // it.
  h.block(2, 1, KindDA, 1);
  ASSERT_EQ(h.begin(), RunStart::Ready);
  EXPECT_TRUE(h.sim.RealTimeMode);
  // This replaces the D/A block, so that the A/D source set next is the only converter left to
  // switch the mode on.
  h.block(2, 1, KindPT1, 1, 1);
  h.source(2, 1, SignalAD, 2);
  ASSERT_EQ(h.begin(), RunStart::Ready);
  EXPECT_TRUE(h.sim.RealTimeMode);
  // Outside converter cycles the A/D input stays 0.
  h.step(3);
  EXPECT_EQ(static_cast<double>(h.out(2, 1)), 0.0);
}

TEST(Driver, ConverterCycleWithTheDeadCardFailsTheADInput) {
  SimHarness h;
  h.block(1, 1, KindPT1, 1, 1);
  h.source(1, 1, SignalAD, 1);
  h.block(1, 2, KindPT1, 1, 1);
  h.source(1, 2, SignalStep, 1);
  ASSERT_EQ(h.begin(), RunStart::Ready);
  // The harness does not set this flag itself; the test does it to make the coming step a
  // converter cycle against ports that have no card.
  h.sim.ConverterCycle = true;
  h.step();
  EXPECT_TRUE(h.sim.ConverterFault);
  const std::string said = h.said();
  const size_t first = said.find("AD_Wandler antwortet nicht! Abbruch!");
  const size_t second = said.find("Kein AD-Wandler gefunden !");
  ASSERT_NE(first, std::string::npos) << said;
  ASSERT_NE(second, std::string::npos) << said;
  // The input reports its failure before the message that no converter was found, and the order of
  // the two is part of the check.
  EXPECT_LT(first, second);
  EXPECT_EQ(h.events.count(RunEventKind::ConverterMissing), 1);  // the window rings the bell once
  // The next step ends after its first propagation: no element moves.
  const long double before = h.out(1, 2);
  EXPECT_GT(before, 0);
  h.step();
  // A PT1 with a constant input of 1 would still be rising after one step of 0.001, so an
  // unchanged output means that it was not computed.
  EXPECT_EQ(h.out(1, 2), before);
}

TEST(Driver, DAElementPassesItsInputAndWritesInConverterCycles) {
  SimHarness h;
  // The parameter 2 selects the channel record and is not a gain: the output is 3.5, not 7, and
  // the written value appears at index 2.
  h.block(1, 1, KindDA, 2);
  h.source(1, 1, SignalStep, 1);
  h.diagram.StepAmplitudeTable[1] = 3.5;
  ASSERT_EQ(h.begin(), RunStart::Ready);
  h.step();
  EXPECT_EQ(static_cast<double>(h.out(1, 1)), 3.5);
  // The first step already has the output, but nothing is written outside a converter cycle.
  EXPECT_EQ(h.sim.daLastWritten[2], 0.0);
  h.sim.ConverterCycle = true;
  h.step();
  EXPECT_EQ(h.sim.daLastWritten[2], 3.5);
  // Writing raises no fault here even though no card is present, unlike reading an A/D input.
  EXPECT_FALSE(h.sim.ConverterFault);
  // A record naming a channel the card lacks fails with both messages.
  h.diagram.DaChannelTable[2].channel = 7;
  h.step();
  EXPECT_TRUE(h.sim.ConverterFault);
  EXPECT_NE(h.said().find("DA-Wandler hat nicht geantwortet!"), std::string::npos);
  EXPECT_NE(h.said().find("Kein DA-Wandler gefunden !"), std::string::npos);
}

TEST(Driver, InstabilityTest) {
  // The limit itself still counts as in range, on both sides; only values beyond it are out.
  EXPECT_FALSE(OutputOutOfRange(1e30L));
  EXPECT_FALSE(OutputOutOfRange(-1e30L));
  EXPECT_TRUE(OutputOutOfRange(1.0000001e30L));
  EXPECT_TRUE(OutputOutOfRange(-2e30L));
  EXPECT_TRUE(OutputOutOfRange(std::numeric_limits<long double>::infinity()));
  // Every ordered comparison with NaN is false, so a plain test for magnitude above 1e30 would
  // miss it.
  EXPECT_TRUE(OutputOutOfRange(std::numeric_limits<long double>::quiet_NaN()));
}

// The step's test over all outputs finds the first block out of range for values at and beside the
// limit, the smallest and largest values, zeros, infinities and NaNs, wherever they stand.
TEST(Driver, FirstOutputOutOfRangeFindsTheBlockTheSingleTestNames) {
  using L = std::numeric_limits<long double>;
  // nextafter yields the direct neighbours of 1e30 in long double, the closest values that must
  // fall on different sides of the limit.
  const long double values[] = {0.0L, -0.0L, 1.0L, -1.0L, 1e30L, -1e30L, std::nextafter(1e30L, 2e30L),
                                -std::nextafter(1e30L, 2e30L), std::nextafter(1e30L, 0.0L), 2e30L, 9.999e29L,
                                L::denorm_min(), L::min(), L::max(), -L::max(), L::infinity(), -L::infinity(),
                                L::quiet_NaN(), -L::quiet_NaN(), 1.5e30L, 0.5e30L, 1e31L, 1e29L};
  // The search needs just blockCount and BlockOutput, so no diagram or begin() is involved.
  SimulationRun run;
  run.blockCount = 4;
  for (long double v : values) {
    for (int32_t at = 1; at <= 4; ++at) {
      // The other outputs are 0.25 to 1, all in range, so the block at position at is the only one
      // that can be found. A result of 0 means none, which is free because numbers start at 1.
      for (int32_t b = 1; b <= 4; ++b) run.BlockOutput[b] = b == at ? v : 0.25L * b;
      EXPECT_EQ(FirstOutputOutOfRange(run), OutputOutOfRange(v) ? at : 0) << static_cast<double>(v) << " at " << at;
    }
  }
}

TEST(Driver, PositiveFeedbackLoopExceeds1e30AndIsCaught) {
  SimHarness h(0.1);
  h.block(1, 1, KindI, 0.01);
  h.source(1, 1, SignalStep, 1);
  h.connect(1, 1, 1, 1, +1);
  ASSERT_EQ(h.begin(), RunStart::Ready);
  int steps = 0;
  // The harness does not stop at an instability, so the loop tests the output itself. The cap of
  // 10000 steps ends it if the feedback fails to grow.
  while (!OutputOutOfRange(h.out(1, 1)) && steps < 10000) {
    h.step();
    ++steps;
  }
  ASSERT_LT(steps, 10000);
  // This also rules out NaN, for which the comparison would be false: the loop is caught by sheer
  // size.
  EXPECT_GT(std::fabs(static_cast<double>(h.out(1, 1))), 1e30);
  // Called directly because SimHarness::step does not do it; the message has to come from this
  // call.
  ReportInstability(h.ctx);
  EXPECT_NE(h.said().find("System instabil !!!"), std::string::npos);
}

}  // namespace
}  // namespace tavo

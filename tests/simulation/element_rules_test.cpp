// Element rules, each fed by a step source (amplitude table entry 1) unless a test drives the input
// itself through the amplitude table between steps.
#include "simulation/element_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "simulation/sim_harness.h"

#include "support/stable_names.h"

namespace tavo {
namespace {

TEST(ElementRules, PT1FollowsTheDiscreteStepResponse) {
  SimHarness h(0.001);
  h.block(1, 1, KindPT1, 1.0, 1.0);
  h.source(1, 1, SignalStep, 1);
  ASSERT_EQ(h.begin(), RunStart::Ready);
  h.step();
  // From rest the trapezoid rule sees 0 before and 1 now, so the first output is KP * dt / (2 * T
  // + dt) = 0.001 / 2.001.
  EXPECT_NEAR(static_cast<double>(h.out(1, 1)), 0.001 / 2.001, 1e-15);
  // y_k = KP - (KP - a) b^(k-1) for a constant input from the first step on.
  const long double a = 0.001L / 2.001L, b = (1 - 0.0005L) / (1 + 0.0005L);
  h.step(999);
  const long double expected = 1 - (1 - a) * std::pow(b, 999.0L);
  EXPECT_NEAR(static_cast<double>(h.out(1, 1)), static_cast<double>(expected), 1e-12);
  // 1000 steps of 0.001 are one time constant. The output lags the exact curve by half a step,
  // about 0.0005 * exp(-1) = 0.0002, which the tolerance allows.
  EXPECT_NEAR(static_cast<double>(h.out(1, 1)), 1 - std::exp(-1.0), 5e-4);
}

TEST(ElementRules, PWithDelayGuardReachesAbout1743InTheFirstStep) {
  SimHarness h(0.001);
  h.block(1, 1, KindP, 2.0);
  h.source(1, 1, SignalStep, 1);
  ASSERT_EQ(h.begin(), RunStart::Ready);
  // First sub-step by hand: a = K/21 with the input 1.
  h.run().BlockInput[1] = 1;
  // UpdateElement alone performs one sub-step, whereas step() runs all 21.
  UpdateElement(h.ctx, 1);
  EXPECT_NEAR(static_cast<double>(h.out(1, 1)), 2.0 / 21.0, 1e-17);
  // Put the element's memory and its output back to the start, or the full step below would begin
  // one sub-step ahead.
  ResetElement(h.ctx, 1);
  h.run().BlockOutput[1] = 0;
  h.step();
  // 21 sub-steps: y_k = 2 - (2 - 2/21) (19/21)^(k-1).
  const long double expected = 2 - (2 - 2.0L / 21) * std::pow(19.0L / 21, 20.0L);
  EXPECT_NEAR(static_cast<double>(h.out(1, 1)), static_cast<double>(expected), 1e-15);
  EXPECT_NEAR(static_cast<double>(h.out(1, 1)), 1.743, 1e-3);
  h.step(20);
  EXPECT_NEAR(static_cast<double>(h.out(1, 1)), 2.0, 1e-12);
}

TEST(ElementRules, IntegratorUsesTheTrapezoidRule) {
  SimHarness h(0.1);
  h.block(1, 1, KindI, 2.0);
  h.source(1, 1, SignalStep, 1);
  ASSERT_EQ(h.begin(), RunStart::Ready);
  // dt / (2 * TI) = 0.1 / 4 = 0.025. The first step adds it once, since the previous input was 0;
  // each later step adds it twice.
  for (double want : {0.025, 0.075, 0.125}) {
    h.step();
    EXPECT_NEAR(static_cast<double>(h.out(1, 1)), want, 1e-15);
  }
}

TEST(ElementRules, IntegratorAfter1000StepsIsHalfAStepShortOfOne) {
  SimHarness h(0.001);
  h.block(1, 1, KindI, 1.0);
  h.source(1, 1, SignalStep, 1);
  ASSERT_EQ(h.begin(), RunStart::Ready);
  h.step(1000);
  // The first step adds 0.0005 and the other 999 add 0.001 each: 0.9995.
  EXPECT_NEAR(static_cast<double>(h.out(1, 1)), 1.0 - 0.0005, 1e-12);
}

struct DeadTimeCase {
  double Tt, dt;
  int firstNonZeroStep;
};
void PrintTo(const DeadTimeCase& c, std::ostream* os) { *os << "Tt " << c.Tt << " dt " << c.dt; }

class DeadTime : public ::testing::TestWithParam<DeadTimeCase> {};

TEST_P(DeadTime, StepLeavesAfterTheRoundedNumberOfSteps) {
  const DeadTimeCase c = GetParam();
  SimHarness h(c.dt);
  h.block(1, 1, KindDeadTime, c.Tt);
  h.source(1, 1, SignalStep, 1);
  ASSERT_EQ(h.begin(), RunStart::Ready);
  for (int k = 1; k <= c.firstNonZeroStep + 2; ++k) {
    h.step();
    EXPECT_EQ(static_cast<double>(h.out(1, 1)), k >= c.firstNonZeroStep ? 1.0 : 0.0) << "step " << k;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, DeadTime,
                         ::testing::Values(DeadTimeCase{0.005, 0.001, 6},  // n = 5
                                           DeadTimeCase{1.25, 0.5, 3},     // 2.5 rounds to 2
                                           DeadTimeCase{1.75, 0.5, 5},     // 3.5 rounds to 4
                                           DeadTimeCase{0.0, 0.1, 1},      // no delay
                                           DeadTimeCase{-3.0, 0.1, 1},
                                           DeadTimeCase{4.0, 0.001, 4001},  // the largest delay
                                           DeadTimeCase{4.001, 0.001, 1}));  // n = 4001: read meets write

// All arithmetic in 80 bits, rounded to 64 only where a 64-bit record stores it: the outputs of a
// run are held bit for bit to the rule evaluated here with explicit long doubles.
TEST(ElementRules, SixtyFourBitRecordsAreComputedInEightyBits) {
  // Without the L suffix this is the 64-bit value nearest 0.001, the same one passed to the
  // harness; 0.001L would differ in the low bits and break the bit-for-bit comparison.
  const long double dt = 0.001;
  SimHarness h(0.001);
  h.block(1, 1, KindPT1, 1, 1);
  h.block(1, 2, KindPI, 2, 0.3);
  h.block(1, 3, KindBandPass, 1.5, 20, 5);
  for (int r = 1; r <= 3; ++r) h.source(1, r, SignalSine, 7);
  ASSERT_EQ(h.begin(), RunStart::Ready);
  // The reference state, stored in 64 bits as the records store it.
  const double pt1A = 1.0L * dt / (2.0L * 1.0L + dt), pt1B = (1.0L - dt / 2.0L) / (1.0L + dt / 2.0L);
  double pt1X1 = 0, pt1Y1 = 0;
  const double piTI = 0.3L / 2.0L, piC = (dt / 2.0L) / static_cast<long double>(piTI), piOne = 1;
  double piX1 = 0, piYI1 = 0;
  // The band-pass coefficients come from the run itself, so for this element only the recursion is
  // checked, not how the coefficients are worked out.
  const BandState band0 = h.run().bandPass.rec[1];
  const long double b0 = band0.b0, b2 = band0.b2, a1 = band0.a1, a2 = band0.a2;
  double bx1 = 0, bx2 = 0, by1 = 0, by2 = 0;
  int differing[3] = {0, 0, 0};
  for (int k = 1; k <= 3000; ++k) {
    h.step();
    const long double x = h.run().BlockInput[h.no(1, 1)];
    const long double pt1 = pt1A * (x + pt1X1) + static_cast<long double>(pt1B) * pt1Y1;
    pt1X1 = x, pt1Y1 = pt1;
    const long double yI = piC * (x + piX1) + static_cast<long double>(piOne) * piYI1;
    piYI1 = yI, piX1 = x;
    // The output uses yI before rounding; only the next step reads the 64-bit copy in piYI1.
    const long double pi = 2.0L * x + yI;
    const long double bp = b0 * x + b2 * bx2 + a1 * by1 + a2 * by2;
    // The older value moves first, or both would hold the new one. bx1 has no term of its own in
    // the rule and is kept only to become bx2.
    bx2 = bx1, bx1 = x, by2 = by1, by1 = bp;
    differing[0] += h.out(1, 1) != pt1;
    differing[1] += h.out(1, 2) != pi;
    differing[2] += h.out(1, 3) != bp;
    if (k % 1000 == 0) {
      EXPECT_EQ(h.out(1, 1), pt1) << "PT1, step " << k;
      EXPECT_EQ(h.out(1, 3), bp) << "band-pass, step " << k;
    }
  }
  EXPECT_EQ(differing[0], 0) << "PT1";
  EXPECT_EQ(differing[1], 0) << "PI";
  EXPECT_EQ(differing[2], 0) << "band-pass";
}

TEST(ElementRules, DeadTimeBeyondTheBufferIsRefused) {
  SimHarness h(0.001);
  // 4.002 / 0.001 is 4002 steps, one more than the longest delay that is still accepted above.
  h.block(3, 2, KindDeadTime, 4.002);
  h.source(3, 2, SignalStep, 1);
  EXPECT_EQ(h.begin(), RunStart::Refused);
  EXPECT_NE(h.said().find("Totzeit zu gro\xDF"), std::string::npos) << h.said();
  EXPECT_NE(h.said().find("Spalte 3, Zeile 2"), std::string::npos);
}

TEST(ElementRules, DifferentiatorGivesOneOverDtAtTheStep) {
  SimHarness h(0.01);
  h.block(1, 1, KindD, 1.0);
  h.source(1, 1, SignalStep, 1);
  ASSERT_EQ(h.begin(), RunStart::Ready);
  h.step();
  // The input jumps by 1 within dt = 0.01, so the slope is 100; in the next step the input no
  // longer changes and the output is exactly 0.
  EXPECT_NEAR(static_cast<double>(h.out(1, 1)), 100.0, 1e-12);
  h.step();
  EXPECT_EQ(static_cast<double>(h.out(1, 1)), 0.0);
}

TEST(ElementRules, ControllersCombineTheirParts) {
  // PI (KR 2, Tn 4), PD (KR 2, Tv 0.5), PID (KR 2, Tn 4, Tv 0.5) with dt 0.1 and a step of 1:
  // first step KR + KR/Tn * dt/2 (+ KR Tv / dt), second KR + KR/Tn * 3 dt/2.
  SimHarness h(0.1);
  // KR / Tn = 0.5 and dt / 2 = 0.05, so PI gives 2.025 and then 2.075, PD 12 and then 2, PID
  // 12.025 and then 2.075.
  h.block(1, 1, KindPI, 2, 4);
  h.block(1, 2, KindPD, 2, 0.5);
  h.block(1, 3, KindPID, 2, 4, 0.5);
  for (int r = 1; r <= 3; ++r) h.source(1, r, SignalStep, 1);
  ASSERT_EQ(h.begin(), RunStart::Ready);
  h.step();
  EXPECT_NEAR(static_cast<double>(h.out(1, 1)), 2 + 0.5 * 0.05, 1e-15);
  EXPECT_NEAR(static_cast<double>(h.out(1, 2)), 2 * (1 + 0.5 / 0.1), 1e-13);
  EXPECT_NEAR(static_cast<double>(h.out(1, 3)), 2 + 0.5 * 0.05 + 2 * 0.5 / 0.1, 1e-13);
  h.step();
  EXPECT_NEAR(static_cast<double>(h.out(1, 1)), 2 + 0.5 * 0.15, 1e-15);
  EXPECT_NEAR(static_cast<double>(h.out(1, 2)), 2.0, 1e-13);
  EXPECT_NEAR(static_cast<double>(h.out(1, 3)), 2 + 0.5 * 0.15, 1e-13);
}

TEST(ElementRules, SampleAndHoldSamplesAtTheFirstStepAndEveryFourSteps) {
  SimHarness h(0.125);
  h.block(1, 1, KindSampleHold, 0.5, 0.0);
  h.source(1, 1, SignalRamp, 1.0, 100.0, 100.0);  // the input is t
  ASSERT_EQ(h.begin(), RunStart::Ready);
  // Four steps of 0.125 make the sampling time of 0.5, so samples fall at steps 1, 5 and 9. These
  // times are exact in binary, which makes the comparison for equality valid.
  const std::vector<double> held = {0.125, 0.125, 0.125, 0.125, 0.625, 0.625, 0.625, 0.625, 1.125};
  for (size_t k = 0; k < held.size(); ++k) {
    h.step();
    EXPECT_EQ(static_cast<double>(h.out(1, 1)), held[k]) << "t = " << h.sim.SimTime;
  }
}

TEST(ElementRules, SampleAndHoldWaitsForTheTimeOfTheFirstSample) {
  SimHarness h(0.125);
  h.block(1, 1, KindSampleHold, 0.5, 0.375);
  h.source(1, 1, SignalRamp, 1.0, 100.0, 100.0);
  ASSERT_EQ(h.begin(), RunStart::Ready);
  // The output is 0 until the first sample at t = 0.375, the third step; the next follows at 0.375
  // + 0.5 = 0.875.
  const std::vector<double> held = {0, 0, 0.375, 0.375, 0.375, 0.375, 0.875};
  for (size_t k = 0; k < held.size(); ++k) {
    h.step();
    EXPECT_EQ(static_cast<double>(h.out(1, 1)), held[k]) << "t = " << h.sim.SimTime;
  }
}

// Drives one block's input directly and checks each output.
struct DirectCase {
  const char* name;
  uint8_t kind;
  double p1, p2, p3;
  std::vector<double> inputs, outputs;
};
// The test list names a case, never by its bytes (which hold addresses).
void PrintTo(const DirectCase& c, std::ostream* os) { *os << c.name; }

class Direct : public ::testing::TestWithParam<DirectCase> {};

TEST_P(Direct, OutputsFollowTheRule) {
  const DirectCase& c = GetParam();
  SimHarness h(0.1);
  h.block(1, 1, c.kind, c.p1, c.p2, c.p3);
  // begin() gets a fed block, but step() is never called, so the source does not overwrite the
  // inputs set below.
  h.source(1, 1, SignalStep, 1);
  ASSERT_EQ(h.begin(), RunStart::Ready);
  for (size_t k = 0; k < c.inputs.size(); ++k) {
    h.run().BlockInput[1] = c.inputs[k];
    UpdateElement(h.ctx, 1);
    EXPECT_NEAR(static_cast<double>(h.out(1, 1)), c.outputs[k], 1e-15) << "input " << k;
  }
}

// Two-point: switches on at 0.1, off only below -0.1, and holds in between. Backlash right gives x
// - p1 but not less than 0, so p1 = -0.25 turns 0 into 0.25; left is the mirror image. ILimited
// adds 0.05 * (x + previous x): 0.05, then 0.15 cut to 0.1; the 0 changes nothing, and the first
// -1 after it takes off only 0.05.
INSTANTIATE_TEST_SUITE_P(
    Cases, Direct,
    ::testing::Values(
        DirectCase{"TwoPointHysteresis", KindTwoPoint, 10, 0, 0,
                   {-1, 0, 0.05, 0.1, 0.5, 0, -0.05, -0.1, -0.11, 0, 0.09},
                   {0, 0, 0, 1, 1, 1, 1, 1, 0, 0, 0}},
        DirectCase{"BacklashRight", KindBacklashRight, 0.5, 0, 0, {0.2, 0.5, 1.0, -3}, {0, 0, 0.5, 0}},
        DirectCase{"BacklashLeft", KindBacklashLeft, -0.5, 0, 0, {-0.2, -0.5, -1.0, 3}, {0, 0, -0.5, 0}},
        DirectCase{"BacklashRightPreload", KindBacklashRight, -0.25, 0, 0, {-0.5, 0, 1}, {0, 0.25, 1.25}},
        DirectCase{"PWithoutGuard", KindPNoGuard, -3, 0, 0, {1, 0.5, 0}, {-3, -1.5, 0}},
        // TI 1, dt 0.1, limits +-0.1: c = 0.05; no integration for x = 0 or at a limit.
        DirectCase{"ILimited", KindILimited, 1, 0.1, -0.1,
                   {1, 1, 1, 1, 0, -1, -1, -1, -1, -1},
                   {0.05, 0.1, 0.1, 0.1, 0.1, 0.05, -0.05, -0.1, -0.1, -0.1}}),
    [](const auto& info) { return info.param.name; });

TEST(ElementRules, ILimitedStopsAtTheLimitAndIntegratesBackDown) {
  SimHarness h(0.001);
  h.block(1, 1, KindILimited, 1, 1, -1);
  h.source(1, 1, SignalStep, 1);
  ASSERT_EQ(h.begin(), RunStart::Ready);
  h.step(1500);
  EXPECT_EQ(static_cast<double>(h.out(1, 1)), 1.0);
  // The source reads its amplitude from entry 1 at each step, so this turns the input to -1 during
  // the run. 500 steps then lead from 1 to about 0.5, without first working off the 0.5 beyond the
  // limit.
  h.diagram.StepAmplitudeTable[1] = -1;
  h.step(500);
  EXPECT_NEAR(static_cast<double>(h.out(1, 1)), 0.5, 2e-3);
  h.step(2000);
  EXPECT_EQ(static_cast<double>(h.out(1, 1)), -1.0);
}

// Amplitude of the output over the last second of a 10 s run fed by a 1 Hz sine.
double SineResponseAmplitude(uint8_t kind) {
  SimHarness h(0.001);
  h.block(1, 1, kind, 1, 1, 1);
  h.source(1, 1, SignalSine, 1.0);
  // A fatal ASSERT cannot be used in a function that returns a value.
  EXPECT_EQ(h.begin(), RunStart::Ready);
  // Nine seconds let the start-up transient die away, so the peak is that of the settled
  // oscillation over one full period.
  h.step(9000);
  double peak = 0;
  for (int k = 0; k < 1000; ++k) {
    h.step();
    peak = std::max(peak, std::fabs(static_cast<double>(h.out(1, 1))));
  }
  return peak;
}

TEST(ElementRules, BandPassPassesItsCentreFrequencyWithItsGain) {
  EXPECT_NEAR(SineResponseAmplitude(KindBandPass), 1.0, 2e-3);
  EXPECT_LT(SineResponseAmplitude(KindBandStop), 2e-3);
}

TEST(ElementRules, BandFilterAboveHalfTheSamplingRateIsCorrectedWithAMessage) {
  EXPECT_EQ(BandFilterMessage(false, 0.001),
            "; Bandpa\xDF""fehler! ;; Abtasttheorem verletzt! ; Die Mittenfrequenz mu\xDF kleiner als ;500.0000 Hz "
            "sein;; Mittenfrequenz wird auf 500.0000/3 gesetzt! ");
  SimHarness h(0.001);
  h.block(1, 1, KindBandPass, 1, 600, 1);
  h.block(1, 2, KindBandStop, 1, 500, 1);  // exactly half the rate is corrected too
  h.block(1, 3, KindBandPass, 1, 499, 1);
  h.source(1, 1, SignalStep, 1);
  ASSERT_EQ(h.begin(), RunStart::Ready);
  // Records are numbered per kind: the two band-passes at rows 1 and 3 are rec[1] and rec[2], and
  // the band-stop at row 2 is rec[1] of its own table.
  EXPECT_NEAR(h.run().bandPass.rec[1].fm, 1000.0 / 3, 1e-12);
  EXPECT_NEAR(h.run().bandStop.rec[1].fm, 1000.0 / 3, 1e-12);
  EXPECT_EQ(h.run().bandPass.rec[2].fm, 499.0);
  std::string said = h.said();
  EXPECT_NE(said.find("Bandpa\xDF""fehler"), std::string::npos) << said;
  EXPECT_NE(said.find("Bandsperrenfehler"), std::string::npos) << said;
}

struct RefusalCase {
  const char* name;
  uint8_t kind;
  double p1, p2, p3;
  const char* says;
};
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class Refusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(Refusal, ParametersWithoutAFiniteCoefficientRefuseTheRun) {
  const RefusalCase& c = GetParam();
  SimHarness h(0.001);
  h.block(1, 1, KindPT1, 1, 1);
  h.block(2, 4, c.kind, c.p1, c.p2, c.p3);
  h.source(1, 1, SignalStep, 1);
  EXPECT_EQ(h.begin(), RunStart::Refused);
  EXPECT_NE(h.said().find(c.says), std::string::npos) << h.said();
  EXPECT_NE(h.said().find("Spalte 2, Zeile 4"), std::string::npos) << h.said();
}

// For PT1, 2 * T + dt = -0.001 + 0.001 = 0. PI and PID divide by Tn and so fail at 0, even with no
// gain, as PIDAllZero shows.
INSTANTIATE_TEST_SUITE_P(
    Cases, Refusal,
    ::testing::Values(RefusalCase{"PT1MinusHalfStep", KindPT1, -0.0005, 1, 0, "Division durch Null"},
                      RefusalCase{"IZero", KindI, 0, 0, 0, "Division durch Null"},
                      RefusalCase{"ILimitedZero", KindILimited, 0, 1, -1, "Division durch Null"},
                      RefusalCase{"PIResetZero", KindPI, 1, 0, 0, "Division durch Null"},
                      RefusalCase{"PIDResetZero", KindPID, 1, 0, 1, "Division durch Null"},
                      RefusalCase{"PIDAllZero", KindPID, 0, 0, 0, "Division durch Null"},
                      RefusalCase{"BandPassCentreZero", KindBandPass, 1, 0, 1, "Division durch Null"},
                      RefusalCase{"DANumberFive", KindDA, 5, 0, 0, "DA-Wandler-Nummer"},
                      RefusalCase{"DANumberZero", KindDA, 0, 0, 0, "DA-Wandler-Nummer"}),
    [](const auto& info) { return info.param.name; });

// Tn / KR has no finite value for KR = 0, yet the run is accepted and the output held at 0, as
// long as Tn is not 0.
TEST(ElementRules, ControllerWithoutGainGivesZero) {
  SimHarness h(0.1);
  h.block(1, 1, KindPI, 0, 5);
  h.block(1, 2, KindPID, 0, 5, 1);
  h.source(1, 1, SignalStep, 1);
  h.source(1, 2, SignalStep, 1);
  ASSERT_EQ(h.begin(), RunStart::Ready);
  h.step(3);
  EXPECT_EQ(static_cast<double>(h.out(1, 1)), 0.0);
  EXPECT_EQ(static_cast<double>(h.out(1, 2)), 0.0);
}


// Fails when a parameter type lacks a PrintTo, because the framework then prints its bytes, which
// can differ from run to run.
TEST(StableNames, NoParameterIsNamedByItsBytes) {
  EXPECT_EQ(TestsNamedByTheirBytes(), std::vector<std::string>{});
}
}  // namespace
}  // namespace tavo

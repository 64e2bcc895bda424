// Signal sources, each on a P element without delay guard (K = 1), whose output is its input.
#include "simulation/signal_sources.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <string>
#include <vector>

#include "simulation/sim_harness.h"
#include "support/test_files.h"

namespace tavo {
namespace {

// One source with its three parameters and time step. values[k] is the expected output after step
// k + 1, at t = (k + 1) * dt, because the harness advances the time before it computes.
struct SourceCase {
  const char* name;
  uint8_t kind;
  double p1, p2, p3, dt;
  std::vector<double> values;  // after steps 1, 2, ...
};
// The test list names a case, never by its bytes (which hold addresses).
void PrintTo(const SourceCase& c, std::ostream* os) { *os << c.name; }

class Source : public ::testing::TestWithParam<SourceCase> {};

TEST_P(Source, ValuesAtEachStep) {
  const SourceCase& c = GetParam();
  SimHarness h(c.dt);
  h.block(1, 1, KindPNoGuard, 1.0);
  h.source(1, 1, c.kind, c.p1, c.p2, c.p3);
  ASSERT_EQ(h.begin(), RunStart::Ready);
  for (size_t k = 0; k < c.values.size(); ++k) {
    h.step();
    EXPECT_NEAR(static_cast<double>(h.out(1, 1)), c.values[k], 1e-15) << "t = " << h.sim.SimTime;
  }
}

// Parameters 10, 1, 25 give a slope of 1 / 10, so a step of 0.5 adds 0.05. The step at t = 10
// would reach the maximum 1 and is no longer taken, which leaves 0.95. The 59 values run to t =
// 29.5, past the end time 25 as well.
std::vector<double> RampValues() {
  std::vector<double> v;
  for (int k = 1; k <= 19; ++k) v.push_back(0.05 * k);  // up to 0.95 at t = 9.5
  for (int k = 0; k < 40; ++k) v.push_back(0.95);       // frozen below the maximum
  return v;
}

// The second ramp freezes at 0.1 because t = 1.5 lies beyond its end time 1.2. The impulse still
// holds at t = 0.25, its own length, and is 0 from 0.375 on. The sine has frequency 0.25, so steps
// of 1 sample it at quarter periods: 1, 0, -1, 0, 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, Source,
    ::testing::Values(
        SourceCase{"Ramp", SignalRamp, 10, 1, 25, 0.5, RampValues()},
        SourceCase{"RampStopsAtItsEndTime", SignalRamp, 10, 5, 1.2, 0.5, {0.05, 0.1, 0.1, 0.1}},
        SourceCase{"Rectangle", SignalRectangle, 1, 0.25, 0, 0.125,
                   {1, 1, 1, -1, -1, -1, -1, -1, -1, 1, 1, -1}},
        SourceCase{"Impulse", SignalImpulse, 0.25, 1, 0, 0.125, {1, 1, 0, 0}},
        SourceCase{"Sine", SignalSine, 0.25, 0, 0, 1, {1, 0, -1, 0, 1}}),
    [](const auto& info) { return info.param.name; });

TEST(Sources, StepAmplitudeComesFromTheTableAtEveryEvaluation) {
  SimHarness h(0.01);
  h.diagram.StepAmplitudeTable[3] = 2.5;
  h.block(1, 1, KindPNoGuard, 1.0);
  h.block(1, 2, KindPNoGuard, 1.0);
  h.source(1, 1, SignalStep, 3);
  h.source(1, 2, SignalStep, 3.2);  // rounds to 3 as well
  ASSERT_EQ(h.begin(), RunStart::Ready);
  h.step();
  EXPECT_EQ(static_cast<double>(h.out(1, 1)), 2.5);
  // Changing the entry in mid-run must show at the next step in both blocks, since the source
  // parameter is an index into the table and not the amplitude itself.
  h.diagram.StepAmplitudeTable[3] = -1;
  h.step();
  EXPECT_EQ(static_cast<double>(h.out(1, 1)), -1.0);
  EXPECT_EQ(static_cast<double>(h.out(1, 2)), -1.0);
}

// 0.4 is refused because the number is rounded first and becomes 0. Column 5 and row 6 differ so
// that a message with the two swapped would fail.
TEST(Sources, NumbersOutsideTheirTableRefuseTheRun) {
  for (auto [kind, number] : std::vector<std::pair<uint8_t, double>>{
           {SignalStep, 26}, {SignalStep, 0}, {SignalStep, 0.4}, {SignalAD, 17}, {SignalAD, -1}}) {
    SimHarness h(0.01);
    h.block(5, 6, KindPNoGuard, 1.0);
    h.source(5, 6, kind, number);
    // int(kind) makes the uint8_t print as a number instead of a character.
    EXPECT_EQ(h.begin(), RunStart::Refused) << int(kind) << " " << number;
    EXPECT_NE(h.said().find("Spalte 5, Zeile 6"), std::string::npos) << h.said();
  }
}

// The switching instants of a random sequence from the generator by hand.
std::vector<double> RandomSwitchTimes(double tStart, double tmax, int count) {
  uint32_t seed = 22;
  auto next = [&] {
    // The uint32_t product wraps modulo 2^32, and dividing by 2^32 maps the seed into [0, 1). From
    // 22 the first seed is 2965067887, which gives about 0.6904.
    seed = seed * 134775813u + 1u;
    return seed / 4294967296.0;
  };
  std::vector<double> times;
  // The first interval is drawn before the first switch and each later one at the switch before
  // it. This order of draws must be kept, or the times no longer follow the sequence.
  double tS = tStart, interval = next() * tmax;
  for (int i = 0; i < count; ++i) {
    tS = tS + interval;
    times.push_back(tS);
    interval = next() * tmax;
  }
  return times;
}

TEST(Sources, RandomSequenceSwitchesAtTheGeneratorsIntervalsInEveryRun) {
  const double dt = 0.01;
  std::vector<long double> first;
  for (int runNo = 0; runNo < 2; ++runNo) {
    SimHarness h(dt);
    // The two runs start from different leftover seeds, so equal values show that the start of the
    // source sets the seed anew.
    h.sim.randomSeed = 12345u * (runNo + 1);  // left over from before; the run resets it
    h.block(1, 1, KindPNoGuard, 1.0);
    h.source(1, 1, SignalRandom, 1.0);
    ASSERT_EQ(h.begin(), RunStart::Ready);
    std::vector<long double> values;
    std::vector<double> flips;
    // The sequence begins at +1, so starting from 1 keeps the first step from being counted as a
    // flip.
    long double last = 1;
    for (int k = 0; k < 1000; ++k) {
      h.step();
      values.push_back(h.out(1, 1));
      if (h.out(1, 1) != last) flips.push_back(h.sim.SimTime);
      last = h.out(1, 1);
    }
    if (runNo == 0) {
      first = values;
      // A phase ends at the first step strictly beyond its end; intervals may be shorter than dt.
      std::vector<double> ends = RandomSwitchTimes(dt, 1.0, 8);
      ASSERT_GE(flips.size(), 3u);
      // With a start at 0.01 and a first interval of 0.6904 the phase ends at 0.7004, so the flip
      // is seen at t = 0.71. Later flips are not compared, as two ends within one step would
      // cancel out.
      EXPECT_GT(flips[0], ends[0]);
      EXPECT_LE(flips[0], ends[0] + dt + 1e-12);
    } else {
      EXPECT_EQ(values, first);
    }
  }
}

TEST(Sources, TwoRandomSourcesDrawAlternatelyFromOneGenerator) {
  SimHarness h(0.01);
  h.block(1, 1, KindPNoGuard, 1.0);
  h.block(1, 2, KindPNoGuard, 1.0);
  h.source(1, 1, SignalRandom, 1.0);
  h.source(1, 2, SignalRandom, 1.0);
  ASSERT_EQ(h.begin(), RunStart::Ready);
  h.step();
  // The second source reset the seed to 22 again: both drew the first number after 22.
  const double firstDraw = static_cast<uint32_t>(22u * 134775813u + 1u) / 4294967296.0;
  // rec is indexed by block number, and (1,1) and (1,2) are blocks 1 and 2. With a parameter of
  // 1.0 the interval equals the draw itself, and one step of 0.01 is too short to replace it.
  EXPECT_EQ(h.run().random.rec[1].interval, firstDraw);
  EXPECT_EQ(h.run().random.rec[2].interval, firstDraw);
}

// Writes the records as an external signal file at path.
std::string WriteExternalFile(const std::string& path, const std::vector<std::pair<long double, long double>>& recs) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  for (auto [a, b] : recs) {
    // A record is 32 bytes with the two values at offsets 0 and 16. Only 10 bytes of each are
    // copied, the size of an x87 extended value; the zeroed array fills the padding, whose content
    // would otherwise be undefined.
    unsigned char rec[32] = {};
    std::memcpy(rec, &a, 10);
    std::memcpy(rec + 16, &b, 10);
    std::fwrite(rec, 1, 32, f);
  }
  std::fclose(f);
  return path;
}

TEST(Sources, ExternalFileIsReadButItsValuesDoNotEnterTheSignal) {
  TestFolder folder("tavo_ext");
  const std::string path = WriteExternalFile((folder.path / "sim_ext_test.dta").string(), {{0.0L, 1.5L}, {1.0L, 2.5L}});
  SimHarness h(0.01);
  h.sim.externalFileName = path;
  h.sim.externalNamePreset = true;
  h.block(1, 1, KindPNoGuard, 1.0);
  h.block(1, 2, KindPNoGuard, 1.0);
  h.source(1, 1, SignalExternal, 300);
  h.source(1, 2, SignalStep, 1);
  ASSERT_EQ(h.begin(), RunStart::Ready);
  h.step(3);
  // The store holds the second and last record after three steps. That proves the file was read,
  // while the output below stays 0.
  EXPECT_EQ(h.sim.externalStore[0], 1.0L);
  EXPECT_EQ(h.sim.externalStore[1], 2.5L);
  EXPECT_EQ(static_cast<double>(h.out(1, 1)), 0.0);
  EXPECT_TRUE(h.sim.SimOK);
  // A file that vanishes during the run ends it after that step.
  std::remove(path.c_str());
  h.step();
  EXPECT_FALSE(h.sim.SimOK);
  EXPECT_NE(h.said().find("Datei nicht"), std::string::npos);
}

TEST(Sources, MissingExternalFileRefusesTheRun) {
  SimHarness h(0.01);
  // The name is preset but the file does not exist, so the run is refused at its start instead of
  // failing at a step.
  h.sim.externalFileName = std::string(TAVO_BINARY_DIR) + "/no_such_file.dta";
  h.sim.externalNamePreset = true;
  h.block(1, 1, KindPNoGuard, 1.0);
  h.source(1, 1, SignalExternal, 300);
  EXPECT_EQ(h.begin(), RunStart::Refused);
  // The semicolon comes from said(), which joins the box lines; the message itself stands on two
  // lines.
  EXPECT_NE(h.said().find("Datei nicht;gefunden"), std::string::npos) << h.said();
}

TEST(Sources, ExternalFileWithoutANameOnAConsoleIsReported) {
  SimHarness h(0.01);
  h.block(1, 1, KindPNoGuard, 1.0);
  h.source(1, 1, SignalExternal, 300);
  // Nothing is preset here and the recorder answers the question for a name with false, so begin()
  // has no file to open.
  EXPECT_EQ(h.begin(), RunStart::Refused);
  EXPECT_NE(h.said().find("kein Dateiname"), std::string::npos) << h.said();
}

}  // namespace
}  // namespace tavo

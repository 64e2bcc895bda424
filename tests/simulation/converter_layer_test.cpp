/*
 * Checks how voltages become converter codes and how the converter calls report success and
 * failure. DaCode is tested as a plain function, the other calls on a SimHarness whose ports read
 * zero, so every AD conversion here fails.
 */
#include "simulation/converter_layer.h"

#include <gtest/gtest.h>

#include "simulation/sim_harness.h"

namespace tavo {
namespace {

struct CodeCase {
  int channel;
  float volts;
  int32_t code;
};
// Without it the test framework would print a case as raw bytes.
void PrintTo(const CodeCase& c, std::ostream* os) { *os << "channel " << c.channel << ", " << c.volts << " V"; }

class DaCodes : public ::testing::TestWithParam<CodeCase> {};

TEST_P(DaCodes, InvertedCodesWithinTheConvertersRange) {
  const CodeCase c = GetParam();
  EXPECT_EQ(DaCode(c.channel, c.volts), c.code);
}

// Codes fall as the voltage rises. Channels 0 and 1 have 4096 steps over 20 V: -5 V gives 15 / 20
// * 4096 = 3072, and -10 V would give 4096 and is held at 4095. Channels 2 to 4 have 256 steps, so
// -5 V gives 192.
INSTANTIATE_TEST_SUITE_P(Cases, DaCodes,
                         ::testing::Values(CodeCase{0, 10.0f, 0}, CodeCase{0, 0.0f, 2048}, CodeCase{1, -5.0f, 3072},
                                           CodeCase{0, -10.0f, 4095}, CodeCase{1, -50.0f, 4095},
                                           CodeCase{0, 9.999f, 0}, CodeCase{0, 25.0f, 0},
                                           CodeCase{0, 0.0048828125f, 2047}, CodeCase{2, 10.0f, 0},
                                           CodeCase{3, 0.0f, 128}, CodeCase{4, -10.0f, 255},
                                           CodeCase{2, -5.0f, 192}, CodeCase{4, 1e30f, 0},
                                           CodeCase{4, -1e30f, 255}));

TEST(Converters, LowAndHighPortsOfATwelveBitCode) {
  // 2048 is written as low (2048 mod 16) * 16 = 0 and high 2048 div 16 = 128.
  EXPECT_EQ((DaCode(0, 0.0f) % 16) * 16, 0);
  EXPECT_EQ(DaCode(0, 0.0f) / 16, 128);
}

TEST(Converters, DaConvertAcceptsChannelsZeroToFour) {
  SimHarness h;
  for (int c = 0; c <= 4; ++c) EXPECT_TRUE(DaConvert(h.ctx, c, 1.0f)) << c;
  EXPECT_FALSE(DaConvert(h.ctx, 5, 1.0f));
  EXPECT_TRUE(h.sim.daSetUp);
}

TEST(Converters, AdConvertFailsOnPortsThatReadZero) {
  SimHarness h;
  // Starts away from 0 to show that a failed conversion writes 0.
  double v = 99;
  EXPECT_FALSE(AdConvert(h.ctx, 0, v));
  EXPECT_EQ(v, 0.0);
  EXPECT_TRUE(h.sim.adSetUp);
  v = 99;
  EXPECT_FALSE(AdConvert(h.ctx, 17, v));
  EXPECT_EQ(v, 0.0);
  EXPECT_FALSE(AdConvert(h.ctx, 16, v));  // does not fit the control byte
}

TEST(Converters, ReadAdChannelReportsAndSetsTheFault) {
  SimHarness h;
  AdChannelRecord& r = h.diagram.AdChannelTable[1];
  r.sample = 4;
  EXPECT_FALSE(ReadAdChannel(h.ctx, r));
  EXPECT_EQ(r.sample, 0.0L);
  EXPECT_TRUE(h.sim.ConverterFault);
  EXPECT_NE(h.said().find("AD_Wandler antwortet nicht! Abbruch!"), std::string::npos);
}

}  // namespace
}  // namespace tavo

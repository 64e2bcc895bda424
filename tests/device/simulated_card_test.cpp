#include "device/simulated_card.h"

#include <gtest/gtest.h>

#include <cmath>

#include "device/screen_device.h"
#include "simulation/converter_layer.h"
#include "simulation/sim_harness.h"
#include "support/scripted_host.h"

namespace tavo {
namespace {

// The converter layer on the simulated card, with a millisecond tick the test moves.
struct CardPorts : ConverterPorts {
  SimulatedCard card;
  uint32_t tick = 5000;
  uint8_t read(uint16_t port) override { return SimulatedCardRead(card, port, tick); }
  void write(uint16_t port, uint8_t value) override { SimulatedCardWrite(card, port, value, tick); }
};

struct SimulatedCardTest : ::testing::Test {
  SimHarness h;
  CardPorts ports;
  RunContext ctx{h.diagram, h.sim, h.events, ports};
  void SetUp() override { ResetSimulatedCard(ports.card, 1.0); }
  double readAd(int channel) {
    double v = -99;
    EXPECT_TRUE(AdConvert(ctx, channel, v)) << channel;
    return v;
  }
};

TEST_F(SimulatedCardTest, DaCodesAndTheirWayBackThroughTheAdResultPorts) {
  struct Case {
    int channel;
    float volts;
    int32_t code;   // on the D/A output
    double back;    // read on the A/D channel of the same number once the lag has settled
  } cases[] = {
      {0, 10.0f, 0, 4095 * (20.0 / 4096) - 10},  // +10 V is the top A/D code 4095
      {0, 0.0f, 2048, 0.0},
      {0, -5.0f, 3072, -5.0},
      {1, -5.0f, 3072, -5.0},
      {1, 2.5f, 1536, 2.5},
      {1, -10.0f, 4095, -10.0 + 20.0 / 4096},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(DaConvert(ctx, c.channel, c.volts));
    EXPECT_EQ(ports.card.daCode[c.channel], c.code) << c.channel << " " << c.volts;
    ports.tick += 60000;  // sixty time constants
    EXPECT_DOUBLE_EQ(readAd(c.channel), c.back) << c.channel << " " << c.volts;
  }
}

TEST_F(SimulatedCardTest, EightBitChannelsTakeTheirCodesAndFeedNoInput) {
  ASSERT_TRUE(DaConvert(ctx, 2, -5.0f));
  ASSERT_TRUE(DaConvert(ctx, 4, 10.0f));
  EXPECT_EQ(ports.card.daCode[2], 192);
  EXPECT_EQ(ports.card.daCode[3], 0);  // 3 and 4 share their port
  EXPECT_EQ(ports.card.daCode[4], 0);
  EXPECT_DOUBLE_EQ(SimulatedDaVolts(ports.card, 2), -5.0);
  ports.tick += 60000;
  for (int channel : {2, 3, 4, 15}) EXPECT_EQ(readAd(channel), 0.0) << channel;  // 0 V is code 2048
  EXPECT_EQ(SimulatedCardRead(ports.card, 0x701, ports.tick), 0x80 | 8);
  EXPECT_EQ(SimulatedCardRead(ports.card, 0x700, ports.tick), 0);
}

TEST_F(SimulatedCardTest, LagReachesSixtyThreePercentAfterOneTimeConstant) {
  struct Case {
    double timeConstant;
    uint32_t stepMs;  // the time between two accesses
  } cases[] = {{1.0, 1000}, {0.5, 10}, {2.0, 1}};
  for (const Case& c : cases) {
    ResetSimulatedCard(ports.card, c.timeConstant);
    SimulatedCardWrite(ports.card, 0x703, 0x92, ports.tick);  // the layer sets the mode once per process
    ASSERT_TRUE(DaConvert(ctx, 0, 8.0f));
    const uint32_t end = ports.tick + static_cast<uint32_t>(c.timeConstant * 1000);
    while (ports.tick < end) {
      ports.tick += c.stepMs;
      SimulatedCardRead(ports.card, 0x701, ports.tick);
    }
    const double expected = SimulatedDaVolts(ports.card, 0) * (1 - std::exp(-1.0));  // 5.056 V of 7.998 V
    EXPECT_NEAR(ports.card.plant[0], expected, 1e-9) << c.timeConstant;
    EXPECT_NEAR(readAd(0), expected, 20.0 / 4096) << c.timeConstant;
    EXPECT_EQ(ports.card.plant[1], 0.0);  // channel 1 got no input
  }
}

TEST_F(SimulatedCardTest, NoConversionWithoutTheModeWord) {
  SimulatedCardWrite(ports.card, 0x703, 0x80, ports.tick);
  SimulatedCardWrite(ports.card, 0x702, 2 + 1, ports.tick);
  EXPECT_EQ(SimulatedCardRead(ports.card, 0x701, ports.tick) & 0x80, 0);
  SimulatedCardWrite(ports.card, 0x703, 0x92, ports.tick);
  SimulatedCardWrite(ports.card, 0x702, 2 + 1, ports.tick);
  EXPECT_EQ(SimulatedCardRead(ports.card, 0x701, ports.tick) & 0x80, 0x80);
}

TEST_F(SimulatedCardTest, WrappedTickCounterAdvancesByTheGap) {
  ports.tick = 0xFFFFFF00u;
  ASSERT_TRUE(DaConvert(ctx, 1, -4.0f));
  ports.tick += 1000;  // wraps past 0
  SimulatedCardRead(ports.card, 0x701, ports.tick);
  EXPECT_NEAR(ports.card.plant[1], SimulatedDaVolts(ports.card, 1) * (1 - std::exp(-1.0)), 1e-9);
}

// The window's port layer: no card reads 0; the card chosen in the configuration answers, its
// lag advanced by the host's clock.
TEST(DeviceConverterPorts, NoCardReadsZeroAndTheSimulatedCardAnswers) {
  ScriptedHost host;
  Device d;
  AttachDevice(d, host);
  WriteConverterPort(d, 0x703, 0x92);
  WriteConverterPort(d, 0x702, 3);
  EXPECT_EQ(ReadConverterPort(d, 0x701), 0);

  UseSimulatedCard(d, 0.001);
  WriteConverterPort(d, 0x703, 0x92);
  WriteConverterPort(d, 0x70D, 0);  // D/A 0 to code 0: +10 V
  WriteConverterPort(d, 0x70C, 0);
  for (int i = 0; i < 50; ++i) host.processEvents();  // 50 ms of the virtual clock
  WriteConverterPort(d, 0x702, 3);
  EXPECT_EQ(ReadConverterPort(d, 0x701), 0x80 | 0x0F);
  EXPECT_EQ(ReadConverterPort(d, 0x700), 0xFF);
  EXPECT_EQ(ReadConverterPort(d, 96), 0);  // not one of the card's ports

  std::shared_ptr<SimulatedCard> card = d.card;
  UseSimulatedCard(d, 0.001);  // the same card stays, with its mode
  EXPECT_EQ(d.card, card);
  UseNoCard(d);
  EXPECT_EQ(ReadConverterPort(d, 0x701), 0);
}

}  // namespace
}  // namespace tavo

/*
 * Converts between volts and the codes of the converter card and moves them through its byte
 * ports. ReadAdChannel and WriteDaChannel are the entries for channel records: they call AdConvert
 * or DaConvert and turn a false result into a message and the ConverterFault flag. An input is
 * started, polled and read back, whereas an output is written without waiting for an answer.
 */
#include "simulation/converter_layer.h"

#include <cmath>

#include "diagram/diagram_model.h"
#include "simulation/run_context.h"
#include "simulation/simulation_state.h"

namespace tavo {

namespace {

constexpr int kPortAdLow = 0x700, kPortAdStatus = 0x701, kPortAdControl = 0x702, kPortMode = 0x703;
constexpr int kAdGain = 2;
constexpr uint8_t kModeWord = 146;
constexpr double kStep12 = 20.0 / 4096.0, kStep8 = 20.0 / 256.0;
constexpr int32_t kMid12 = 2048, kMid8 = 128;

int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

// Counts steps down from the middle code. On a 12-bit channel 0 V gives 2048, +5 V gives 2048 -
// 1024 = 1024, and -10 V gives 4096, which is cut to 4095.
int32_t DaCode(int channel, float value) {
  const bool eightBit = channel >= 2;
  const float step = eightBit ? static_cast<float>(kStep8) : static_cast<float>(kStep12);
  float x = value;
  // Values less than one step below +10 V are raised to it, so that they reach code 0.
  if (x > 10.0f - step) x = 10.0f;
  const long double r = std::rint(static_cast<long double>(x) / step);
  const int32_t mid = eightBit ? kMid8 : kMid12, top = eightBit ? 255 : 4095;
  // Clamp before converting, so that any value (even far outside the range) gives a valid code.
  const long double code = mid - r;
  // Written as a negation so that NaN also ends here and is not converted to an integer.
  if (!(code >= 0)) return 0;
  if (code > top) return top;
  return Clamp(static_cast<int32_t>(code), 0, top);
}

bool AdConvert(RunContext& ctx, int channel, double& value) {
  SimulationState& sim = ctx.sim;
  ConverterPorts& d = ctx.ports;
  if (!sim.adSetUp) {
    d.write(kPortMode, kModeWord);
    d.write(kPortAdControl, kAdGain);
    sim.adStep = kStep12;
    sim.adSetUp = true;
  }
  value = 0.0;
  if (channel < 0 || channel >= 16) return false;
  // Channel 15 gives 2 + 240 = 242, the largest control value that fits the byte.
  const uint8_t control = static_cast<uint8_t>(kAdGain + 16 * channel);
  d.write(kPortAdControl, control + 1);
  int reads = 0;
  uint8_t status = 0;
  bool done = false;
  while (reads < kAdPollLimit) {
    status = d.read(kPortAdStatus);
    ++reads;
    if (status & 0x80) {
      done = true;
      break;
    }
  }
  // Takes the start bit back after a timeout too, so that the next conversion can raise it again.
  d.write(kPortAdControl, control);
  // An answer on the very last permitted read still counts as a timeout.
  if (!done || reads >= kAdPollLimit) return false;
  // The status byte that ended the polling also carries the upper four bits. Status 0x8C with low
  // byte 0 is code 3072, hence 1024 steps or +5 V.
  const int32_t code = (status & 0x0F) * 256 + d.read(kPortAdLow);
  value = (code - 2048) * sim.adStep;
  return true;
}

bool DaConvert(RunContext& ctx, int channel, float value) {
  SimulationState& sim = ctx.sim;
  ConverterPorts& d = ctx.ports;
  if (!sim.daSetUp) {
    sim.daStep12 = kStep12;
    sim.daMid12 = kMid12;
    sim.daStep8 = kStep8;
    sim.daMid8 = kMid8;
    sim.daSetUp = true;
  }
  if (channel < 0 || channel > 4) return false;
  const int32_t code = DaCode(channel, value);
  switch (channel) {
    case 0:
    case 1: {
      const int low = channel == 0 ? 0x70C : 0x710;
      // The 12 bits sit left-justified in two bytes: code 1000 is sent as 128 in the low byte and
      // 62 in the high byte.
      d.write(low, static_cast<uint8_t>((code % 16) * 16));
      d.write(low + 1, static_cast<uint8_t>(code / 16));
      break;
    }
    case 2:
      d.write(0x714, static_cast<uint8_t>(code));
      break;
    default:
      d.write(0x715, static_cast<uint8_t>(code));
      break;
  }
  return true;
}

bool ReadAdChannel(RunContext& ctx, AdChannelRecord& record) {
  double v = 0;
  const bool ok = AdConvert(ctx, record.channel, v);
  // After a failure this stores 0, since AdConvert clears the value before it can fail.
  record.sample = v;
  if (!ok) {
    ReportMessage(ctx, RunEventKind::ConverterNoAnswer, "; AD_Wandler antwortet nicht! Abbruch! ;");
    ctx.sim.ConverterFault = true;
  }
  return ok;
}

bool WriteDaChannel(RunContext& ctx, const DaChannelRecord& record, double value) {
  const bool ok = DaConvert(ctx, record.channel, static_cast<float>(value));
  if (!ok) {
    ctx.sim.ConverterFault = true;
    ReportMessage(ctx, RunEventKind::ConverterNoAnswer, "; DA-Wandler hat nicht geantwortet! ;; Abbruch!;");
  }
  return ok;
}

}  // namespace tavo

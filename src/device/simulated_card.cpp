/*
 * Plays the converter card: a read or write first moves the two lags up to the caller's tick, then
 * acts on the port. That order matters, because the voltage held so far must drive the elapsed
 * time before a write replaces its code. A start bit converts at once and latches a 12-bit result,
 * which status and low-byte reads return in two pieces.
 */
#include "device/simulated_card.h"

#include <cmath>

namespace tavo {

namespace {

constexpr uint16_t kAdLow = 0x700, kAdStatus = 0x701, kAdControl = 0x702, kMode = 0x703;
constexpr uint16_t kDa0Low = 0x70C, kDa1Low = 0x710, kDa2 = 0x714, kDa34 = 0x715;
constexpr uint8_t kModeWord = 0x92;
constexpr double kStep12 = 20.0 / 4096.0, kStep8 = 20.0 / 256.0;

// The lags follow their inputs over the time since the last access.
void Advance(SimulatedCard& c, uint32_t tick) {
  // The first access only sets the reference tick, so the plant does not leap by whatever the
  // counter already shows.
  if (!c.clockStarted) {
    c.clockStarted = true;
    c.lastTick = tick;
    return;
  }
  const uint32_t elapsedMs = tick - c.lastTick;  // unsigned: a wrapped counter still gives the gap
  c.lastTick = tick;
  if (elapsedMs == 0) return;
  const double dt = elapsedMs / 1000.0;
  for (int k = 0; k < 2; ++k) {
    const double u = SimulatedDaVolts(c, k);
    if (c.timeConstant > 0) {
      // expm1 keeps precision when dt is tiny against the time constant; from 0 V towards 10 V
      // with T = 1, 1000 ms gives 6.32 V.
      c.plant[k] += (u - c.plant[k]) * -std::expm1(-dt / c.timeConstant);
    } else {
      c.plant[k] = u;
    }
  }
}

uint16_t AdCode(double volts) {
  const double code = 2048.0 + std::rint(volts / kStep12);
  // The negated test also catches NaN; +10 V gives 4096 and is cut to 4095.
  if (!(code >= 0)) return 0;
  return code > 4095 ? 4095 : static_cast<uint16_t>(code);
}

void Convert(SimulatedCard& c) {
  const int channel = c.control >> 4;
  // With T = 0 the plant is the wire itself and must follow a write at once.
  const double volts = channel < 2 ? (c.timeConstant > 0 ? c.plant[channel] : SimulatedDaVolts(c, channel)) : 0.0;
  c.result = AdCode(volts);
  c.done = true;
}

}  // namespace

void ResetSimulatedCard(SimulatedCard& card, double timeConstant) {
  card = SimulatedCard{};
  card.timeConstant = timeConstant;
}

double SimulatedDaVolts(const SimulatedCard& card, int channel) {
  if (channel < 0 || channel > 4) return 0;
  return channel < 2 ? (2048 - card.daCode[channel]) * kStep12 : (128 - card.daCode[channel]) * kStep8;
}

uint8_t SimulatedCardRead(SimulatedCard& card, uint16_t port, uint32_t tick) {
  Advance(card, tick);
  switch (port) {
    case kAdStatus:
      return static_cast<uint8_t>((card.done ? 0x80 : 0) | ((card.result >> 8) & 0x0F));
    case kAdLow:
      return static_cast<uint8_t>(card.result & 0xFF);
    default:
      return 0;
  }
}

void SimulatedCardWrite(SimulatedCard& card, uint16_t port, uint8_t value, uint32_t tick) {
  Advance(card, tick);
  switch (port) {
    case kMode:
      card.mode = value;
      return;
    case kAdControl:
      card.control = value;
      if (value & 1) {
        // Without the mode word done stays clear, so a caller polling the status sees no end.
        card.done = false;
        if (card.mode == kModeWord) Convert(card);
      }
      return;
    case kDa0Low:
    case kDa0Low + 1:
    case kDa1Low:
    case kDa1Low + 1: {
      const int k = port < kDa1Low ? 0 : 1;
      ((port & 1) ? card.high : card.low)[k] = value;
      // Each byte takes effect alone; high 0x80 with low 0 gives 2048, which is 0 V.
      card.daCode[k] = card.high[k] * 16 + card.low[k] / 16;
      return;
    }
    case kDa2:
      card.daCode[2] = value;
      return;
    case kDa34:
      card.daCode[3] = card.daCode[4] = value;
      return;
    default:
      return;
  }
}

}  // namespace tavo

// A converter card that is not there: it answers on the card's byte ports as the real card does and
// closes a loop of its own, so that a real-time run can be shown without hardware.
//
// Ports (the register map the converter layer drives):
//   0x703 write  mode register; the card converts only after it has been given 0x92
//   0x702 write  A/D control: gain code in bits 1..3, channel in bits 4..7; bit 0 starts a conversion
//   0x701 read   A/D status: bit 7 = conversion done, bits 0..3 = result bits 8..11
//   0x700 read   A/D result, low 8 bits
//   0x70C/0x70D  D/A channel 0 (12 bit): low port (code mod 16) x 16, high port code div 16
//   0x710/0x711  D/A channel 1, same layout
//   0x714        D/A channel 2 (8 bit);  0x715  D/A channels 3 and 4 (8 bit)
// Every other port reads 0 and ignores writes.
//
// The plant: D/A channel k drives A/D channel k (k = 0, 1) through a first-order lag
//   T dy/dt = u - y,  advanced exactly for the input held since the last port access:
//   y += (u - y)(1 - exp(-dt / T)),
// with dt from the caller's millisecond tick. The other A/D channels read 0 V. Voltages are the
// card's: +-10 V, 12-bit A/D code 2048 + v / (20/4096); D/A codes are inverted (+10 V is code 0).
#pragma once

#include <array>
#include <cstdint>

namespace tavo {

struct SimulatedCard {
  double timeConstant = 1.0;  // seconds; 0 wires the D/A channel straight to its A/D channel
  uint8_t mode = 0;           // last value of the mode register
  uint8_t control = 0;        // last A/D control byte
  bool done = false;          // status bit 7
  uint16_t result = 0;        // 12-bit code of the last conversion
  // The latched bytes of the two 12-bit channels (low, high) and the codes on all five outputs.
  std::array<uint8_t, 2> low{}, high{0x80, 0x80};
  std::array<int32_t, 5> daCode{2048, 2048, 128, 128, 128};
  std::array<double, 2> plant{};  // lag outputs in volts, seen by A/D channels 0 and 1
  uint32_t lastTick = 0;
  bool clockStarted = false;
};

constexpr double kDefaultCardTimeConstant = 1.0;

// A card just switched on: outputs at 0 V, plant at rest, no mode set.
void ResetSimulatedCard(SimulatedCard& card, double timeConstant);

// The card's side of ReadConverterPort and WriteConverterPort; tick is the host's millisecond
// counter (it may wrap).
uint8_t SimulatedCardRead(SimulatedCard& card, uint16_t port, uint32_t tick);
void SimulatedCardWrite(SimulatedCard& card, uint16_t port, uint8_t value, uint32_t tick);

// The voltage on D/A output 0..4 for the code written there.
double SimulatedDaVolts(const SimulatedCard& card, int channel);

}  // namespace tavo

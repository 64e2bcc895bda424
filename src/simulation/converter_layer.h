// The analogue converter card: A/D inputs and D/A outputs over the card's byte ports.
// Port map: 0x700 A/D low byte, 0x701 A/D status (bit 7 done, bits 0..3 high nibble), 0x702 A/D
// control (gain 2 + 16 x channel, bit 0 starts), 0x703 mode register; D/A channel 0 at 0x70C/0x70D
// and 1 at 0x710/0x711 (12 bit), channel 2 at 0x714 and channels 3, 4 at 0x715 (8 bit).
// Output codes are inverted: +10 V is code 0.
#pragma once

#include <cstdint>

namespace tavo {

struct RunContext;
struct AdChannelRecord;
struct DaChannelRecord;

constexpr int kAdPollLimit = 1000;

// Reads the record's channel into its sample value; on failure shows the converter's message and
// sets ConverterFault.
bool ReadAdChannel(RunContext& ctx, AdChannelRecord& record);
// Writes value to the record's channel; on failure sets ConverterFault and shows the message.
bool WriteDaChannel(RunContext& ctx, const DaChannelRecord& record, double value);

// One conversion of A/D channel 0..15 (16 does not fit the control byte and fails like 17 and up).
bool AdConvert(RunContext& ctx, int channel, double& value);
// Writes value to D/A channel 0..4.
bool DaConvert(RunContext& ctx, int channel, float value);

// The code DaConvert writes for value on a channel (12 bit for 0, 1; 8 bit for 2..4).
int32_t DaCode(int channel, float value);

}  // namespace tavo

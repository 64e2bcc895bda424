// The signal sources: their set-up when a run starts and their value at each evaluation.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

#include "simulation/run_tables.h"

namespace tavo {

struct RunContext;

enum class SourceSetUp {
  Attached,  // the block's SimBlock carries the source
  None,      // no source the simulation knows
  Refused,   // a number outside its table; the message has been shown
  NotFound,  // the external file could not be opened; SimOK is false
};

bool IsSimulatedSource(uint8_t kind);

// Sets up the source of the cell (col, row) for block. Asks for the external file name unless
// ctx.sim.externalNamePreset is set.
SourceSetUp SetUpSource(RunContext& ctx, int32_t block, int col, int row);

// Writes the block's SourceValue for the current SimTime. intermediate: an evaluation inside the
// step; only the final one samples the A/D converter.
void EvaluateSource(RunContext& ctx, int32_t block, bool intermediate);

// The values of the sources that depend only on the time t (and the ramp on the value it froze
// at); EvaluateSource and the written-out final pass of SimulationStep both use them.
constexpr long double kTwoPi = 6.283185307179586477L;
// Rises as t / T1 and freezes at the last value below either limit.
inline long double RampValue(const RampState& s, long double t, long double previous) {
  return t < s.tE && std::fabs(t / s.T1) < s.M ? t / s.T1 : previous;
}
inline long double SineValue(const SineState& s, long double t) { return std::sin(kTwoPi * s.f * t); }
inline long double ImpulseValue(const ImpulseState& s, long double t) { return t <= s.d ? s.A : 0.0L; }

// The shared generator: seed := seed * 134775813 + 1, result seed / 2^32 in [0, 1).
double NextRandom(RunContext& ctx);

// Reads the external file into the store: true when it could be opened. Shows the not-found box and
// clears SimOK when not.
bool ReadExternalFile(RunContext& ctx);

}  // namespace tavo

// The update rules of the transfer elements: set-up of a block's state record from its cell, reset of
// the dynamic state, and one update from BlockInput to BlockOutput.
#pragma once

#include <cstdint>
#include <string>

#include "simulation/run_tables.h"

namespace tavo {

struct RunContext;

enum class SetUpResult {
  Created,  // the block was appended to the block table
  Ignored,  // the cell holds no element the simulation knows
  Refused,  // the parameters cannot be simulated; the message has been shown
};

// True for the element kinds the simulation knows.
bool IsSimulatedKind(uint8_t kind);

// Appends the block at (col, row) to the block table of the current run: raises blockCount by one,
// creates the kind's state record and fills the SimBlock. A band filter above half the sampling rate
// is corrected with a message and still created; parameters that give no finite coefficient are
// refused with a message.
SetUpResult SetUpElement(RunContext& ctx, int col, int row, int32_t& blockCount);
void ResetElement(RunContext& ctx, int32_t block);
void UpdateElement(RunContext& ctx, int32_t block);

// The P element with delay safeguard: a lag of time constant dt/2 in sub-steps of dt/20.
inline long double StepPGuard(PGuardState& s, long double x) {
  const long double y = s.a * (x + s.x1) + s.b * s.y1;
  s.y1 = y;
  s.x1 = x;
  return y;
}
// The lag: y = a (x + x1) + b y1, the state rounded to double when stored.
inline long double StepPT1(PT1State& s, long double x) {
  const long double a = s.a, b = s.b;
  const long double y = a * (x + s.x1) + b * s.y1;
  s.y1 = y;
  s.x1 = x;
  return y;
}
// The P element without safeguard: y = K x.
inline long double StepPNoGuard(const PNoGuardState& s, long double x) { return s.K * x; }

// The text of the band filter's message for the time step dt.
std::string BandFilterMessage(bool bandStop, double dt);

}  // namespace tavo

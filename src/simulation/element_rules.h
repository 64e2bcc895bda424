// The update rules of the transfer elements: set-up of a block's state record from its cell, reset of
// the dynamic state, and one update from BlockInput to BlockOutput.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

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

// The update rule of every kind, from the block's input x (and, where the rule needs them, its last
// output yPrev and the time step dt) to its new output. UpdateElement and the written-out final pass
// of SimulationStep both use them, so that both give the same bits.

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
// y = c (x + x1) + y1
inline long double StepIntegrator(IState& s, long double x) {
  const long double y = s.c * (x + s.x1) + s.one * s.y1;
  s.y1 = y;
  s.x1 = x;
  return y;
}
// y = the input of n evaluations before
inline long double StepDeadTime(DeadTimeState& s, long double x) {
  s.buffer[s.writeIndex] = x;
  const long double y = s.buffer[s.readIndex];
  s.writeIndex = s.writeIndex == kDeadTimeBuffer - 1 ? 0 : s.writeIndex + 1;
  s.readIndex = s.readIndex == kDeadTimeBuffer - 1 ? 0 : s.readIndex + 1;
  return y;
}
// y = (x - x1) TD / dt
inline long double StepDerivative(DState& s, long double x, long double dt) {
  const long double y = (x - s.x1) * s.TD / dt;
  s.x1 = x;
  return y;
}
// y = KR x + trapezoidal integral + backward difference
inline long double StepPID(PIDState& s, long double x, long double dt) {
  const long double yI = s.c * (x + s.x1) + s.one * s.yI1;
  s.yI1 = yI;
  const long double y = s.KR * x + yI + (x - s.x1) * s.TD / dt;
  s.x1 = x;
  return y;
}
inline long double StepSampleHold(SampleHoldState& s, long double x, long double dt) {
  s.counter = s.counter + dt;
  if (s.counter >= s.TA) {
    s.counter = 0;
    s.held = x;
  }
  return s.held;
}
inline long double StepILimited(ILimitedState& s, long double x, long double yPrev) {
  long double y;
  if ((yPrev < s.upper && x > 0) || (yPrev > s.lower && x < 0)) {
    y = s.c * (x + s.x1) + s.one * s.y1;
  } else {
    y = yPrev;  // held at a limit, or no input
  }
  if (!(y <= s.upper)) y = s.upper;
  if (y < s.lower) y = s.lower;
  s.y1 = y;
  s.x1 = x;
  return y;
}
// y = KR x + trapezoidal integral
inline long double StepPI(PIState& s, long double x) {
  const long double one = s.one;
  const long double yI = s.c * (x + s.x1) + one * s.yI1;
  s.yI1 = yI;
  s.x1 = x;
  return s.KR * x + yI;
}
// y = KR (x + Tv dx/dt)
inline long double StepPD(PDState& s, long double x, long double dt) {
  const long double y = s.KR * (x + (x - s.x1) * s.Tv / dt);
  s.x1 = x;
  return y;
}
inline long double StepTwoPoint(const TwoPointState& s, long double x, long double yPrev) {
  if (x >= s.h) return 1;
  if (x < -s.h) return 0;
  return yPrev;
}
// y = b0 x + b2 x2 + a1 y1 + a2 y2, then the delay line moves on.
inline long double BandUpdate(BandState& s, long double x) {
  const long double b0 = s.b0, b2 = s.b2, a1 = s.a1, a2 = s.a2;
  const long double y = b0 * x + b2 * s.x2 + a1 * s.y1 + a2 * s.y2;
  s.x2 = s.x1;
  s.x1 = x;
  s.y2 = s.y1;
  s.y1 = y;
  return y;
}
inline long double StepBacklashLeft(const BacklashState& s, long double x) {
  const long double a = s.a;
  return x <= a ? x - a : 0.0L;
}
inline long double StepBacklashRight(const BacklashState& s, long double x) {
  const long double a = s.a;
  return x >= a ? x - a : 0.0L;
}

// The update of a block of kind Kind with state record r (every kind but D/A, which writes to the
// converter card).
template <uint8_t Kind>
inline long double KindUpdate(SimulationRun& run, int32_t r, long double x, long double yPrev, long double dt) {
  if constexpr (Kind == KindPT1) return StepPT1(run.pt1.rec[r], x);
  if constexpr (Kind == KindP) return StepPGuard(run.pGuard.rec[r], x);
  if constexpr (Kind == KindI) return StepIntegrator(run.integrator.rec[r], x);
  if constexpr (Kind == KindDeadTime) return StepDeadTime(run.deadTime.rec[r], x);
  if constexpr (Kind == KindD) return StepDerivative(run.derivative.rec[r], x, dt);
  if constexpr (Kind == KindPNoGuard) return StepPNoGuard(run.pNoGuard.rec[r], x);
  if constexpr (Kind == KindPID) return StepPID(run.pid.rec[r], x, dt);
  if constexpr (Kind == KindSampleHold) return StepSampleHold(run.sampleHold.rec[r], x, dt);
  if constexpr (Kind == KindILimited) return StepILimited(run.iLimited.rec[r], x, yPrev);
  if constexpr (Kind == KindPI) return StepPI(run.pi.rec[r], x);
  if constexpr (Kind == KindPD) return StepPD(run.pd.rec[r], x, dt);
  if constexpr (Kind == KindTwoPoint) return StepTwoPoint(run.twoPoint.rec[r], x, yPrev);
  if constexpr (Kind == KindBandPass) return BandUpdate(run.bandPass.rec[r], x);
  if constexpr (Kind == KindBandStop) return x - BandUpdate(run.bandStop.rec[r], x);
  if constexpr (Kind == KindBacklashLeft) return StepBacklashLeft(run.backlashLeft.rec[r], x);
  if constexpr (Kind == KindBacklashRight) return StepBacklashRight(run.backlashRight.rec[r], x);
  static_assert(Kind != KindDA && Kind != KindNone);
}

// The kinds KindUpdate knows, in the order the written-out final pass groups them.
using UpdatedKinds = std::integer_sequence<uint8_t, KindPT1, KindI, KindPI, KindP, KindPNoGuard, KindPD, KindD, KindPID,
                                           KindDeadTime, KindSampleHold, KindILimited, KindTwoPoint, KindBandPass,
                                           KindBandStop, KindBacklashLeft, KindBacklashRight>;

// Calls f(std::integral_constant<uint8_t, kind>) when KindUpdate knows kind; false when not.
template <typename F>
inline bool WithUpdatedKind(uint8_t kind, F&& f) {
  return [&]<uint8_t... K>(std::integer_sequence<uint8_t, K...>) {
    return ((kind == K ? (f(std::integral_constant<uint8_t, K>{}), true) : false) || ...);
  }(UpdatedKinds{});
}

// The text of the band filter's message for the time step dt.
std::string BandFilterMessage(bool bandStop, double dt);

}  // namespace tavo

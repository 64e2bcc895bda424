// Element rules. Lags and integrals use the trapezoidal rule (bilinear transform), derivatives the
// backward difference, the band filters the bilinear transform with prewarping. Arithmetic is done in
// long double; a record field declared double rounds the value when it is stored. A product of
// two double fields would be computed in double, so such fields are widened before they meet.
#include "simulation/element_rules.h"

#include <cassert>
#include <cmath>
#include <cstdio>

#include "diagram/diagram_model.h"
#include "diagram/element_kinds.h"
#include "simulation/converter_layer.h"
#include "simulation/run_context.h"
#include "simulation/simulation_state.h"

namespace tavo {

namespace {

constexpr long double kPi = 3.1415926535897932385L;

const char* const kDivisionByZero = " Division durch Null! ;";

// Short names for the refusal messages.
const char* KindTitle(uint8_t kind) {
  const ElementKindFacts* k = KindFacts(kind);
  return k ? k->title : "";
}

// Raises the count first, so records are numbered from 1 and the new count is the index callers
// store. The record is cleared because the table may still hold values of an earlier use.
template <typename Table>
auto& NewRecord(Table& t) {
  assert(t.count < Table::capacity);  // the limit check runs before set-up
  ++t.count;
  t.rec[t.count] = {};
  return t.rec[t.count];
}

bool Finite(long double v) { return std::isfinite(v); }

// The filter coefficients of a band-pass or band-stop from its centre frequency fm (lowered below
// half the step rate when it was not) and its bandwidth B.
void BandCoefficients(BandState& s, long double dt) {
  // Prewarping: tan(pi f dt) / (pi dt) moves the frequency so that the bilinear transform puts the
  // centre back at fm. With dt = 0.01 and fm = 25 the tangent is 1 and fmw is about 31.83.
  const long double fmw = std::sin(kPi * s.fm * dt) / std::cos(kPi * s.fm * dt) / dt / kPi;
  const long double Bw = std::sin(kPi * s.B * dt) / std::cos(kPi * s.B * dt) / dt / kPi;
  long double u = 1.0L / (kPi * fmw);
  long double v = u * u * kPi * Bw;
  u = u / dt;
  // Q equals 1 / tan(pi fm dt) squared and P equals Q tan(pi B dt). For fm = 25 and dt = 0.01, Q
  // is 1 and a1 therefore vanishes.
  const long double Q = u * u;
  const long double P = v / dt;
  const long double D = P + 1.0L + Q;
  // With b2 = -b0 a constant input is blocked, while the gain at the centre frequency is K. The
  // signs of a1 and a2 fit BandUpdate, which adds both feedback terms.
  s.b0 = s.K * P / D;
  s.b1 = 0;
  s.b2 = -s.b0;
  s.a1 = 2.0L * (Q - 1.0L) / D;
  s.a2 = (P - 1.0L - Q) / D;
}

}  // namespace

// These are the kinds of UpdatedKinds plus KindDA. A new kind needs an entry here, a case in
// SetUpElement and a rule in KindUpdate.
bool IsSimulatedKind(uint8_t kind) {
  switch (kind) {
    case KindPT1: case KindP: case KindI: case KindDeadTime: case KindD: case KindPNoGuard:
    case KindPID: case KindSampleHold: case KindDA: case KindILimited: case KindPI: case KindPD:
    case KindTwoPoint: case KindBandPass: case KindBandStop: case KindBacklashLeft:
    case KindBacklashRight:
      return true;
    default:
      return false;
  }
}

std::string BandFilterMessage(bool bandStop, double dt) {
  char q[64];
  std::snprintf(q, sizeof q, "%8.4f", static_cast<double>(1.0L / (2.0L * dt)));
  // In the band-pass text the literal is split after \xDF, because the f that follows is a hex
  // digit and would be read as part of the escape.
  std::string m = bandStop ? "; Bandsperrenfehler! ;; Abtasttheorem verletzt! ; Die Mittenfrequenz mu\xDF kleiner als ;"
                           : "; Bandpa\xDF""fehler! ;; Abtasttheorem verletzt! ; Die Mittenfrequenz mu\xDF kleiner als ;";
  m += q;
  m += " Hz sein;;";
  m += " Mittenfrequenz wird auf ";
  m += q;
  m += "/3 gesetzt! ";
  return m;
}

// Each case fills a state record and leaves its number in index; the block itself is appended only
// after all checks, so a refusal leaves blockCount unchanged. The caller must have made sure that
// the tables have room.
SetUpResult SetUpElement(RunContext& ctx, int col, int row, int32_t& blockCount) {
  const ElementCell& cell = Element(ctx.diagram, col, row);
  if (!IsSimulatedKind(cell.kind)) return SetUpResult::Ignored;
  SimulationRun& run = *ctx.sim.run;
  const long double dt = ctx.diagram.IterationInterval;
  const long double p1 = cell.param1, p2 = cell.param2, p3 = cell.param3;
  int32_t index = 0;
  // Zero parameters are not tested one by one: a division by zero yields infinity or NaN, which
  // the cases detect in the results and report together at the end.
  bool finite = true;

  switch (cell.kind) {
    case KindPT1: {
      PT1State& s = NewRecord(run.pt1);
      s.T = cell.param1;
      s.KP = cell.param2;
      // With T = 0.1, KP = 2 and dt = 0.01, a is 0.0952 and b is 0.9048; a constant input then
      // settles at 2a / (1 - b) = 2 times its value. T = 0 is accepted: b becomes -1 and the
      // output is KP x.
      s.a = s.KP * dt / (2.0L * s.T + dt);
      s.aCopy = s.a;
      s.b = (s.T - dt / 2.0L) / (s.T + dt / 2.0L);
      finite = Finite(s.a) && Finite(s.b);
      index = run.pt1.count;
      break;
    }
    case KindP: {
      PGuardState& s = NewRecord(run.pGuard);
      s.K = p1;
      // The step cancels out of the coefficients: for any usable dt, a is K / 21 and b is 19 / 21,
      // which gives a final gain of K.
      s.h = dt / 20.0L;
      s.Tp = dt * 10.0L / 20.0L;
      s.a = s.K * s.h / (2.0L * s.Tp + s.h);
      s.aCopy = s.a;
      s.b = (s.Tp - s.h / 2.0L) / (s.h / 2.0L + s.Tp);
      finite = Finite(s.a) && Finite(s.b);
      index = run.pGuard.count;
      break;
    }
    case KindI: {
      IState& s = NewRecord(run.integrator);
      s.TI = p1;
      // Half a step per input value, since the rule adds the present and the last input. TI = 2
      // and dt = 0.01 give c = 0.0025, so a constant input of 1 adds 0.005 per step. TI = 0 makes
      // c non-finite and is refused.
      s.c = (dt / 2.0L) / s.TI;
      s.cCopy = s.c;
      // Factor of the previous sum in StepIntegrator. NewRecord leaves it at 0, and without this
      // line the integral would forget its past at every step.
      s.one = 1;
      finite = Finite(s.c);
      index = run.integrator.count;
      break;
    }
    case KindDeadTime: {
      DeadTimeState& s = NewRecord(run.deadTime);
      s.Tt = p1;
      const long double n = std::rint(s.Tt / dt);
      // The negated comparison also refuses NaN, as from 0 / 0.
      if (!(n <= kDeadTimeBuffer)) {
        // A longer delay would read before the buffer; refuse instead of reading outside it.
        --run.deadTime.count;
        ReportRefusal(ctx, "Totzeit zu gro\xDF!", col, row, " Tt/dt h\xF6""chstens 4001 ;");
        return SetUpResult::Refused;
      }
      s.buffer.fill(0.0);
      s.writeIndex = 0;
      // Both indices advance together, so their distance is the delay. For n = 5 reading starts
      // five places before the end, yields five zeros and then wraps to the first value written.
      // For n = 0 the value just written is read back at once.
      s.readIndex = n <= 0 ? 0 : static_cast<int32_t>(kDeadTimeBuffer - n);
      if (s.readIndex > kDeadTimeBuffer - 1) s.readIndex = 0;
      index = run.deadTime.count;
      break;
    }
    case KindD: {
      DState& s = NewRecord(run.derivative);
      s.TD = p1;
      // StepDerivative divides by dt at each update, so the quotient is tested here although it is
      // not stored.
      finite = Finite(s.TD / dt);
      index = run.derivative.count;
      break;
    }
    case KindPNoGuard: {
      PNoGuardState& s = NewRecord(run.pNoGuard);
      s.K = p1;
      finite = Finite(s.K);
      index = run.pNoGuard.count;
      break;
    }
    case KindPID: {
      PIDState& s = NewRecord(run.pid);
      s.KR = p1;
      // The proportional gain acts on all three parts. KR = 2, p2 = 4 and dt = 0.01 give TI = 2
      // and c = 0.0025, so an input of 1 adds 0.005 per step, which is KR dt / p2.
      s.TI = p2 / s.KR;
      s.TD = s.KR * p3;
      s.c = (dt / 2.0L) / s.TI;
      s.cCopy = s.c;
      s.one = 1;
      // KR = 0 leaves TI infinite but c = 0: the output is then 0, as the controller's formula says.
      finite = Finite(s.c) && Finite(s.KR) && Finite(s.TD / dt);
      index = run.pid.count;
      break;
    }
    case KindSampleHold: {
      SampleHoldState& s = NewRecord(run.sampleHold);
      s.TA = cell.param1;
      // Starts the counter p2 short of the period, so the first sample falls about p2 after the
      // start and later ones follow at the period TA.
      s.counter = p1 - p2;
      s.held = 0;
      index = run.sampleHold.count;
      break;
    }
    case KindDA: {
      const long double n = std::rint(p1);
      // NaN fails both comparisons and is refused as well.
      if (!(n >= 1 && n <= kDaChannels)) {
        ReportRefusal(ctx, "DA-Wandler-Nummer falsch!", col, row, " erlaubt sind 1 bis 4 ;");
        return SetUpResult::Refused;
      }
      ++run.daCount;
      ++run.daElements;
      // A D/A block has no state record: its index is the channel number itself, with which
      // UpdateElement looks up DaChannelTable.
      index = static_cast<int32_t>(n);
      break;
    }
    case KindILimited: {
      ILimitedState& s = NewRecord(run.iLimited);
      s.TI = p1;
      s.upper = p2;
      s.lower = p3;
      s.c = (dt / 2.0L) / s.TI;
      s.cCopy = s.c;
      s.one = 1;
      finite = Finite(s.c);
      index = run.iLimited.count;
      break;
    }
    case KindPI: {
      PIState& s = NewRecord(run.pi);
      s.KR = cell.param1;
      // KR = 0 passes the finite test when p2 is not 0: TI is infinite, c is 0 and the output
      // stays 0.
      s.TI = p2 / p1;
      s.c = (dt / 2.0L) / s.TI;
      s.cCopy = s.c;
      s.one = 1;
      finite = Finite(s.c) && Finite(s.KR);
      index = run.pi.count;
      break;
    }
    case KindPD: {
      PDState& s = NewRecord(run.pd);
      s.KR = cell.param1;
      s.Tv = cell.param2;
      finite = Finite(s.KR) && Finite(s.Tv / dt);
      index = run.pd.count;
      break;
    }
    case KindTwoPoint: {
      TwoPointState& s = NewRecord(run.twoPoint);
      // The parameter is given in hundredths: 5 gives h = 0.05, so the output becomes 1 from 0.05
      // upwards, 0 below -0.05 and keeps its last value in between.
      s.h = p1 / 100.0L;
      index = run.twoPoint.count;
      break;
    }
    case KindBandPass:
    case KindBandStop: {
      const bool stop = cell.kind == KindBandStop;
      BandState& s = NewRecord(stop ? run.bandStop : run.bandPass);
      // A band-stop is the input minus a band-pass, as KindUpdate computes it. Only with gain 1
      // does the centre frequency cancel.
      s.K = stop ? 1.0 : cell.param1;
      s.fm = cell.param2;
      s.B = cell.param3;
      // A centre frequency equal to half the sampling rate is caught too, because the tangent in
      // BandCoefficients has its pole there. For dt = 0.01 the limit is 50.
      if (!(1.0L / (2.0L * dt) > s.fm)) {
        ReportMessage(ctx, RunEventKind::BandFilterCorrected, BandFilterMessage(stop, ctx.diagram.IterationInterval));
        s.fm = (1.0L / dt) / 3.0L;
      }
      // Must follow the correction of fm, since the coefficients are worked out from the stored
      // value.
      BandCoefficients(s, dt);
      finite = Finite(s.b0) && Finite(s.a1) && Finite(s.a2);
      index = stop ? run.bandStop.count : run.bandPass.count;
      break;
    }
    case KindBacklashLeft:
    case KindBacklashRight: {
      auto& table = cell.kind == KindBacklashLeft ? run.backlashLeft : run.backlashRight;
      BacklashState& s = NewRecord(table);
      s.a = cell.param1;
      index = table.count;
      break;
    }
    default:
      return SetUpResult::Ignored;
  }

  if (!finite) {
    ReportRefusal(ctx, KindTitle(cell.kind), col, row, kDivisionByZero);
    return SetUpResult::Refused;
  }
  // Raised before use, so blocks are numbered from 1.
  ++blockCount;
  SimBlock& b = ctx.sim.SimBlockTable[blockCount];
  b.elementKind = cell.kind;
  b.elementIndex = index;
  b.sourceKind = SignalNone;
  b.sourceParam = 0;
  return SetUpResult::Created;
}

// Clears what the update rules remember and leaves the coefficients from SetUpElement in place.
// BlockOutput is not touched, although StepILimited and StepTwoPoint take their previous output
// from it.
void ResetElement(RunContext& ctx, int32_t block) {
  SimulationRun& run = *ctx.sim.run;
  const SimBlock& b = ctx.sim.SimBlockTable[block];
  const int32_t i = b.elementIndex;
  switch (b.elementKind) {
    case KindPT1: run.pt1.rec[i].y1 = 0; run.pt1.rec[i].x1 = 0; break;
    case KindP: run.pGuard.rec[i].y1 = 0; run.pGuard.rec[i].x1 = 0; break;
    case KindI: run.integrator.rec[i].y1 = 0; run.integrator.rec[i].x1 = 0; break;
    case KindPID: run.pid.rec[i].yI1 = 0; run.pid.rec[i].x1 = 0; break;
    case KindILimited: run.iLimited.rec[i].y1 = 0; run.iLimited.rec[i].x1 = 0; break;
    case KindPI: run.pi.rec[i].yI1 = 0; run.pi.rec[i].x1 = 0; break;
    case KindDeadTime: {
      DeadTimeState& s = run.deadTime.rec[i];
      s.writeIndex = 0;
      for (int k = 0; k <= s.readIndex; ++k) s.buffer[k] = 0;
      break;
    }
    case KindD: run.derivative.rec[i].x1 = 0; break;
    case KindPD: run.pd.rec[i].x1 = 0; break;
    case KindSampleHold: run.sampleHold.rec[i].held = 0; break;
    case KindBandPass:
    case KindBandStop: {
      BandState& s = b.elementKind == KindBandPass ? run.bandPass.rec[i] : run.bandStop.rec[i];
      s.x1 = s.x2 = s.y1 = s.y2 = 0;
      break;
    }
    default:
      break;  // 6, 9, 103, 107, 108 keep nothing of their own
  }
}

// Computes one block from its current BlockInput. The previous output is read before the new one
// overwrites it, because the two-point and the limited integral rules depend on it.
void UpdateElement(RunContext& ctx, int32_t block) {
  SimulationState& sim = ctx.sim;
  SimulationRun& run = *sim.run;
  const SimBlock& b = sim.SimBlockTable[block];
  const int32_t i = b.elementIndex;
  const long double x = run.BlockInput[block];
  const long double yPrev = run.BlockOutput[block];
  const long double dt = ctx.diagram.IterationInterval;
  long double y = 0;

  // Handled apart from KindUpdate because it reaches the card. The input is passed on as the
  // output in each step, but the card is written only in a converter cycle.
  if (b.elementKind == KindDA) {
    y = x;
    if (sim.ConverterCycle) {
      sim.daLastWritten[i] = x;
      if (!WriteDaChannel(ctx, ctx.diagram.DaChannelTable[i], static_cast<double>(x))) {
        ReportMessage(ctx, RunEventKind::ConverterMissing, "; Kein DA-Wandler gefunden ! ;");
      }
    }
  } else if (!WithUpdatedKind(b.elementKind, [&](auto kind) { y = KindUpdate<kind()>(run, i, x, yPrev, dt); })) {
    // A kind without a rule leaves its BlockOutput as it was.
    return;
  }
  run.BlockOutput[block] = y;
}

}  // namespace tavo

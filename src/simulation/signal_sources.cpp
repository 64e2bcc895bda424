/*
 * Sets up the signal source of a block and computes its value as the run goes on. SetUpSource
 * checks the diagram cell, fills a state record where the kind needs one, and ties it to the block
 * through sourceKind and sourceParam; EvaluateSource follows that tie and writes SourceValue.
 * SourceValue is also memory: ramp, rectangle and random sources work from the value they left
 * there, so overwriting it between evaluations would change the signal. Random sources share one
 * seed, and an external file that cannot be opened clears SimOK.
 */
#include "simulation/signal_sources.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "diagram/diagram_model.h"
#include "simulation/converter_layer.h"
#include "simulation/run_context.h"
#include "simulation/simulation_state.h"
#include "text/output_file.h"
#include "text/text_trim.h"

namespace tavo {

namespace {

static_assert(LDBL_MANT_DIG == 64, "the external file holds 80-bit reals");

constexpr int kRecordSize = 32;

// Counts up before storing, so the first record lands in slot 1 and the new count is the index
// that SetUpSource keeps as sourceParam.
template <typename Table>
auto& NewRecord(Table& t) {
  ++t.count;  // one record per block at most, and a table holds 300
  t.rec[t.count] = {};
  return t.rec[t.count];
}

// A value fills only the first 10 bytes of its 16-byte half of the record; memcpy puts no
// alignment demand on the byte buffer.
long double ReadExtended(const unsigned char* bytes) {
  long double v = 0;
  std::memcpy(&v, bytes, 10);
  return v;
}


}  // namespace

bool IsSimulatedSource(uint8_t kind) {
  switch (kind) {
    case SignalStep: case SignalRamp: case SignalSine: case SignalRectangle: case SignalRandom:
    case SignalImpulse: case SignalAD: case SignalExternal:
      return true;
    default:
      return false;
  }
}

// The unsigned product wraps at 2^32, which is the generator's modulus. From seed 22 the next seed
// is 2965067887, giving about 0.6904.
double NextRandom(RunContext& ctx) {
  uint32_t& seed = ctx.sim.randomSeed;
  seed = seed * 134775813u + 1u;
  return static_cast<double>(seed) * (1.0 / 4294967296.0);
}

bool ReadExternalFile(RunContext& ctx) {
  SimulationState& sim = ctx.sim;
  // Cleared first, so a file shorter than one record still succeeds, with zeros instead of values
  // from an earlier read.
  sim.externalStore = {};
  // A pipe or a device is no signal file: it might never end, or never answer.
  std::string reason;
  const int fd = OpenRegularFile(sim.externalFileName, reason);
  if (fd < 0) {
    sim.SimOK = false;
    ReportBox(ctx, RunEventKind::ExternalFileMissing, {"Datei nicht", "gefunden", "", "Taste!"});
    return false;
  }
  // The values of the last whole record count.
  struct stat st {};
  unsigned char record[kRecordSize];
  if (::fstat(fd, &st) == 0 && st.st_size >= static_cast<off_t>(kRecordSize)) {
    // Integer division drops a partial tail: with 100 bytes, 100 / 32 = 3, so the record at offset
    // 64 is read and the last 4 bytes are ignored.
    const off_t last = (st.st_size / static_cast<off_t>(kRecordSize) - 1) * static_cast<off_t>(kRecordSize);
    if (::pread(fd, record, kRecordSize, last) == static_cast<ssize_t>(kRecordSize)) {
      sim.externalStore[0] = ReadExtended(record);
      sim.externalStore[1] = ReadExtended(record + 16);
    }
  }
  ::close(fd);
  return true;
}

SourceSetUp SetUpSource(RunContext& ctx, int32_t block, int col, int row) {
  const SignalCell& cell = Signal(ctx.diagram, col, row);
  SimulationRun& run = *ctx.sim.run;
  SimBlock& b = ctx.sim.SimBlockTable[block];
  // Stays SignalNone until the source is accepted, so after an early return EvaluateSource does
  // nothing for this block.
  b.sourceKind = SignalNone;
  b.sourceParam = 0;
  switch (cell.kind) {
    case SignalStep: {
      const long double n = std::rint(static_cast<long double>(cell.param1));
      // The negated range also refuses NaN. The number is rounded before the test, so 25.4 passes
      // as 25 while 25.6 becomes 26 and is refused.
      if (!(n >= 1 && n <= kStepAmplitudes)) {
        ReportRefusal(ctx, "Sprungsignal-Nummer falsch!", col, row, " erlaubt sind 1 bis 25 ;");
        return SourceSetUp::Refused;
      }
      b.sourceParam = static_cast<int32_t>(n);
      break;
    }
    case SignalAD: {
      const long double n = std::rint(static_cast<long double>(cell.param1));
      if (!(n >= 1 && n <= kAdChannels)) {
        ReportRefusal(ctx, "AD-Wandler-Nummer falsch!", col, row, " erlaubt sind 1 bis 16 ;");
        return SourceSetUp::Refused;
      }
      b.sourceParam = static_cast<int32_t>(n);
      ++run.adSources;
      break;
    }
    case SignalRamp: {
      RampState& s = NewRecord(run.ramp);
      s.T1 = cell.param1;
      s.M = cell.param2;
      s.tE = cell.param3;
      b.sourceParam = run.ramp.count;
      break;
    }
    case SignalSine:
      NewRecord(run.sine).f = cell.param1;
      b.sourceParam = run.sine.count;
      break;
    case SignalRectangle: {
      RectangleState& s = NewRecord(run.rectangle);
      s.f = cell.param1;
      s.TV = cell.param2;
      // -1 marks a source that has not been evaluated yet; the first EvaluateSource call replaces
      // it with the start time.
      s.tS = -1;
      b.sourceParam = run.rectangle.count;
      break;
    }
    case SignalRandom: {
      RandomState& s = NewRecord(run.random);
      s.Tmax = cell.param1;
      s.tS = -1;
      b.sourceParam = run.random.count;
      break;
    }
    case SignalImpulse: {
      ImpulseState& s = NewRecord(run.impulse);
      s.d = cell.param1;
      s.A = cell.param2;
      b.sourceParam = run.impulse.count;
      break;
    }
    case SignalExternal: {
      SimulationState& sim = ctx.sim;
      if (!sim.externalNamePreset) {
        std::string name;
        if (!ctx.events.askExternalFileName(name)) {
          sim.SimOK = false;
          ReportMessage(ctx, RunEventKind::ExternalFileUnnamed, "Externsignal: kein Dateiname angegeben");
          return SourceSetUp::NotFound;
        }
        sim.externalFileName = std::string(TrimRight(name));
      }
      if (!ReadExternalFile(ctx)) return SourceSetUp::NotFound;
      break;
    }
    default:
      return SourceSetUp::None;
  }
  b.sourceKind = cell.kind;
  return SourceSetUp::Attached;
}

void EvaluateSource(RunContext& ctx, int32_t block, bool intermediate) {
  SimulationState& sim = ctx.sim;
  SimulationRun& run = *sim.run;
  const SimBlock& b = sim.SimBlockTable[block];
  long double& value = run.SourceValue[block];
  const long double t = sim.SimTime;
  switch (b.sourceKind) {
    case SignalStep:
      value = ctx.diagram.StepAmplitudeTable[b.sourceParam];
      break;
    case SignalRamp:
      // The old value goes in because RampValue returns it once a limit is reached, which is what
      // freezes the ramp.
      value = RampValue(run.ramp.rec[b.sourceParam], t, value);
      break;
    case SignalSine:
      value = SineValue(run.sine.rec[b.sourceParam], t);
      break;
    case SignalRectangle: {  // switching instants advance by whole phases, so the period keeps
      RectangleState& s = run.rectangle.rec[b.sourceParam];
      if (s.tS == -1) {
        value = 1;
        s.tS = t;
        // With f = 2 and TV = 0.25 the high phase lasts 0.125 and the low phase 0.375, together
        // one period of 0.5.
        s.highTime = s.TV / s.f;
        s.lowTime = 1.0L / s.f - s.highTime;
      } else if (value == 1) {
        if (t - s.tS > s.highTime) {
          s.tS = s.tS + s.TV / s.f;
          value = -1;
        }
      } else if (t - s.tS > s.lowTime) {
        s.tS = s.tS + (1.0L - s.TV) / s.f;
        value = 1;
      }
      break;
    }
    case SignalRandom: {
      RandomState& s = run.random.rec[b.sourceParam];
      if (s.tS == -1) {
        value = 1;
        // Acts on the shared seed at the first evaluation of each random source, so with Tmax = 10
        // a source's first interval is about 6.904.
        sim.randomSeed = 22;  // the same sequence in every run
        s.tS = t;
        s.interval = NextRandom(ctx) * s.Tmax;
      } else if (t - s.tS > s.interval) {
        // Moves on by the interval rather than to t, so the delay until the next step does not add
        // up over many switches.
        s.tS = s.tS + s.interval;
        value = -value;
        s.interval = NextRandom(ctx) * s.Tmax;
      }
      break;
    }
    case SignalImpulse:
      value = ImpulseValue(run.impulse.rec[b.sourceParam], t);
      break;
    case SignalAD: {
      // Leaving here keeps the last sample in SourceValue, so the signal holds between converter
      // cycles and during the inner evaluations of a step.
      if (!sim.ConverterCycle || intermediate) break;
      AdChannelRecord& r = ctx.diagram.AdChannelTable[b.sourceParam];
      if (!ReadAdChannel(ctx, r)) {
        ReportMessage(ctx, RunEventKind::ConverterMissing, "; Kein AD-Wandler gefunden ! ;");
        sim.ConverterFault = true;
      }
      value = r.sample;
      break;
    }
    case SignalExternal:
      // The file is read again at every evaluation, so that a vanished file ends the run; its
      // values are kept in the store but do not enter the signal.
      ReadExternalFile(ctx);
      break;
    default:
      break;
  }
}

}  // namespace tavo

// The run core: start of a run, the step, the propagation of signals and the end of a run.
//
// Sections: limits and messages; BeginRun; PropagateSignals and the reference step; the step with
// restricted inner passes; the final pass written out per kind; end of a run.
#include "simulation/simulation_driver.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>

#include "diagram/diagram_model.h"
#include "diagram/element_kinds.h"
#include "simulation/element_rules.h"
#include "simulation/run_context.h"
#include "simulation/simulation_state.h"
#include "simulation/signal_sources.h"

namespace tavo {

// ---- limits and messages --------------------------------------------------------------------

int32_t KindLimit(uint8_t kind) { return KindCapacity(kind); }

const char* KindLimitLine(uint8_t kind) {
  const ElementKindFacts* k = KindFacts(kind);
  return k ? k->limitLine : "";
}

namespace {

void ShowLimitBox(RunContext& ctx, const char* line) {
  ReportBox(ctx, RunEventKind::LimitExceeded, {"Bereichsueberschreitung", line, "", "Taste"});
}

}  // namespace

void ReportInstability(RunContext& ctx) {
  ReportBox(ctx, RunEventKind::Instability, {"Bereich ueberschritten", "System instabil !!!", "", "Taste"});
}

bool OutputOutOfRange(long double y) { return !(std::fabs(y) <= 1e30L); }  // NaN compares false

namespace {

// The exponent and significand of an 80-bit value, sign dropped: for values the arithmetic makes,
// |x| <= |y| exactly when the pair of x is not above that of y, and infinities and NaNs lie above
// every finite value. Read as integers, they need no wait for the x87 unit.
struct Magnitude {
  uint16_t exponent;
  uint64_t significand;
};
Magnitude MagnitudeOf(const long double& v) {
  static_assert(sizeof(long double) >= 10);
  Magnitude m;
  uint16_t top;
  std::memcpy(&m.significand, &v, 8);
  std::memcpy(&top, reinterpret_cast<const char*>(&v) + 8, 2);
  m.exponent = top & 0x7fff;
  return m;
}
const Magnitude kRangeLimit = MagnitudeOf(1e30L);

}  // namespace

int32_t FirstOutputOutOfRange(const SimulationRun& run) {
  // One test for the whole step, without a branch per block; the block is looked for only then.
  bool any = false;
  for (int32_t b = 1; b <= run.blockCount; ++b) {
    const Magnitude m = MagnitudeOf(run.BlockOutput[b]);
    any |= (m.exponent > kRangeLimit.exponent) |
           ((m.exponent == kRangeLimit.exponent) & (m.significand > kRangeLimit.significand));
  }
  if (!any) return 0;
  for (int32_t b = 1; b <= run.blockCount; ++b)
    if (OutputOutOfRange(run.BlockOutput[b])) return b;
  return 0;
}

// ---- BeginRun -------------------------------------------------------------------------------

namespace {

// Sources whose value depends only on SimTime (and, for the ramp, on the value it froze at):
// evaluating them again within a step gives the same value.
bool TimeOnlySource(uint8_t kind) {
  return kind == SignalStep || kind == SignalRamp || kind == SignalSine || kind == SignalImpulse ||
         kind == SignalAD || kind == SignalNone;
}

// The connections and source blocks that one kind of inner pass needs: the links ending at a block
// of the kind, in table order for each target, so that every sum is formed in the order of the full
// pass.
void BuildPassPlan(SimulationRun& run, const std::array<SimBlock, kMaxBlocks + 1>& blocks,
                   uint8_t kind, PassPlan& plan) {
  plan = PassPlan{};
  for (int32_t b = 1; b <= run.blockCount; ++b) {
    if (blocks[b].elementKind != kind) continue;
    const int32_t k = plan.targetCount++;
    plan.targets[k] = b;
    plan.records[k] = blocks[b].elementIndex;
    plan.linkStart[k] = plan.linkCount;
    for (int32_t i = 0; i < run.linkCount; ++i) {
      if (run.links[i].to == b) plan.links[plan.linkCount++] = run.links[i];
    }
    if (run.HasSource[b] == 1 && TimeOnlySource(blocks[b].sourceKind)) {
      plan.timeOnlySources[plan.timeOnlySourceCount++] = b;
    }
  }
  plan.linkStart[plan.targetCount] = plan.linkCount;

  std::array<int32_t, kMaxBlocks + 1> targetOf;
  targetOf.fill(-1);
  for (int32_t k = 0; k < plan.targetCount; ++k) targetOf[plan.targets[k]] = k;
  std::array<int32_t, 100> pending{};  // links from targets not yet placed in the order
  for (int32_t k = 0; k < plan.targetCount; ++k) {
    for (int32_t i = plan.linkStart[k]; i < plan.linkStart[k + 1]; ++i) {
      const int32_t from = plan.links[i].from;
      plan.linkFromTarget[i] = from >= 0 && from <= kMaxBlocks ? targetOf[from] : -1;
      if (plan.linkFromTarget[i] >= 0) {
        ++pending[k];
        plan.readByTarget[plan.linkFromTarget[i]] = 1;
      }
    }
  }
  // Targets whose inputs are all placed go next; a loop leaves some unplaced.
  std::array<uint8_t, 100>& placed = plan.placed;
  int32_t count = 0;
  for (bool progress = true; progress && count < plan.targetCount;) {
    progress = false;
    for (int32_t k = 0; k < plan.targetCount; ++k) {
      if (placed[k] || pending[k] > 0) continue;
      placed[k] = 1;
      plan.order[count++] = k;
      progress = true;
      for (int32_t j = 0; j < plan.targetCount; ++j)
        for (int32_t i = plan.linkStart[j]; i < plan.linkStart[j + 1]; ++i)
          if (plan.linkFromTarget[i] == k) --pending[j];
    }
  }
  plan.orderedCount = count;
  for (int32_t k = 0; k < plan.targetCount; ++k)
    if (!placed[k]) plan.order[count++] = k;
  for (int32_t n = 0; n < plan.orderedCount; ++n) {
    const int32_t k = plan.order[n];
    bool fixed = true;
    for (int32_t i = plan.linkStart[k]; i < plan.linkStart[k + 1]; ++i) fixed = fixed && plan.linkFromTarget[i] < 0;
    if (fixed && !plan.readByTarget[k]) {
      plan.unreadFixedInput[plan.unreadFixedInputCount++] = k;
      plan.isUnreadFixedInput[k] = 1;
    }
  }
}

// The final pass written out per kind: the blocks grouped by kind, each with the links ending there
// in table order and the way its source value is had.
void BuildFinalPassPlan(SimulationRun& run, const std::array<SimBlock, kMaxBlocks + 1>& blocks, FinalPassPlan& plan) {
  plan = FinalPassPlan{};
  if (run.adSources > 0 || run.daElements > 0) return;
  for (int32_t k = 0; k < run.sourceBlockCount; ++k)
    if (blocks[run.sourceBlocks[k]].sourceKind == SignalExternal) return;
  std::array<int32_t, kMaxBlocks + 1> entryOf{};  // 0: block 0 or not placed
  int32_t e = 0;
  [&]<uint8_t... K>(std::integer_sequence<uint8_t, K...>) {
    static_assert(sizeof...(K) <= std::tuple_size_v<decltype(plan.groupKind)>);
    for (uint8_t kind : {K...}) {
      const int32_t start = e + 1;
      for (int32_t b = 1; b <= run.blockCount; ++b) {
        if (blocks[b].elementKind != kind) continue;
        ++e;
        entryOf[b] = e;
        plan.blocks[e] = b;
        plan.records[e] = blocks[b].elementIndex;
        if (run.HasSource[b] == 1) {
          const bool innerPasses = kind == KindP || kind == KindPNoGuard;
          switch (blocks[b].sourceKind) {
            case SignalStep: plan.source[e] = FinalSource::Step; break;
            case SignalRamp: plan.source[e] = innerPasses ? FinalSource::FromInnerPasses : FinalSource::Ramp; break;
            case SignalSine: plan.source[e] = innerPasses ? FinalSource::FromInnerPasses : FinalSource::Sine; break;
            case SignalImpulse: plan.source[e] = FinalSource::Impulse; break;
            default: plan.source[e] = FinalSource::EvaluatedBefore; break;
          }
          plan.sourceParam[e] = blocks[b].sourceParam;
        }
      }
      if (e >= start) {
        plan.groupKind[plan.groupCount] = kind;
        plan.groupStart[plan.groupCount++] = start;
      }
    }
  }(UpdatedKinds{});
  plan.groupStart[plan.groupCount] = e + 1;
  if (e != run.blockCount) return;  // a kind the pass does not know
  plan.entryCount = e;
  for (int32_t k = 0; k < run.sourceBlockCount; ++k) {
    const int32_t b = run.sourceBlocks[k];
    if (plan.source[entryOf[b]] == FinalSource::EvaluatedBefore) plan.sourcesBefore[plan.sourcesBeforeCount++] = b;
  }
  int32_t count = 0;
  for (int32_t entry = 0; entry <= plan.entryCount; ++entry) {
    plan.linkStart[entry] = count;
    const int32_t b = plan.blocks[entry];
    for (int32_t i = 0; i < run.linkCount; ++i) {
      const SignalLink& l = run.links[i];
      if (l.to != b) continue;
      const int32_t fromEntry = entryOf[l.from];
      FinalLink& f = plan.links[count++];
      f.from = l.from;
      f.sign = l.sign;
      // Block 0 keeps its output 0 and is never updated; entry 0 goes before every update.
      f.previous = l.from > 0 && fromEntry < entry ? 1 : 0;
      if (f.previous) plan.keepsPrevious[fromEntry] = 1;
    }
  }
  plan.linkStart[plan.entryCount + 1] = count;
  plan.groundLinks = plan.linkStart[1] > 0;
  plan.usable = true;
}

}  // namespace

RunStart BeginRun(RunContext& ctx) {
  SimulationState& sim = ctx.sim;
  Diagram& g = ctx.diagram;

  // A step that is not positive would divide by zero and never reach the end time.
  if (!(g.IterationInterval > 0) || !std::isfinite(g.IterationInterval)) {
    ReportMessage(ctx, RunEventKind::Refused, "; Iterationsintervall mu\xDF gr\xF6\xDF""er ; als 0 sein! ;");
    return RunStart::Refused;
  }

  // Limit check: the first kind whose count exceeds its limit ends the start.
  std::array<int32_t, 256> counts{};
  for (int col = 1; col <= kColumns; ++col) {
    for (int row = 1; row <= kRows; ++row) {
      const uint8_t kind = Element(g, col, row).kind;
      if (!IsSimulatedKind(kind)) continue;
      if (++counts[kind] > KindLimit(kind)) {
        ShowLimitBox(ctx, KindLimitLine(kind));
        return RunStart::Refused;
      }
    }
  }

  sim.run = std::make_unique<SimulationRun>();
  SimulationRun& run = *sim.run;
  sim.SimOK = true;
  sim.ConverterFault = false;

  // Numbering in grid order, with the set-up of every element.
  std::array<int32_t, kCells> cellBlock{};
  int32_t elements = 0;
  for (int col = 1; col <= kColumns; ++col) {
    for (int row = 1; row <= kRows; ++row) {
      ElementCell& cell = Element(g, col, row);
      if (!IsSimulatedKind(cell.kind)) continue;
      ++elements;
      if (SetUpElement(ctx, col, row, run.blockCount) == SetUpResult::Refused) return RunStart::Refused;
      const int32_t b = run.blockCount;
      cell.BlockNo = b;
      cellBlock[CellIndex(col, row)] = b;
      run.BlockCell[b] = {static_cast<uint8_t>(col), static_cast<uint8_t>(row)};
      if (cell.kind == KindPT1) {
        run.pt1Records[run.pt1BlockCount] = sim.SimBlockTable[b].elementIndex;
        run.pt1Blocks[run.pt1BlockCount++] = b;
      } else {
        run.otherBlocks[run.otherBlockCount++] = b;
      }
      if (cell.kind == KindP) run.pGuardBlocks[run.pGuardCount++] = b;
      if (cell.kind == KindPNoGuard) run.pNoGuardBlocks[run.pNoGuardCount++] = b;
    }
  }

  // Sources, in the same order; a source on a cell without a block is ignored.
  int32_t block = 0;
  for (int col = 1; col <= kColumns; ++col) {
    for (int row = 1; row <= kRows; ++row) {
      if (!IsSimulatedKind(Element(g, col, row).kind)) continue;
      ++block;
      SimBlock& sb = sim.SimBlockTable[block];
      if (!IsSimulatedSource(Signal(g, col, row).kind)) {
        sb.sourceKind = SignalNone;
        continue;
      }
      run.HasSource[block] = 1;
      ++run.inputSignals;
      run.sourceBlocks[run.sourceBlockCount++] = block;
      if (SetUpSource(ctx, block, col, row) == SourceSetUp::Refused) return RunStart::Refused;
    }
  }

  // Connections resolved to block numbers once, so that a step looks up no cells.
  const int32_t connections = std::clamp(g.ConnectionCount, 0, kMaxConnections);
  for (int32_t i = 1; i <= connections; ++i) {
    const Connection& c = g.connections[i];
    SignalLink& l = run.links[run.linkCount++];
    l.from = ValidCell(c.fromCol, c.fromRow) ? cellBlock[CellIndex(c.fromCol, c.fromRow)] : 0;
    l.to = ValidCell(c.toCol, c.toRow) ? cellBlock[CellIndex(c.toCol, c.toRow)] : 0;
    l.sign = c.sign;
  }
  for (int32_t b = 1; b <= run.sourceBlockCount; ++b) {
    const int32_t sb = run.sourceBlocks[b - 1];
    if (!TimeOnlySource(sim.SimBlockTable[sb].sourceKind)) {
      run.changingSources[run.changingSourceCount++] = sb;
    }
  }
  BuildPassPlan(run, sim.SimBlockTable, KindP, run.pGuardPass);
  BuildPassPlan(run, sim.SimBlockTable, KindPNoGuard, run.pNoGuardPass);
  BuildFinalPassPlan(run, sim.SimBlockTable, run.finalPass);

  for (int32_t b = 1; b <= run.blockCount; ++b) {
    run.BlockInput[b] = 0;
    run.BlockOutput[b] = 0;
    run.SourceValue[b] = 0;
    ResetElement(ctx, b);
  }
  sim.RealTimeMode = run.adSources > 0 || run.daElements > 0;
  sim.SimTime = 0;

  if (elements == 0) {
    ReportMessage(ctx, RunEventKind::NothingToRun, " Kein Glied gew\xE4hlt! ");
    return RunStart::Refused;
  }
  if (run.inputSignals == 0) {
    ReportMessage(ctx, RunEventKind::NothingToRun, " Kein Eingangssignal! ");
    return RunStart::Refused;
  }
  if (!sim.SimOK) return RunStart::Refused;
  return RunStart::Ready;
}

void ReportNoOutputChosen(RunContext& ctx) {
  ReportMessage(ctx, RunEventKind::NoOutputChosen, " Kein Glied zur Signalausgabe gew\xE4hlt! ");
}

// ---- PropagateSignals and the reference step ------------------------------------------------

void PropagateSignals(RunContext& ctx, bool intermediate) {
  SimulationRun& run = *ctx.sim.run;
  const int32_t n = run.blockCount;
  std::fill(run.BlockInput.begin(), run.BlockInput.begin() + n + 1, 0.0L);
  for (int32_t i = 0; i < run.linkCount; ++i) {
    const SignalLink& l = run.links[i];
    run.BlockInput[l.to] += l.sign * run.BlockOutput[l.from];
  }
  // Blocks without a source evaluate nothing; the list holds exactly the blocks with HasSource 1.
  for (int32_t k = 0; k < run.sourceBlockCount; ++k) {
    const int32_t b = run.sourceBlocks[k];
    EvaluateSource(ctx, b, intermediate);
    if (run.HasSource[b] == 1 && run.SourceValue[b] != 0) run.BlockInput[b] += run.SourceValue[b];
  }
}

namespace {

void UpdateBlocks(RunContext& ctx, const int32_t* blocks, int32_t count) {
  for (int32_t k = 0; k < count; ++k) UpdateElement(ctx, blocks[k]);
}

// Each update reads and writes only its own block, so the lags can go in a loop of their own.
void FinalPassAndUpdates(RunContext& ctx) {
  SimulationRun& run = *ctx.sim.run;
  PropagateSignals(ctx, false);
  if (!ctx.sim.SimOK) return;
  for (int32_t k = 0; k < run.otherBlockCount; ++k) UpdateElement(ctx, run.otherBlocks[k]);
  for (int32_t k = 0; k < run.pt1BlockCount; ++k) {
    const int32_t b = run.pt1Blocks[k];
    run.BlockOutput[b] = StepPT1(run.pt1.rec[run.pt1Records[k]], run.BlockInput[b]);
  }
}

}  // namespace

void SimulationStepReference(RunContext& ctx) {
  SimulationState& sim = ctx.sim;
  SimulationRun& run = *sim.run;
  sim.SimOK = true;
  for (int pass = 0; pass < 20; ++pass) {
    PropagateSignals(ctx, true);
    if (sim.ConverterFault) return;
    if (sim.SimOK) UpdateBlocks(ctx, run.pGuardBlocks.data(), run.pGuardCount);
  }
  for (int32_t pass = 0; pass < run.pNoGuardCount; ++pass) {
    PropagateSignals(ctx, true);
    if (sim.SimOK) UpdateBlocks(ctx, run.pNoGuardBlocks.data(), run.pNoGuardCount);
  }
  FinalPassAndUpdates(ctx);
}

// ---- the step with restricted inner passes --------------------------------------------------
//
// An inner pass is read only by the elements it updates, and the final pass recomputes every input
// from scratch. So an inner pass forms only the inputs of the elements it updates, from the links
// ending there in table order (each sum in the order of the full pass). Sources that change state
// when evaluated (rectangle, random sequence, external file) are still evaluated in every pass, in
// block order; sources that depend only on the time are evaluated once per step for the updated
// elements. The P elements are updated by their rule without the dispatch of UpdateElement. The
// outputs are identical to SimulationStepReference.

namespace {

// The input of target k from the outputs as they stand, summed in the order of PropagateSignals.
[[gnu::always_inline]] inline long double PassInput(const SimulationRun& run, const PassPlan& plan, int32_t k) {
  long double x = 0;
  for (int32_t i = plan.linkStart[k]; i < plan.linkStart[k + 1]; ++i) {
    x += plan.links[i].sign * run.BlockOutput[plan.links[i].from];
  }
  const int32_t b = plan.targets[k];
  if (run.HasSource[b] == 1 && run.SourceValue[b] != 0) x += run.SourceValue[b];
  return x;
}

// Forms the inputs of the pass's elements.
void RestrictedPass(RunContext& ctx, const PassPlan& plan, bool firstPass) {
  SimulationRun& run = *ctx.sim.run;
  for (int32_t k = 0; k < run.changingSourceCount; ++k) EvaluateSource(ctx, run.changingSources[k], true);
  if (firstPass) {
    for (int32_t k = 0; k < plan.timeOnlySourceCount; ++k) EvaluateSource(ctx, plan.timeOnlySources[k], true);
  }
  for (int32_t k = 0; k < plan.targetCount; ++k) run.BlockInput[plan.targets[k]] = PassInput(run, plan, k);
}

// UpdateElement of the P elements with delay safeguard, without the dispatch.
void UpdatePGuard(SimulationRun& run, const PassPlan& plan) {
  for (int32_t k = 0; k < plan.targetCount; ++k) {
    const int32_t b = plan.targets[k];
    run.BlockOutput[b] = StepPGuard(run.pGuard.rec[plan.records[k]], run.BlockInput[b]);
  }
}

// UpdateElement of the P elements without safeguard.
void UpdatePNoGuard(SimulationRun& run, const PassPlan& plan) {
  for (int32_t k = 0; k < plan.targetCount; ++k) {
    const int32_t b = plan.targets[k];
    run.BlockOutput[b] = StepPNoGuard(run.pNoGuard.rec[plan.records[k]], run.BlockInput[b]);
  }
}

// The twenty passes of two elements with fixed inputs whose outputs no other element reads, side by
// side so that their chains of updates overlap: after the first pass x1 = x, so a (x + x1) is the
// same product in every later pass.
void UnreadFixedInputPair(SimulationRun& run, const PassPlan& plan, int32_t kA, int32_t kB) {
  PGuardState& sA = run.pGuard.rec[plan.records[kA]];
  PGuardState& sB = run.pGuard.rec[plan.records[kB]];
  const long double xA = PassInput(run, plan, kA), xB = PassInput(run, plan, kB);
  const long double cA = sA.b, cB = sB.b;
  long double yA = sA.a * (xA + sA.x1) + cA * sA.y1;
  long double yB = sB.a * (xB + sB.x1) + cB * sB.y1;
  const long double kA2 = sA.a * (xA + xA), kB2 = sB.a * (xB + xB);
  for (int pass = 1; pass < 20; ++pass) {
    yA = kA2 + cA * yA;
    yB = kB2 + cB * yB;
  }
  sA.x1 = xA;
  sA.y1 = yA;
  sB.x1 = xB;
  sB.y1 = yB;
  run.BlockInput[plan.targets[kA]] = xA;
  run.BlockOutput[plan.targets[kA]] = yA;
  run.BlockInput[plan.targets[kB]] = xB;
  run.BlockOutput[plan.targets[kB]] = yB;
}

// The twenty passes of the P elements with delay safeguard when no source changes within the step:
// the elements outside loops among them one after the other, an element in pass p reading the
// outputs its predecessors in the order had after p updates (kept in history); then the passes of
// the elements in loops, reading the others from history. Every sum and update is the one of the
// pass, in the same order.
void PGuardPassesInOrder(RunContext& ctx, const PassPlan& plan) {
  SimulationRun& run = *ctx.sim.run;
  for (int32_t k = 0; k < plan.timeOnlySourceCount; ++k) EvaluateSource(ctx, plan.timeOnlySources[k], true);
  // Nobody reads these, so they may go first; an odd one out stays in the order.
  const int32_t paired = plan.unreadFixedInputCount / 2 * 2;
  for (int32_t n = 0; n < paired; n += 2) {
    UnreadFixedInputPair(run, plan, plan.unreadFixedInput[n], plan.unreadFixedInput[n + 1]);
  }
  const int32_t oddOne = paired < plan.unreadFixedInputCount ? plan.unreadFixedInput[paired] : -1;
  auto& history = run.pGuardHistory;
  for (int32_t n = 0; n < plan.orderedCount; ++n) {
    const int32_t k = plan.order[n];
    if (plan.isUnreadFixedInput[k] && k != oddOne) continue;
    const int32_t b = plan.targets[k];
    PGuardState& s = run.pGuard.rec[plan.records[k]];
    const long double a = s.a, c = s.b;
    long double x1 = s.x1, y1 = s.y1, x = 0, y = run.BlockOutput[b];
    const bool ownSource = run.HasSource[b] == 1 && run.SourceValue[b] != 0;
    const long double source = run.SourceValue[b];
    const int32_t first = plan.linkStart[k], last = plan.linkStart[k + 1];
    bool constant = true;
    for (int32_t i = first; i < last; ++i) constant = constant && plan.linkFromTarget[i] < 0;
    std::array<long double, 21>& mine = history[k];
    mine[0] = y;
    if (constant) {
      x = 0;
      for (int32_t i = first; i < last; ++i) x += plan.links[i].sign * run.BlockOutput[plan.links[i].from];
      if (ownSource) x += source;
      if (plan.readByTarget[k]) {
        for (int pass = 0; pass < 20; ++pass) {
          y = a * (x + x1) + c * y1;
          y1 = y;
          x1 = x;
          mine[pass + 1] = y;
        }
      } else {
        for (int pass = 0; pass < 20; ++pass) {
          y = a * (x + x1) + c * y1;
          y1 = y;
          x1 = x;
        }
      }
    } else {
      for (int pass = 0; pass < 20; ++pass) {
        x = 0;
        for (int32_t i = first; i < last; ++i) {
          const int32_t from = plan.linkFromTarget[i];
          x += plan.links[i].sign * (from >= 0 ? history[from][pass] : run.BlockOutput[plan.links[i].from]);
        }
        if (ownSource) x += source;
        y = a * (x + x1) + c * y1;
        y1 = y;
        x1 = x;
        mine[pass + 1] = y;
      }
    }
    s.x1 = x1;
    s.y1 = y1;
    run.BlockInput[b] = x;
    run.BlockOutput[b] = y;
  }
  if (plan.orderedCount == plan.targetCount) return;
  for (int pass = 0; pass < 20; ++pass) {
    for (int32_t n = plan.orderedCount; n < plan.targetCount; ++n) {
      const int32_t k = plan.order[n];
      const int32_t b = plan.targets[k];
      long double sum = 0;
      for (int32_t i = plan.linkStart[k]; i < plan.linkStart[k + 1]; ++i) {
        const int32_t from = plan.linkFromTarget[i];
        const bool kept = from >= 0 && plan.placed[from];
        sum += plan.links[i].sign * (kept ? history[from][pass] : run.BlockOutput[plan.links[i].from]);
      }
      if (run.HasSource[b] == 1 && run.SourceValue[b] != 0) sum += run.SourceValue[b];
      run.BlockInput[b] = sum;
    }
    for (int32_t n = plan.orderedCount; n < plan.targetCount; ++n) {
      const int32_t k = plan.order[n];
      const int32_t b = plan.targets[k];
      run.BlockOutput[b] = StepPGuard(run.pGuard.rec[plan.records[k]], run.BlockInput[b]);
    }
  }
}

// ---- the final pass written out per kind ---------------------------------------------------
//
// PropagateSignals (final) and the updates in one pass over the blocks grouped by kind: a block's
// input is summed from its links in table order, its source added as the full pass adds it, and the
// sum goes into the update without a round trip through BlockInput. Every update reads only its own
// block, so the order of the blocks is free; a block read by a later one keeps the output it had
// before its update. The instability test is made on each output as it is formed.

struct FinalPassTime {
  double t;  // SimTime
  const Diagram& diagram;
};

// The sum of the entry's links and its source, as PropagateSignals forms BlockInput.
[[gnu::always_inline]] inline long double FinalInput(SimulationRun& run, const FinalPassPlan& plan, int32_t e,
                                                     const FinalPassTime& now, const long double* const outputs[2]) {
  long double x = 0;
  for (int32_t i = plan.linkStart[e]; i < plan.linkStart[e + 1]; ++i) {
    const FinalLink& l = plan.links[i];
    x += l.sign * outputs[l.previous][l.from];
  }
  const int32_t b = plan.blocks[e];
  long double v;
  switch (plan.source[e]) {
    case FinalSource::None: return x;
    case FinalSource::Step: v = now.diagram.StepAmplitudeTable[plan.sourceParam[e]]; break;
    case FinalSource::Ramp: v = RampValue(run.ramp.rec[plan.sourceParam[e]], now.t, run.SourceValue[b]); break;
    case FinalSource::Sine: v = SineValue(run.sine.rec[plan.sourceParam[e]], now.t); break;
    case FinalSource::Impulse: v = ImpulseValue(run.impulse.rec[plan.sourceParam[e]], now.t); break;
    default: return run.SourceValue[b] != 0 ? x + run.SourceValue[b] : x;
  }
  run.SourceValue[b] = v;
  return v != 0 ? x + v : x;
}

// The entries of one group; rule(record, x, yPrev) is the update of the group's kind. True when an
// output is out of range.
template <typename Rule>
[[gnu::always_inline]] inline bool FinalGroup(SimulationRun& run, const FinalPassPlan& plan, int32_t first,
                                              int32_t last, const FinalPassTime& now,
                                              const long double* const outputs[2], Rule rule) {
  bool outOfRange = false;
  for (int32_t e = first; e < last; ++e) {
    const long double x = FinalInput(run, plan, e, now, outputs);
    const int32_t b = plan.blocks[e];
    const long double yPrev = run.BlockOutput[b];
    if (plan.keepsPrevious[e]) run.previousOutput[b] = yPrev;
    const long double y = rule(plan.records[e], x, yPrev);
    run.BlockInput[b] = x;
    run.BlockOutput[b] = y;
    outOfRange |= !(std::fabs(y) <= 1e30L);
  }
  return outOfRange;
}

// The final pass and the updates; true when an output is out of range.
bool WrittenOutFinalPass(RunContext& ctx) {
  SimulationRun& run = *ctx.sim.run;
  const FinalPassPlan& plan = run.finalPass;
  for (int32_t k = 0; k < plan.sourcesBeforeCount; ++k) EvaluateSource(ctx, plan.sourcesBefore[k], false);
  const FinalPassTime now{ctx.sim.SimTime, ctx.diagram};
  const long double* const outputs[2] = {run.BlockOutput.data(), run.previousOutput.data()};
  if (plan.groundLinks) run.BlockInput[0] = FinalInput(run, plan, 0, now, outputs);
  const long double dt = ctx.diagram.IterationInterval;
  bool out = false;
  for (int32_t g = 0; g < plan.groupCount; ++g) {
    const int32_t first = plan.groupStart[g], last = plan.groupStart[g + 1];
    WithUpdatedKind(plan.groupKind[g], [&](auto kind) {
      out |= FinalGroup(run, plan, first, last, now, outputs, [&](int32_t r, long double x, long double yPrev) {
        return KindUpdate<kind()>(run, r, x, yPrev, dt);
      });
    });
  }
  return out;
}

}  // namespace

namespace {

// The step; with testRange, the first block out of range afterwards (0 when none is or the step
// failed), as FirstOutputOutOfRange finds it.
int32_t Step(RunContext& ctx, bool testRange) {
  SimulationState& sim = ctx.sim;
  SimulationRun& run = *sim.run;
  // A fault left from before ends the step after its first propagation; the full passes do that.
  if (sim.ConverterFault) {
    SimulationStepReference(ctx);
    return testRange && sim.SimOK ? FirstOutputOutOfRange(run) : 0;
  }
  sim.SimOK = true;
  // Without P elements and without sources that change when evaluated, the passes would form and
  // update nothing: most diagrams skip them.
  if (run.changingSourceCount == 0) {
    if (run.pGuardPass.targetCount > 0) PGuardPassesInOrder(ctx, run.pGuardPass);
  } else {
    for (int pass = 0; pass < 20; ++pass) {
      RestrictedPass(ctx, run.pGuardPass, pass == 0);
      if (sim.SimOK) UpdatePGuard(run, run.pGuardPass);
    }
  }
  for (int32_t pass = 0; pass < run.pNoGuardCount; ++pass) {
    RestrictedPass(ctx, run.pNoGuardPass, pass == 0);
    if (sim.SimOK) UpdatePNoGuard(run, run.pNoGuardPass);
  }
  // The written-out pass needs no source that can fail, so SimOK is still set here.
  if (run.finalPass.usable) return WrittenOutFinalPass(ctx) && testRange ? FirstOutputOutOfRange(run) : 0;
  FinalPassAndUpdates(ctx);
  return testRange && sim.SimOK ? FirstOutputOutOfRange(run) : 0;
}

}  // namespace

void SimulationStep(RunContext& ctx) { Step(ctx, false); }

int32_t SimulationStepFindingOutOfRange(RunContext& ctx) { return Step(ctx, true); }

// ---- end of a run ---------------------------------------------------------------------------

void ClearRunNumbers(RunContext& ctx) {
  if (ctx.sim.run) ctx.sim.run->BlockCell.fill({0, 0});
  for (ElementCell& cell : ctx.diagram.elements) cell.BlockNo = 0;
}

void FinishRun(RunContext& ctx) { ctx.sim.run.reset(); }

}  // namespace tavo

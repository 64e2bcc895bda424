// The tables of one simulation run: signal arrays by block number, the state records of every
// element and source kind with their fixed capacities, and the connection list resolved to block
// numbers. Created when a run starts, freed when it ends; nothing here grows during the run.
#pragma once

#include <array>
#include <cstdint>

#include "diagram/element_kinds.h"

namespace tavo {

constexpr int kMaxBlocks = 300;
constexpr int kDeadTimeBuffer = 4001;  // entries 0..4000
constexpr int kMaxSourcesPerKind = 300;

// A 1-based table of state records; slot 0 is unused.
template <typename Record, int Capacity>
struct StateTable {
  static constexpr int capacity = Capacity;
  std::array<Record, Capacity + 1> rec{};
  int32_t count = 0;
};

// Element state records, fields in storage order and in the width they are stored in.
struct PT1State { double a, aCopy, b, y1, x1, T, KP; };
struct PGuardState { long double h, a, aCopy, b, y1, x1, Tp, K; };
struct IState { long double c, cCopy, one, y1, x1, TI; };
struct DeadTimeState {
  long double Tt;
  std::array<double, kDeadTimeBuffer> buffer;
  int32_t writeIndex, readIndex;
};
struct DState { long double TD, x1; };
struct PNoGuardState { long double K; };
struct PIDState { long double c, cCopy, one, yI1, x1, TI, TD, KR; };
struct SampleHoldState { double counter, held, TA; };
struct ILimitedState { long double lower, upper, c, cCopy, one, y1, x1, TI; };
struct PIState { double c, cCopy, one, yI1, x1, TI, KR; };
struct PDState { double x1, Tv, KR; };
struct TwoPointState { double h; };
struct BandState { double b0, b1, b2, a1, a2, x1, x2, y1, y2, K, fm, B; };
struct BacklashState { double a; };

// Source state records, all 64-bit.
struct RampState { double T1, M, tE; };
struct SineState { double f; };
struct RectangleState { double f, TV, tS, highTime, lowTime; };
struct RandomState { double Tmax, interval, tS; };
struct ImpulseState { double d, A; };

// A connection with its cells resolved to block numbers (0 for a cell without a block).
struct SignalLink {
  int32_t from = 0, to = 0;
  double sign = 1;  // the connection's integer sign, exact; loaded faster than a long double
};

// What an inner pass of one element kind reads and writes (see SimulationStep).
struct PassPlan {
  // The links ending at a block of the kind, grouped by target in block order and in table order
  // within a target: target k reads links[linkStart[k] .. linkStart[k + 1]).
  std::array<SignalLink, 150> links{};
  int32_t linkCount = 0;
  std::array<int32_t, 101> linkStart{};
  std::array<int32_t, 100> targets{};  // the blocks of the kind, in block order
  std::array<int32_t, 100> records{};  // their state records
  int32_t targetCount = 0;
  std::array<int32_t, 100> timeOnlySources{};  // targets whose source depends only on the time
  int32_t timeOnlySourceCount = 0;
  // For the passes target by target: the target a link comes from (-1 for a block of another kind),
  // whether a target is read by another, and the targets in an order where each of the first
  // orderedCount comes after those it reads (placed); the rest are in loops or read from one.
  std::array<int32_t, 150> linkFromTarget{};
  std::array<uint8_t, 100> readByTarget{};
  std::array<int32_t, 100> order{};
  std::array<uint8_t, 100> placed{};
  int32_t orderedCount = 0;
  // The placed targets reading no target and read by none, whose passes are made two at a time.
  std::array<int32_t, 100> unreadFixedInput{};
  std::array<uint8_t, 100> isUnreadFixedInput{};
  int32_t unreadFixedInputCount = 0;
};

// How the final pass written out per kind has a block's source value at the time of the step:
// evaluated in place, by EvaluateSource before the entries, or as the inner passes of the step left
// it (a ramp or sine of a P element, which the first inner pass evaluated at the same time).
enum class FinalSource : uint8_t { None, Step, Ramp, Sine, Impulse, EvaluatedBefore, FromInnerPasses };

// A link of that pass: the block it reads, and whether it reads the output the block had before its
// update in this pass (kept in previousOutput, because the block comes earlier in the pass).
struct FinalLink {
  int32_t from = 0;
  uint8_t previous = 0;
  double sign = 1;
};

// The final pass of a step written out per element kind (see SimulationStep): each block's input is
// formed from its links and its source and goes straight into its update. Usable without A/D
// sources, external files and D/A blocks, whose port and file accesses keep the order of the full
// pass.
struct FinalPassPlan {
  bool usable = false;
  // Entries 1..entryCount are the blocks grouped by kind, in block order within a kind; group g is
  // [groupStart[g], groupStart[g + 1]). Entry 0 holds the links to no block (BlockInput[0]), formed
  // first when there are any.
  std::array<int32_t, kMaxBlocks + 1> blocks{}, records{};
  std::array<FinalSource, kMaxBlocks + 1> source{};
  std::array<int32_t, kMaxBlocks + 1> sourceParam{};
  std::array<uint8_t, kMaxBlocks + 1> keepsPrevious{};  // read by a later entry
  int32_t entryCount = 0;
  bool groundLinks = false;
  std::array<uint8_t, 20> groupKind{};
  std::array<int32_t, 21> groupStart{};
  int32_t groupCount = 0;
  // Entry e reads links[linkStart[e] .. linkStart[e + 1]), in table order.
  std::array<FinalLink, 150> links{};
  std::array<int32_t, kMaxBlocks + 2> linkStart{};
  // Rectangles and random sequences, evaluated by EvaluateSource in block order before the entries.
  std::array<int32_t, kMaxBlocks> sourcesBefore{};
  int32_t sourcesBeforeCount = 0;
};

struct SimulationRun {
  // Signal arrays, indexed by block number; entry 0 collects connections that touch empty cells.
  std::array<long double, kMaxBlocks + 1> BlockInput{};
  std::array<long double, kMaxBlocks + 1> BlockOutput{};
  std::array<long double, kMaxBlocks + 1> SourceValue{};
  std::array<int32_t, kMaxBlocks + 1> HasSource{};
  std::array<uint8_t, kMaxBlocks + 1> OutputChosen{};
  std::array<std::array<uint8_t, 2>, kMaxBlocks + 1> BlockCell{};  // column, row
  int32_t blockCount = 0;

  int32_t inputSignals = 0;  // sources attached to blocks
  int32_t adSources = 0;
  int32_t daElements = 0;

  StateTable<PT1State, KindCapacity(KindPT1)> pt1;
  StateTable<PGuardState, KindCapacity(KindP)> pGuard;
  StateTable<IState, KindCapacity(KindI)> integrator;
  StateTable<DeadTimeState, KindCapacity(KindDeadTime)> deadTime;
  StateTable<DState, KindCapacity(KindD)> derivative;
  StateTable<PNoGuardState, KindCapacity(KindPNoGuard)> pNoGuard;
  StateTable<PIDState, KindCapacity(KindPID)> pid;
  StateTable<SampleHoldState, KindCapacity(KindSampleHold)> sampleHold;
  int32_t daCount = 0;  // D/A blocks keep no record of their own (capacity 4)
  StateTable<ILimitedState, KindCapacity(KindILimited)> iLimited;
  StateTable<PIState, KindCapacity(KindPI)> pi;
  StateTable<PDState, KindCapacity(KindPD)> pd;
  StateTable<TwoPointState, KindCapacity(KindTwoPoint)> twoPoint;
  StateTable<BandState, KindCapacity(KindBandPass)> bandPass;
  StateTable<BandState, KindCapacity(KindBandStop)> bandStop;
  StateTable<BacklashState, KindCapacity(KindBacklashLeft)> backlashLeft;
  StateTable<BacklashState, KindCapacity(KindBacklashRight)> backlashRight;

  StateTable<RampState, kMaxSourcesPerKind> ramp;
  StateTable<SineState, kMaxSourcesPerKind> sine;
  StateTable<RectangleState, kMaxSourcesPerKind> rectangle;
  StateTable<RandomState, kMaxSourcesPerKind> random;
  StateTable<ImpulseState, kMaxSourcesPerKind> impulse;

  // Derived once per run so that a step does no cell look-ups.
  std::array<SignalLink, 150> links{};
  int32_t linkCount = 0;
  std::array<int32_t, kMaxBlocks> sourceBlocks{};  // blocks with a source, in block order
  int32_t sourceBlockCount = 0;
  std::array<int32_t, kMaxBlocks> changingSources{};  // rectangle, random, external, in block order
  int32_t changingSourceCount = 0;
  PassPlan pGuardPass, pNoGuardPass;
  std::array<int32_t, 25> pGuardBlocks{};  // kind 2, in block order
  int32_t pGuardCount = 0;
  std::array<int32_t, 100> pNoGuardBlocks{};  // kind 6, in block order
  int32_t pNoGuardCount = 0;
  std::array<int32_t, KindCapacity(KindPT1)> pt1Blocks{}, pt1Records{};  // lags, in block order
  int32_t pt1BlockCount = 0;
  std::array<int32_t, kMaxBlocks> otherBlocks{};  // the other blocks, in block order
  int32_t otherBlockCount = 0;
  FinalPassPlan finalPass;
  std::array<long double, kMaxBlocks + 1> previousOutput{};  // see FinalLink
  // Outputs of the guarded P elements after each inner pass of a step, by their place in the plan.
  std::array<std::array<long double, 21>, 100> pGuardHistory;
};

}  // namespace tavo

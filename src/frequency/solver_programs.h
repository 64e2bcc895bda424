// What the two solvers of complex_solver.h work from: the complex 80-bit value and its operations,
// the frequency-independent part of a model's equations, and the eliminations written out per
// model as flat programs over registers (and, for the point solver, as machine code).
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "frequency/frequency_model.h"

namespace tavo {

struct ComplexValue {
  long double re = 0;
  long double im = 0;
};

inline ComplexValue operator+(ComplexValue a, ComplexValue b) { return {a.re + b.re, a.im + b.im}; }
inline ComplexValue operator-(ComplexValue a, ComplexValue b) { return {a.re - b.re, a.im - b.im}; }
inline ComplexValue operator*(ComplexValue a, ComplexValue b) {
  return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}
// ((ac + bd) + j(bc - ad)) / (c^2 + d^2), one real division per part; a zero divisor gives
// infinities or NaN, which IsDefined reports.
inline ComplexValue operator/(ComplexValue a, ComplexValue b) {
  const long double d = b.re * b.re + b.im * b.im;
  return {(a.re * b.re + a.im * b.im) / d, (a.im * b.re - a.re * b.im) / d};
}
inline long double SquaredMagnitude(ComplexValue a) { return a.re * a.re + a.im * a.im; }
// The point solver's thresholds, shared with the machine code made for its programs.
constexpr long double kDenominatorFloor = 1e-99L;  // a block's squared-magnitude denominator
constexpr long double kPivotFloor = 1e-15L;        // |pivot| without a row exchange
constexpr long double kSquaredFloor = 1e-30L;      // |entry|^2 worth eliminating, |M_nn|^2

// Both parts finite.
inline bool IsDefined(ComplexValue a) { return std::isfinite(a.re) && std::isfinite(a.im); }

// ---------------------------------------------------------------------------------------------
// The frequency-independent part of the equations, worked out once per model: the signed source
// columns of every row and the products of coefficients the formulas start with. Both storages
// keep one and rebuild it only when the blocks differ byte for byte from the ones it was made of.

struct PreparedBlock {
  int32_t Code = CodeNone;
  int32_t TermCount = 0;                            // source columns inside 1..n, in order
  std::array<int32_t, kMaxBlockInputs> Column{};    // 0-based
  std::array<bool, kMaxBlockInputs> Subtracted{};   // positive source: the row loses c * G
  // As the model holds them: a 64-bit load gives the same 80-bit value at a fraction of the cost.
  double c1 = 0, c2 = 0, c3 = 0;
  long double k1 = 0, k2 = 0, k3 = 0, k4 = 0;       // per code, see PrepareBlock
};

struct PreparedModel {
  int32_t BlockCount = 0;  // min(model.BlockCount, 60); 0 before the first preparation
  std::array<ModelBlock, kMaxModelBlocks> Source{};  // the blocks 1..n it was made of
  std::array<PreparedBlock, kMaxModelBlocks> Blocks{};
  bool Valid = false;
  uint64_t Generation = 0;  // counts the preparations, so what is built on it can tell it is stale
};

// Makes prepared match the model (BlockCount and Blocks[1..n]); a no-op when it already does.
void PrepareModel(const FrequencyModel& model, PreparedModel& prepared);

// Points the sweep's batches run side by side through one replay of its written-out program: the
// chains of separate points overlap in the core, and the steps are read once for all of them. The
// point solver's longer, branchier steps came out faster one point at a time on the machines
// measured (the 80-bit loads and stores, not the chains, bound it there), so it runs no lanes.
constexpr int32_t kSweepLanes = 4;

class PointMachineCode;

// Operands of the written-out programs: a register, or the constant an entry holds while nothing has
// written it yet, which a point then need not load (an 80-bit load or store costs several cycles).
constexpr int32_t kOperandZero = -1;
constexpr int32_t kOperandOne = -2;

// A row with sources: its block's value, worked out once, feeds the row's terms.
struct ProgramRow {
  int32_t block, diagonal;         // the diagonal register, which a block's pole may rewrite
  int32_t termsBegin, termsEnd;    // into terms
};
struct ProgramTerm {
  int32_t reg, before;  // reg := before - value (subtract) or before + value
  bool subtract;
};
// reg := before + f * source, in the order each solver writes it. The source, an entry of the pivot
// row after the pivot, is written before it is read and is always taken from its register.
struct ProgramUpdate {
  int32_t reg, before, source;
};

// What both written-out eliminations start from and end with: every entry the rows and the
// elimination can write gets a register, set from a starting image (+0, which stands for an entry
// not written, and 1), and the rows' terms fill them; the solution is the last right side over the
// last diagonal entry.
struct ProgramRegisters {
  int32_t registers = 0;
  std::vector<int32_t> ones;  // registers set to 1: the diagonal, the input block's right side
  std::vector<ComplexValue> start;  // the registers before a point: one copy sets them all
  std::vector<ProgramRow> rows;
  std::vector<ProgramTerm> terms;  // in the order the rows are built
  int32_t last = 0, lastRhs = 0;   // operands M_nn, r_n
};

// The sweep's elimination written out for one model: the steps are a flat list over the
// registers, so a point runs no bookkeeping of which entries are written.
struct SweepProgram : ProgramRegisters {
  uint64_t generation = 0;  // of the preparation it was built from; 0: none
  std::vector<ComplexValue> startLanes;  // start for a batch's lanes, [register][lane]
  struct Pair {
    int32_t entry, pivot;               // operands M_wv, M_vv
    int32_t rhs, rhsBefore, rhsPivot;   // r_w := r_w + f * r_v
    int32_t columnsBegin, columnsEnd;   // into columns
  };
  std::vector<Pair> pairs;  // (v, w) in the elimination's order
  std::vector<ProgramUpdate> columns;  // M_w,c := f * M_v,c + M_w,c for the columns after v
};

// The point solver's elimination written out for one model and one choice of pivot rows: each
// column lists the logical rows from it on. A point whose pivots differ, that is singular before
// the last column or meets a factor that is not finite is solved again step by step.
struct PointProgram : ProgramRegisters {
  std::vector<int32_t> choices;  // the logical row taken as pivot in columns 0 .. n - 2
  struct Candidate {
    int32_t entry;                     // operand M_wv of the row at logical w before the exchange
    int32_t rhs, rhsBefore;            // its r_w
    int32_t columnsBegin, columnsEnd;  // into columns; empty for the pivot row
  };
  struct Column {
    int32_t pivot, rhs;                      // operands M_vv, r_v after the exchange
    int32_t candidatesBegin, candidatesEnd;  // into candidates: logical rows v .. n - 1
  };
  std::vector<Column> pivots;  // v = 0 .. n - 2
  std::vector<Candidate> candidates;
  std::vector<ProgramUpdate> columns;  // M_w,c := M_w,c + f * M_v,c for the columns after v
  // The same steps as machine code with the values in the x87 registers, where the target, the
  // block kinds and the size allow (null otherwise); the points it leaves go through the steps
  // above. Made once the program has served a number of points.
  std::shared_ptr<const PointMachineCode> machineCode;
  bool machineCodeMade = false;
  // Points the code ran and left: a model whose points mostly leave it stops using it.
  int32_t machineRuns = 0, machineMisses = 0;
};

}  // namespace tavo

// G(s) of a FrequencyModel at one complex frequency, in 80-bit reals.
//
// Equations: row i of M is e_i minus c * G_i(s) at the column of each signed source (entries add
// up), so x_i = G_i(s) * sum c * x_u; the input block's row has r_i = 1. The wanted G is x_n, n =
// BlockCount, because the output block is always the last one.
//
// Two evaluations:
//   SweepValue      s = j*omega, elimination without pivoting, denominators unguarded; used for
//                   every point of the locus and Bode sweep.
//   PointMagnitude  s = sigma + j*omega, partial pivoting with singularity thresholds, squared-
//                   magnitude denominators guarded by 1e-99, |G| limited to 100; used for the
//                   surface grid.
//
// Both read the model and nothing else and keep all working storage in the object the caller
// passes in, so separate storage objects may be used from separate threads at the same time.
// Rows hold only the entries written so far and are eliminated over those alone, which gives the
// same bits as the dense elimination (the reasoning is at EliminateRow); the matrix in
// the storage is therefore not the dense one and only the results are meant to be read.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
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

// Points the batch evaluations run side by side through one replay of a written-out program: the
// chains of separate points overlap in the core, and the steps are read once for all of them. The
// point solver's longer, branchier steps came out faster one point at a time on the machines
// measured (the 80-bit loads and stores, not the chains, bound it there).
constexpr int32_t kSweepLanes = 4;
constexpr int32_t kPointLanes = 1;

// ---------------------------------------------------------------------------------------------
// Sweep evaluation

struct PointSolverStorage;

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

// The sweep's elimination written out for one model: every entry the rows and the elimination can
// write gets a register, and the steps are a flat list over them, so a point runs no bookkeeping
// of which entries are written. Registers start at +0, which stands for an entry not written.
struct SweepProgram {
  uint64_t generation = 0;  // of the preparation it was built from; 0: none
  int32_t registers = 0;
  std::vector<int32_t> ones;  // registers set to 1: the diagonal, the input block's right side
  // The registers before a point, +0 or 1, [register][lane] for one lane and for a batch's lanes:
  // one copy sets them all.
  std::vector<ComplexValue> start, startLanes;
  std::vector<ProgramRow> rows;
  std::vector<ProgramTerm> terms;  // in the order the rows are built
  struct Pair {
    int32_t entry, pivot;               // operands M_wv, M_vv
    int32_t rhs, rhsBefore, rhsPivot;   // r_w := r_w + f * r_v
    int32_t columnsBegin, columnsEnd;   // into columns
  };
  std::vector<Pair> pairs;  // (v, w) in the elimination's order
  std::vector<ProgramUpdate> columns;  // M_w,c := f * M_v,c + M_w,c for the columns after v
  int32_t last = 0, lastRhs = 0;  // operands M_nn, r_n
};

struct SweepStorage {
  std::array<std::array<ComplexValue, kMaxModelBlocks>, kMaxModelBlocks> m;  // [row][col], 0-based
  std::array<ComplexValue, kMaxModelBlocks> r;
  // Bit c: entry c of the row has been written; the others are zero and hold no value.
  std::array<uint64_t, kMaxModelBlocks> written;
  PreparedModel prepared;
  std::unique_ptr<PointSolverStorage> limit;  // made at the first point on a block's pole
  SweepProgram program;
  std::vector<ComplexValue> registers;  // [register][lane], kSweepLanes values each
};

// G(j*omega) for omega > 0 (rad/s). Where a block's own denominator is zero (an I block with TI = 0)
// the point takes the limit: the point solver's rows multiplied through (see SolvePoint). A zero
// pivot, a singular limit system or an overflow gives a value for which IsDefined is false; the
// caller marks that point instead of using it.
ComplexValue SweepValue(const FrequencyModel& model, SweepStorage& storage, long double omega);

// out[k] = SweepValue(model, storage, omegas[k]) for k < count, the points taken kSweepLanes at a
// time; the bits are those of SweepValue.
void SweepValues(const FrequencyModel& model, SweepStorage& storage, const long double* omegas, ComplexValue* out,
                 int32_t count);

// The same value by the elimination over the written entries, step by step: the reference the
// written-out program must match bit for bit, and its way out where a factor is not finite.
ComplexValue SweepValueStepwise(const FrequencyModel& model, SweepStorage& storage, long double omega);

// ---------------------------------------------------------------------------------------------
// Point evaluation

enum class SolveStatus : uint8_t { Solved = 0, NoUnknowns = 1, Singular = 2 };

// The point solver's elimination written out for one model and one choice of pivot rows: the
// entries the rows and the elimination can write get registers (+0 for not written), and each
// column lists the logical rows from it on. A point whose pivots differ, that is singular before
// the last column or meets a factor that is not finite is solved again step by step.
struct PointProgram {
  std::vector<int32_t> choices;  // the logical row taken as pivot in columns 0 .. n - 2
  int32_t registers = 0;
  std::vector<int32_t> ones;  // registers set to 1: the diagonal, the input block's right side
  // The registers before a point, +0 or 1, [register][lane] for one lane and for a batch's lanes:
  // one copy sets them all.
  std::vector<ComplexValue> start, startLanes;
  std::vector<ProgramRow> rows;
  std::vector<ProgramTerm> terms;  // in the order the rows are built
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
  int32_t last = 0, lastRhs = 0;  // operands M_nn, r_n
};

// Rows are reached through rowOf so that an exchange swaps two indices; r travels with its row.
// The storage holds 60 rows, as many as a model can have blocks.
struct PointSolverStorage {
  std::array<std::array<ComplexValue, kMaxModelBlocks>, kMaxModelBlocks> m;  // physical rows
  std::array<ComplexValue, kMaxModelBlocks> r;                               // by physical row
  std::array<int32_t, kMaxModelBlocks> rowOf{};                              // logical -> physical
  // Only the last entry is ever computed; a singular point leaves it as the previous point set it
  // (0 after construction).
  std::array<ComplexValue, kMaxModelBlocks> solution{};
  SolveStatus status = SolveStatus::Solved;
  std::array<uint64_t, kMaxModelBlocks> written;  // by physical row, as in SweepStorage
  PreparedModel prepared;
  std::array<int32_t, kMaxModelBlocks> pivotRows{};  // the stepwise path's choice in each column
  std::vector<PointProgram> programs;  // one per choice of pivots met, a few at most
  int32_t current = -1;                // the one the last point ran
  uint64_t programsGeneration = 0;  // of the preparation they were built from; 0: none
  std::vector<ComplexValue> registers;  // [register][lane], kPointLanes values each
};

// Builds the equations at s = sigma + j*omega (rad/s) and solves for the last unknown. On Solved
// the value is storage.solution[BlockCount - 1]; otherwise the solution is untouched. Where a
// block's own squared-magnitude denominator lies below the floor, its row is multiplied through by
// the denominator, D * x_i = N * (sum of its sources), so the point gets the limit of G and no
// infinite gain is formed; the sample-and-hold is 1 at s = 0. Rows of blocks without sources stay
// x_i = 0. Every other point keeps the plain equations.
SolveStatus SolvePoint(const FrequencyModel& model, PointSolverStorage& storage, long double sigma,
                       long double omega);

// SolvePoint at (sigmas[k], omegas[k]) for k < count, one after the other: statuses[k] its status
// and values[k] the last solution entry after it (the one before where the point is singular).
// Neighbouring points run kPointLanes at a time through the program of the pivots the last point
// chose; a point that leaves it is solved alone, so the bits are those of SolvePoint.
void SolvePoints(const FrequencyModel& model, PointSolverStorage& storage, const long double* sigmas,
                 const long double* omegas, SolveStatus* statuses, ComplexValue* values, int32_t count);

// The same by the elimination over the written entries with its row exchanges, step by step: the
// reference the written-out program must match bit for bit, and its way out.
SolveStatus SolvePointStepwise(const FrequencyModel& model, PointSolverStorage& storage, long double sigma,
                               long double omega);

// Progress labels: the caption of lb_aktwerte_Cap ("  0.00 + j   6.28") and of LB_G.
using PointProgressFn = std::function<void(const std::string& position, const std::string& value)>;

// One surface evaluation context: the solver storage, the point counter and an optional progress
// sink. Give each thread its own.
struct PointEvaluation {
  PointSolverStorage storage;
  int32_t LastPointIndex = 0;
  PointProgressFn progress;  // called when LastPointIndex mod 40 = 0 before the increment
};

// |G(sigma + j*omega)| limited to 100, from the last solution entry whatever the status (a
// singular point repeats the previous point's value). Advances LastPointIndex by 1.
long double PointMagnitude(const FrequencyModel& model, PointEvaluation& evaluation, long double sigma,
                           long double omega);

// The two progress captions for a point (fixed point, width 6, 2 decimals).
std::string PointPositionCaption(long double sigma, long double omega);
std::string PointValueCaption(ComplexValue g);

}  // namespace tavo

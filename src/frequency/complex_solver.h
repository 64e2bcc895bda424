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
#include "frequency/solver_programs.h"

namespace tavo {

// ---------------------------------------------------------------------------------------------
// Sweep evaluation

struct PointSolverStorage;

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
  std::vector<ComplexValue> registers;  // of the current program
  // false: every point through the programs' steps alone (the tests compare both ways).
  bool useMachineCode = true;
  std::vector<ComplexValue> machineScratch;  // the machine code's spilled values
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
// The model is prepared once for all of them; each point runs through the program of the pivots
// the last point chose, and one that leaves it is solved alone, so the bits are those of SolvePoint.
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

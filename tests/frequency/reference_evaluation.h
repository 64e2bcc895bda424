// The frequency evaluations in their first, plain form, for the equivalence tests of the faster
// routines in complex_solver, frequency_sweep and surface_grid.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "frequency/complex_solver.h"
#include "frequency/frequency_model.h"
#include "frequency/frequency_sweep.h"
#include "frequency/surface_grid.h"

namespace tavo::reference {

struct PointStorage {
  std::array<std::array<ComplexValue, kMaxModelBlocks>, kMaxModelBlocks> m;
  std::array<ComplexValue, kMaxModelBlocks> r;
  std::array<int32_t, kMaxModelBlocks> rowOf{};
  std::array<ComplexValue, kMaxModelBlocks> solution{};
  SolveStatus status = SolveStatus::Solved;
};

struct SweepStorage {
  std::array<std::array<ComplexValue, kMaxModelBlocks>, kMaxModelBlocks> m;
  std::array<ComplexValue, kMaxModelBlocks> r;
  std::unique_ptr<PointStorage> limit;  // points on a block's pole
};

struct GridAxes {
  std::vector<long double> sigma, freq;
};

ComplexValue SweepValue(const FrequencyModel& model, SweepStorage& storage, long double omega);
SolveStatus SolvePoint(const FrequencyModel& model, PointStorage& storage, long double sigma, long double omega);
long double SurfaceMagnitude(const FrequencyModel& model, PointStorage& storage, long double sigma,
                             long double omega, ComplexValue* value);
std::string SurfaceRealText(long double value);
void AppendSurfaceTextLine(std::string& out, const SurfaceRecord& record);
GridAxes GridCoordinates(const SurfaceGridRequest& request);

bool Sweep(const FrequencyModel& model, float frequencyUnitFactor, int32_t pointCount, SweepStorage& storage,
           ResponseTable& table, const SweepProgressFn& progress);
float PhaseDegrees(float re, float im);
void DerivedValues(ResponseTable& table, int32_t pointCount, PlotRanges& ranges);

// Both files of a one-thread grid and the progress captions, point after point.
struct GridBytes {
  std::string binary, text;
  std::vector<std::pair<std::string, std::string>> progress;
};
void GridFiles(const FrequencyModel& model, const SurfaceGridRequest& request, int64_t firstIndex, GridBytes& out);

}  // namespace tavo::reference

// Gain and phase margin of a loop's frequency response G(j*omega). The crossings are found between
// neighbouring points of the sweep and then refined by bisection on the point solver (sigma = 0),
// so they do not depend on the grid beyond finding the interval.
//
//   gain crossover   |G| = 1; of several, the one with the smallest phase margin
//   phase margin     180 deg + arg G there, wrapped into (-180, 180]
//   phase crossover  G on the negative real axis (arg G = -180 deg mod 360)
//   gain margin      -20 log10 |G| there, in dB; of several, the smallest
// A margin without its crossing in the range is infinite.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "frequency/frequency_model.h"
#include "frequency/frequency_sweep.h"

namespace tavo {

struct StabilityMargins {
  std::optional<double> gainCrossover;  // rad/s
  std::optional<double> phaseMarginDeg;
  std::vector<double> gainCrossovers;   // every |G| = 1 in the range, rad/s, ascending
  std::vector<double> phaseCrossovers;  // rad/s, ascending
  std::optional<double> gainMarginDb;
  std::optional<double> gainMarginCrossover;  // the phase crossover the gain margin belongs to
  bool phaseMarginInfinite() const { return !phaseMarginDeg; }
  bool gainMarginInfinite() const { return !gainMarginDb; }
};

// table holds points 0..pointCount of Sweep on the same model.
StabilityMargins FindStabilityMargins(const FrequencyModel& model, const ResponseTable& table, int32_t pointCount);

// Phase margin of a value at the gain crossover, in degrees.
double PhaseMarginOf(double re, double im);

}  // namespace tavo

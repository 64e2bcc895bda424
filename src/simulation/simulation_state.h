// Process-wide state of the time simulation that outlives a single run.
#pragma once

#include <array>
#include <cstdint>

namespace tavo {

struct SimulationState {
  // Output selection buffer: two bytes per cell, cleared by Initialise.
  std::array<std::array<uint8_t, 2>, 300> outputSelection{};
};

}  // namespace tavo

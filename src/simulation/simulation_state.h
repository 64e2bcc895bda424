// Process-wide state of the time simulation that outlives a single run, and the per-run tables.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "simulation/run_tables.h"

namespace tavo {

// One entry of the block table, indexed by block number 1..300.
struct SimBlock {
  uint8_t elementKind = 0;   // the cell's ElementKind code
  int32_t elementIndex = 0;  // 1-based index into the kind's state table; D/A: its DaChannelRecord number
  uint8_t sourceKind = 0;    // the cell's SignalKind code, 0 = none
  int32_t sourceParam = 0;   // step number, A/D record number, or index into the source kind's table
};

struct SimulationState {
  // Output selection buffer: two bytes per cell, cleared by Initialise.
  std::array<std::array<uint8_t, 2>, 300> outputSelection{};

  // Allocated once and reused by every run; entry 0 is unused.
  std::array<SimBlock, kMaxBlocks + 1> SimBlockTable{};

  // The tables of the current run; null between runs.
  std::unique_ptr<SimulationRun> run;

  double SimTime = 0;  // time of the current step, 0 before the first step
  bool SimOK = true;
  bool RealTimeMode = false;

  // Converter layer. The set-up flags stay set for the rest of the process.
  bool ConverterCycle = false;
  bool ConverterFault = false;
  bool adSetUp = false, daSetUp = false;
  double adStep = 0;                      // volts per A/D code
  double daStep12 = 0, daStep8 = 0;       // volts per D/A code
  int32_t daMid12 = 0, daMid8 = 0;        // mid-scale codes
  std::array<double, 5> daLastWritten{};  // per DaChannelRecord 1..4

  // Shared generator of the random sequences.
  uint32_t randomSeed = 22;

  // External signal file: the name (asked at set-up unless preset by a caller without a screen) and
  // a store for the record read last.
  std::string externalFileName;
  bool externalNamePreset = false;
  std::array<long double, 2> externalStore{};
};

}  // namespace tavo

// The application context: every piece of process-wide state, in one record that the program
// creates once and every test creates afresh.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "device/screen_device.h"
#include "diagram/diagram_model.h"
#include "frequency/analysis_panel.h"
#include "simulation/simulation_state.h"

namespace tavo {

// Pointer position and button as the program's loops see them (copied from the window by PollInput).
struct MouseStateValue {
  int32_t x = 0, y = 0;
  uint8_t button = ButtonInitial;
};

struct ShellState {
  int32_t QuitCode = 0;  // 45 ends the main loop
  int32_t PalettePage = 1;
  int32_t prevX = 0, prevY = 0;  // where the pointer was drawn last
  int32_t PaletteHalf = 0, PaletteRow = 0;
  int32_t stepX = 10, stepY = 5, ctrlStepX = 50, ctrlStepY = 25;
  bool PointerKeysRestricted = false;
  int16_t PointerColor = 1;
  bool BoxPointer = false;
  int32_t boxHalfX = 0, boxHalfY = 0;
  bool ReadPointer = true;
  bool screenInversionEnabled = false;
  // Lengths of the scroll-bar thumbs, computed by the view redraw.
  int32_t ThumbLengthX = 0, ThumbLengthY = 0;
  // The XOR pointer as it is on the screen now.
  bool pointerVisible = false;
  bool pointerParity = false;
  bool pointerDrawnAsBox = false;
  int32_t pointerDrawnX = 0, pointerDrawnY = 0;
  // The in-area flag of the last PollInput: the box pointer applies only inside the diagram area.
  bool pointerInArea = false;
  // The application's current colour indices (what SetDrawColor and SetBackColor last got from it).
  int16_t drawColorIndex = 15, backColorIndex = 0;
  std::string InputResult;
  bool InputCancelled = false;  // the last InputLine was left by Esc, a click or a close request
};

// The pull-down menus: four menus of ten item slots, of which the first count are shown.
struct MenuTable {
  static constexpr int kMenus = 4, kSlots = 10, kTextLength = 15;
  std::array<std::array<std::string, kSlots>, kMenus> items{};  // Windows-1252, at most 15 characters
  std::array<int, kMenus> count{};
};

struct ConfigState {
  int16_t paletteColor15 = 63, paletteColor0 = 0;
  bool paletteLinesPresent = false;
  std::string AcadDialect = "ACADLT_2000";
  // A line "SIMKARTE [T]": the simulated converter card, its lags with time constant T seconds.
  bool simulatedCard = false;
  double cardTimeConstant = 1.0;
  // A line "TEMPO F": "Grafik f(t)" runs F simulated seconds per second of wall time; 0 without it.
  double tempo = 0;
  // What the last reading of the file complained about: start-up reads it twice, and says it once.
  std::string reportedProblems;
};

struct Options {
  int FastRedraw = 0;
  int StandardDefaults = 1;
  int ShowGrid = 1;
  bool acadRecording = false;  // the "ACAD.SCR" switch
  bool acadCompanion = false;
  float FrequencyUnitFactor = 6.2831855f;  // 2 pi; not reset by Initialise
};

// The diagram file last loaded with problems: the first save over it keeps the old file as a backup.
struct FileState {
  std::string loadedWithProblems;
  // The diagram's file text at its last load or save (or Clear, or start-up): what a change is
  // measured against.
  std::string savedText;
  // Set by Clear: the next save names the diagram after its file.
  bool unnamed = false;
};

struct App {
  Device dev;
  MouseStateValue mouse;
  ShellState shell;
  ConfigState config;
  Options options;
  MenuTable menus;
  Diagram diagram;
  DiagramGeometry geometry;
  ViewState view;
  SimulationState sim;
  FileState files;
  AnalysisSettings analysis;  // the frequency panel's values, kept for the program run
};

}  // namespace tavo

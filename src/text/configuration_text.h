// "TAVO.ini" as text: two palette values and the pointer's colour index on the first three lines,
// the script dialect on a later line containing ACAD, and "SIMKARTE [T]" on any line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tavo {

// The first word of the configuration line that puts the simulated converter card behind the
// ports, optionally followed by the time constant of its lags in seconds: "SIMKARTE 0.5".
constexpr std::string_view kSimulatedCardWord = "SIMKARTE";

// The first word of the line that paces "Grafik f(t)": "TEMPO F" lets F simulated seconds pass per
// second of wall time (TEMPO 1 is real time).
constexpr std::string_view kTempoWord = "TEMPO";

// A longer file is no configuration: it is not read.
constexpr size_t kMaxConfigurationBytes = 1 << 20;

// What the file sets; the caller fills in the values in force, which the file's lines replace.
struct ConfigurationValues {
  int16_t paletteColor15 = 63, paletteColor0 = 0;
  int16_t pointerColor = 1;
  bool paletteLinesPresent = false;
  std::string AcadDialect = "ACADLT_2000";
  bool simulatedCard = false;
  double cardTimeConstant = 1.0;
  double tempo = 0;  // 0: "Grafik f(t)" as fast as it goes
};

// Reads the lines of text (LF or CR LF) into values. A value that cannot be taken keeps what was
// there and adds a line to problems (Windows-1252): "PATH, Zeile N: "LINE" why". A SIMKARTE line
// without a usable time constant takes defaultTimeConstant.
void ParseConfiguration(std::string_view text, const std::string& path, double defaultTimeConstant,
                        ConfigurationValues& values, std::string& problems);

}  // namespace tavo

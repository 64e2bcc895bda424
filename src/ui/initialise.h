// The start-up state of the program and its configuration file "TAVO.ini".
#pragma once

#include <string>
#include <string_view>

namespace tavo {

struct App;

// The first word of the configuration line that puts the simulated converter card behind the
// ports, optionally followed by the time constant of its lags in seconds: "SIMKARTE 0.5".
constexpr std::string_view kSimulatedCardWord = "SIMKARTE";

// The first word of the line that paces "Grafik f(t)": "TEMPO F" lets F simulated seconds pass per
// second of wall time (TEMPO 1 is real time).
constexpr std::string_view kTempoWord = "TEMPO";

// Sets every initial value in order and reads "TAVO.ini" from the current directory.
void Initialise(App& app);
// Reads the configuration file at path; a missing file keeps the defaults.
void ReadConfiguration(App& app, const std::string& path);

}  // namespace tavo

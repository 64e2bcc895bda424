// The numbered script files of the frequency plots: "TAV_OK" (locus), "TAV_BA" (Bode magnitude),
// "TAV_BP" (Bode phase) + N + ".SCR". While one is open, frames and world lines write to it and
// nothing is drawn on the screen.
#pragma once

#include <filesystem>
#include <string>

namespace tavo {

struct PlotLayer;

constexpr const char* kLocusScriptBase = "TAV_OK";
constexpr const char* kMagnitudeScriptBase = "TAV_BA";
constexpr const char* kPhaseScriptBase = "TAV_BP";

// The highest number a script gets; the names stay apart from longer numbers, which count as this.
constexpr long long kMaxPlotScriptNumber = 999999999;

// The next free name in directory for the first 6 characters of base, matched without regard to
// case: base + "0.SCR" when no base*.SCR exists, else base + (highest number after base + 1) + ".SCR".
// Names whose characters after the base are not a number do not count. Empty when the highest is
// kMaxPlotScriptNumber.
std::string NextPlotScriptName(const std::string& base, const std::filesystem::path& directory);

// Creates the next numbered script of base in directory (the program passes the current directory),
// sets ScriptRecording and resets the layer count. The name is claimed at once by an empty file, so
// runs side by side get numbers of their own; the script replaces it when it is closed whole. False
// (and layer.fileError, Windows-1252) when it cannot be made.
bool OpenPlotScript(PlotLayer& layer, const std::string& base, const std::filesystem::path& directory);
// Closes the script and clears ScriptRecording. False when writing had failed: the claimed name is
// removed and layer.fileError says why.
bool ClosePlotScript(PlotLayer& layer);

}  // namespace tavo

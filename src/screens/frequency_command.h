// "Grafik G(jw)": the transfer path, the frequency settings on the panel, the model through
// frequ.dat, the sweep with its progress on the panel, the locus and the two Bode plots, and the
// main screen drawn again at the end.
#pragma once

namespace tavo {

struct App;
class FrequencyPlotPacing;

// The caption of the panel's error label when the diagram file cannot be read back.
constexpr const char* kTransferFileMissingCaption = "Fehler! TMK.dwk  existiert nicht!";

// The window's command; it waits for a click after each plot.
void FrequencyResponseCommand(App& app);
// The same with its own pacing between the plots.
void FrequencyResponseCommand(App& app, FrequencyPlotPacing& pacing);

}  // namespace tavo

// "Grafik G(jw)": the transfer path, the frequency settings on the panel, the model through
// frequ.dat, the sweep with its progress on the panel, the locus and the two Bode plots, and the
// main screen drawn again at the end.
#pragma once

#include "frequency/analysis_front_end.h"

namespace tavo {

struct App;
class FrequencyPlotPacing;

// The findings of the analysis front end in the window, for both frequency commands: the missing
// temporary diagram on the panel's error label until the start button, the model builder's in
// message boxes, failed files in the error window.
AnalysisReportFn WindowAnalysisReport(App& app);

// The window's command; it waits for a click after each plot.
void FrequencyResponseCommand(App& app);
// The same with its own pacing between the plots.
void FrequencyResponseCommand(App& app, FrequencyPlotPacing& pacing);

}  // namespace tavo

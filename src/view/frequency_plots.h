// The locus and the two Bode plots of a frequency response, drawn through the plot layer, and the
// sequence that shows them one after the other and, with recording on, records them as scripts.
//
//   LocusPlot      Im over Re with equal scales (the changed bound stays in the ranges)
//   MagnitudePlot  dB over whole decades of the frequency in the panel's unit, 10 % headroom
//                  above the curve (raised again at every call)
//   PhasePlot      degrees over the same decades
// Each draws the polyline in black, solid, thickness 3; a point without a value leaves a gap.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "frequency/frequency_sweep.h"
#include "plot/plot_frame.h"

namespace tavo {

struct App;
struct PlotLayer;

// The part of the screen the three plots fill; the margin keeps the last decade's label inside.
constexpr float kFrequencyPlotLeft = 0.01f, kFrequencyPlotTop = 0.01f;
constexpr float kFrequencyPlotRight = 0.95f, kFrequencyPlotBottom = 0.95f;

constexpr PlotArea kFrequencyPlotArea{kFrequencyPlotLeft, kFrequencyPlotTop, kFrequencyPlotRight,
                                      kFrequencyPlotBottom};

// Each in the given part of the screen (the window's: kFrequencyPlotArea).
void LocusPlot(PlotLayer& layer, const ResponseTable& table, int32_t pointCount, PlotRanges& ranges,
               const PlotArea& area = kFrequencyPlotArea);
void MagnitudePlot(PlotLayer& layer, const ResponseTable& table, int32_t pointCount, PlotRanges& ranges,
                   float frequencyUnitFactor, const PlotArea& area = kFrequencyPlotArea);
void PhasePlot(PlotLayer& layer, const ResponseTable& table, int32_t pointCount, const PlotRanges& ranges,
               float frequencyUnitFactor, const PlotArea& area = kFrequencyPlotArea);

// What happens between the plots: the window waits for a click, a run without a window goes on.
class FrequencyPlotPacing {
 public:
  virtual ~FrequencyPlotPacing() = default;
  virtual void PlotShown() = 0;
};

// Clears the screen and shows the locus, the magnitude and the phase plot, each followed by the
// pacing. With app.options.acadRecording the three are then recorded into the next "TAV_OK",
// "TAV_BA" and "TAV_BP" scripts of scriptFolder and the settings panel is shown again. A script
// that cannot be written is reported in an information box; the others are still recorded. False
// when a script could not be written whole.
bool ShowFrequencyPlots(App& app, const ResponseTable& table, int32_t pointCount, PlotRanges& ranges,
                        FrequencyPlotPacing& pacing, const std::filesystem::path& scriptFolder);

}  // namespace tavo

// The plot layer's state and its frames. One frame at a time: a frame set-up resets the frame's
// style, scales both axes, sets the mapping and draws the axes with grid and labels through the
// active sink. Drawing goes to the screen sink, or to the script while a script is written.
//
// Typical use (locus plot):
//   LinearPlotFrame(layer, {0, 0, 1, 1}, reMin, reMax, imMin, imMax);
//   StartScriptLayer(layer);
//   PlotPen saved = ActiveSink(layer).GetPen();  ... SetPen({0, 0, 0, 3}) ... WorldLine(...) ...
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "plot/plot_frame.h"
#include "plot/plot_sink.h"
#include "plot/script_sink.h"
#include "text/output_file.h"

namespace tavo {

struct PlotLayer {
  PlotFrame frame;
  FrameMapping mapping;

  // Targets. `screen` is the program's screen sink (null where there is none); `metrics` gives the
  // script its text metrics and surface size, the screen's when null.
  PlotSink* screen = nullptr;
  PlotTextMetrics* metrics = nullptr;
  std::string AcadDialect = kDefaultAcadDialect;  // copied from the configuration by the caller

  // Recording: a frequency-plot script is open / the time-plot script is being converted.
  bool ScriptRecording = false;
  bool ScriptConversion = false;
  OutputFile scriptFile;  // takes its name when it is closed whole
  std::filesystem::path scriptPath;
  std::optional<ScriptPlotSink> scriptSink;  // present while scriptFile is open
  int32_t layerCount = 0;                    // layers begun since the script was opened

  // The time plot's temp file "TVCRTSCR.tmp" and the folder it was made in; after the run the
  // conversion reads it from this handle, never by its name.
  OutputFile timeTemp;
  std::filesystem::path timeTempPath;

  DiscardPlotSink discard;  // the target when there is neither a screen nor a script

  // Text of the last failed file operation (empty when none); the caller shows it.
  std::string fileError;
};

// True while drawing goes to the script instead of the screen.
bool ScriptOutput(const PlotLayer& layer);
// The one place where the target is chosen: the script sink while ScriptOutput, else the screen.
// Without a screen sink and without a script it returns a sink that draws nothing (metrics from
// layer.metrics, which must then be set).
PlotSink& ActiveSink(PlotLayer& layer);
// The metrics of the script: layer.metrics, or the screen sink's.
PlotTextMetrics& ScriptMetrics(PlotLayer& layer);

// Frame set-ups. Each takes a plot area (ValidPlotArea is applied) and a world window.
//
// Linear axes for a range that does not cross zero: the x axis lies at the bottom when yMin is
// exactly 0 and in the middle of the frame otherwise; the y axis at the left edge.
void PositivePlotFrame(PlotLayer& layer, const PlotArea& area, float xMin, float xMax, float yMin, float yMax);
// Linear axes with 5 % margins for ranges that may cross zero: the x axis through world y = 0, the
// y axis at the left edge. The y range always takes 0 in.
void LinearPlotFrame(PlotLayer& layer, const PlotArea& area, float xMin, float xMax, float yMin, float yMax);
// Bode magnitude: x over the whole decades loDecade .. hiDecade (world x is log10 of the frequency),
// y linear from yMin to yMax plus 5 % headroom; the x axis at y = 0, kept inside the frame.
void DecadeMagnitudeFrame(PlotLayer& layer, const PlotArea& area, int32_t loDecade, int32_t hiDecade, float yMin,
                          float yMax);
// Bode phase: x as for the magnitude; y in degrees from phaseMin to phaseMax raised by a tenth of the
// range, with steps of 1, 2, 5, 15, 45, 90 or 180 degrees; both axes at the lower left corner.
void DecadePhaseFrame(PlotLayer& layer, const PlotArea& area, int32_t loDecade, int32_t hiDecade, float phaseMin,
                      float phaseMax);

// A line between two world points of the current frame, through the active sink.
void WorldLine(PlotLayer& layer, float x1, float y1, float x2, float y2);

// While a frequency-plot script is recorded: begins layer n = 1, 2, ... ("LAYER NE n SE n ").
// Does nothing otherwise.
void StartScriptLayer(PlotLayer& layer);

}  // namespace tavo

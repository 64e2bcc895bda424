// The locus and Bode plots on the plot layer, and their screen and script sequence.
#include "view/frequency_plots.h"

#include <string>

#include "draw/kept_settings.h"
#include "device/screen_device.h"
#include "draw/plot_screen_sink.h"
#include "plot/plot_layer.h"
#include "plot/plot_scripts.h"
#include "ui/app_context.h"
#include "ui/dialogs.h"

namespace tavo {

namespace {

// The curve through the defined points in black, solid, thickness 3; an undefined point ends the
// current piece and the next defined one starts a new piece. The sink's pen is put back.
template <typename PointXY>
void DrawResponseCurve(PlotLayer& layer, const ResponseTable& table, int32_t pointCount, PointXY xy) {
  PlotSink& sink = ActiveSink(layer);
  const PlotPen kept = sink.GetPen();
  sink.SetPen(PlotPen{0, 0, 0, 3});
  bool havePrevious = false;
  float px = 0, py = 0;
  for (int32_t k = 0; k <= pointCount; ++k) {
    const ResponsePoint& p = table.points[k];
    if (!p.defined) {
      havePrevious = false;
      continue;
    }
    float x, y;
    xy(p, x, y);
    if (havePrevious) WorldLine(layer, px, py, x, y);
    px = x;
    py = y;
    havePrevious = true;
  }
  // The pen is taken again from the active sink: the frame set-up may have changed nothing else.
  ActiveSink(layer).SetPen(kept);
}

// The plots set their own text, line and view settings; the diagram drawn after them needs the
// ones it had.
class KeptScreenSettings {
 public:
  explicit KeptScreenSettings(Device& d) : d_(d), settings_(d), drawColor_(GetDrawColor(d)) {}
  ~KeptScreenSettings() { SetDrawColor(d_, drawColor_); }

 private:
  Device& d_;
  KeptSettings settings_;
  int drawColor_ = 0;
};

}  // namespace

void LocusPlot(PlotLayer& layer, const ResponseTable& table, int32_t pointCount, PlotRanges& ranges,
               const PlotArea& area) {
  EqualLocusScales(ranges);
  LinearPlotFrame(layer, area, ranges.ReMin, ranges.ReMax, ranges.ImMin, ranges.ImMax);
  StartScriptLayer(layer);
  DrawResponseCurve(layer, table, pointCount, [](const ResponsePoint& p, float& x, float& y) {
    x = p.re;
    y = p.im;
  });
}

void MagnitudePlot(PlotLayer& layer, const ResponseTable& table, int32_t pointCount, PlotRanges& ranges,
                   float frequencyUnitFactor, const PlotArea& area) {
  const DecadeRange decades = FrequencyDecades(table, pointCount, frequencyUnitFactor);
  AddMagnitudeHeadroom(ranges);
  DecadeMagnitudeFrame(layer, area, decades.lo, decades.hi, ranges.DbMin, ranges.DbMax);
  StartScriptLayer(layer);
  DrawResponseCurve(layer, table, pointCount, [frequencyUnitFactor](const ResponsePoint& p, float& x, float& y) {
    x = static_cast<float>(BodeAxisValue(p, frequencyUnitFactor));
    y = p.magnitudeDb;
  });
}

void PhasePlot(PlotLayer& layer, const ResponseTable& table, int32_t pointCount, const PlotRanges& ranges,
               float frequencyUnitFactor, const PlotArea& area) {
  const DecadeRange decades = FrequencyDecades(table, pointCount, frequencyUnitFactor);
  DecadePhaseFrame(layer, area, decades.lo, decades.hi, ranges.PhaseMin, ranges.PhaseMax);
  StartScriptLayer(layer);
  DrawResponseCurve(layer, table, pointCount, [frequencyUnitFactor](const ResponsePoint& p, float& x, float& y) {
    x = static_cast<float>(BodeAxisValue(p, frequencyUnitFactor));
    y = p.phaseDeg;
  });
}

bool ShowFrequencyPlots(App& app, const ResponseTable& table, int32_t pointCount, PlotRanges& ranges,
                        FrequencyPlotPacing& pacing, const std::filesystem::path& scriptFolder) {
  Device& d = app.dev;
  const KeptScreenSettings kept(d);
  const float unit = app.options.FrequencyUnitFactor;
  ScreenPlotSink sink(d);
  PlotLayer layer;
  layer.screen = &sink;
  layer.AcadDialect = app.config.AcadDialect;

  ClearScreen(d);
  SetDrawColor(d, 0);
  LocusPlot(layer, table, pointCount, ranges);
  pacing.PlotShown();
  ClearViewPort(d);
  MagnitudePlot(layer, table, pointCount, ranges, unit);
  pacing.PlotShown();
  ClearViewPort(d);
  PhasePlot(layer, table, pointCount, ranges, unit);
  pacing.PlotShown();

  if (!app.options.acadRecording) return true;
  ClearScreen(d);
  Delay(d, 200);
  bool recorded = true;
  struct Recorded {
    const char* base;
    int plot;
  };
  for (const Recorded r : {Recorded{kLocusScriptBase, 0}, Recorded{kMagnitudeScriptBase, 1},
                           Recorded{kPhaseScriptBase, 2}}) {
    if (!OpenPlotScript(layer, r.base, scriptFolder)) {
      InfoBox(app, layer.fileError);
      recorded = false;
      continue;
    }
    if (r.plot == 0) LocusPlot(layer, table, pointCount, ranges);
    if (r.plot == 1) MagnitudePlot(layer, table, pointCount, ranges, unit);
    if (r.plot == 2) PhasePlot(layer, table, pointCount, ranges, unit);
    if (!ClosePlotScript(layer)) {
      InfoBox(app, layer.fileError);
      recorded = false;
    }
  }
  ShowSettingsPanel(d);
  return recorded;
}

}  // namespace tavo

// The real-time loop: the cycle of step, plot and status texts, the paced wait with its stop
// requests, and the end of the run with the D/A outputs set to zero.
#include "screens/real_time_loop.h"

#include <cmath>
#include <limits>
#include <string>

#include "device/input_state.h"
#include "device/screen_device.h"
#include "draw/kept_settings.h"
#include "draw/plot_screen_sink.h"
#include "plot/plot_layer.h"
#include "plot/tick_scaling.h"
#include "view/time_plot.h"
#include "simulation/clock.h"
#include "simulation/converter_layer.h"
#include "simulation/run_loop.h"
#include "simulation/simulation_driver.h"
#include "ui/app_context.h"
#include "ui/dialogs.h"
#include "ui/kept_field.h"
#include "ui/run_messages.h"
#include "ui/time_of_day.h"

namespace tavo {

struct RealTimeDrawing {
  explicit RealTimeDrawing(Device& d) : sink(d), status(d), late(d) { layer.screen = &sink; }
  ScreenPlotSink sink;
  PlotLayer layer;
  TimePlot plot;
  ScriptPieceLines lines;  // filled by every segment and thrown away: nothing is recorded
  // The status line changes every tenth of a time unit, the late field seldom; both are written in
  // every step.
  KeptField status, late;
};

RealTimeRun::RealTimeRun() = default;
RealTimeRun::~RealTimeRun() = default;

namespace {

constexpr int kKeyboardDataPort = 96;
// The wait sleeps in the host, waking for events, until this long before the deadline: such a
// sleep may overshoot by most of a millisecond. The rest is one sleep to the very millisecond at
// which the deadline is read as passed.
constexpr long double kLastStretch = 0.001L;
constexpr uint32_t kLongestSleepMs = 50;
constexpr const char* kLateText = "AD-Zeitpunkt verpa\xDFt";

void SetWindowFrame(App& app, RealTimeRun& run) {
  RealTimeDrawing& w = *run.drawing;
  const float y = static_cast<float>(app.diagram.YFactor);
  if (y > 0) {
    SetPlotWindow(app, w.layer, w.plot, run.windowStart, run.windowEnd, 0, y);
  } else {
    SetPlotWindow(app, w.layer, w.plot, run.windowStart, run.windowEnd, y, -y);
  }
}

// Seconds from an earlier reading of the time of day; a measurement across midnight stays positive.
long double SecondsSince(long double earlier, long double now) {
  const long double d = now - earlier;
  return d < 0 ? d + 86400.0L : d;
}

// A mouse button in the wait: taken, and its release waited for, so that the main loop after the
// run does not act on it.
void TakeClick(Device& d) {
  int32_t x, y;
  TakeMouseButton(d.input, x, y);
  while ((d.input.mouse.leftHeld || d.input.mouse.rightHeld) && !d.input.closeRequested) {
    d.host->waitForEvents(10);
  }
  d.input.mouse.pressLatch = ButtonNone;
}

RealTimeStop StopRequest(App& app) {
  Device& d = app.dev;
  if (d.input.closeRequested) {
    // The request has served: it stopped the run. Kept, it would stop every later run at once.
    d.input.closeRequested = false;
    return RealTimeStop::CloseRequest;
  }
  if (KeyPressed(d.input)) {
    // The key is taken whole (an extended key is two codes) so that nothing acts on it later.
    if (ReadKey(d.input, *d.host) == 0 && KeyPressed(d.input)) ReadKey(d.input, *d.host);
    return RealTimeStop::Key;
  }
  const MouseInput& m = d.input.mouse;
  if (m.leftHeld || m.rightHeld || m.pressLatch != ButtonNone) {
    TakeClick(d);
    app.mouse.button = ButtonConsumed;
    return RealTimeStop::Click;
  }
  const uint8_t k = ReadConverterPort(d, kKeyboardDataPort);
  if (k > 0 && k < 50) return RealTimeStop::Key;
  return RealTimeStop::None;
}

}  // namespace

std::string RealTimeStatusText(double t) {
  std::string number = StrReal(t, 3, 1);
  if (number.size() > 10) number.resize(10);
  return "Echtzeitregelung   aktueller Zeitpunkt: " + number + " Zeiteinheiten";
}

std::string CycleTimeText(long double milliseconds) {
  if (milliseconds < 10) return "Rechenzyklus < 10 ms";
  return " Rechenzyklus " + StrReal(static_cast<double>(milliseconds), 5, 1) + " ms";
}

void RealTimePlot(App& app, RealTimeRun& run, bool start, float t) {
  Device& d = app.dev;
  RealTimeDrawing& w = *run.drawing;
  SimulationRun& sim = *app.sim.run;
  const float range = static_cast<float>(app.diagram.TimeAxisRange);
  // The first picture: a frame round the screen, the plot and its first time window.
  if (start) {
    ClearViewPort(d);
    DrawRectangle(d, 1, 1, MaxX(d) - 1, MaxY(d) - 1);
    run.windowStart = t;
    run.windowEnd = range;
    BeginTimePlot(app, w.plot, 0.01f, 0.01f, 0.9f, 0.9f);
    SetLegendPlace(w.plot, true, 0.92f, 0.1f);
    SetWindowFrame(app, run);
  }
  // The next time window once t reaches the end of this one.
  if (app.sim.SimTime >= run.windowEnd) {
    run.windowStart += range;
    run.windowEnd += range;
    ClearPlotArea(app, w.plot);
    SetWindowFrame(app, run);
    DrawLegend(app, w.plot);
  }
  // Each plotted curve starts, or grows to its output now.
  const double now = app.sim.SimTime;
  for (int32_t b = 1; b <= sim.blockCount; ++b) {
    if (!sim.OutputChosen[b]) continue;
    const CellRef cellRef{sim.BlockCell[b][0], sim.BlockCell[b][1]};
    const ElementCell& cell = Element(app.diagram, cellRef.col, cellRef.row);
    const double y = static_cast<double>(sim.BlockOutput[b]);
    SetDrawColor(d, cell.frameColor);
    if (start) {
      StartCurve(w.plot, b, now, y);
      AddLegendEntry(w.plot, cellRef, app.diagram);
    } else {
      DrawCurveSegment(app, w.layer, w.plot, b, cell.frameLineStyle, 3, cell.frameColor, now, y, w.lines);
    }
    SetDrawColor(d, app.shell.drawColorIndex);
  }
  // The legend, once its entries are listed.
  if (start) DrawLegend(app, w.plot);
  SetDrawColor(d, app.shell.drawColorIndex);
}

void BeginRealTime(App& app, RealTimeRun& run) {
  Device& d = app.dev;
  run.drawing = std::make_unique<RealTimeDrawing>(d);
  // Twenty blanks, or more: in a proportional font they are narrower than the late message.
  run.lateBlanks.assign(20, ' ');
  while (TextWidth(d, run.lateBlanks) < TextWidth(d, kLateText)) run.lateBlanks += ' ';
  // The converters count as answering; the plot starts at time 0.
  app.sim.ConverterFault = false;
  app.sim.SimTime = 0;
  RealTimePlot(app, run, true, 0);
  // Both timers start now; the first step reads the converters and its cycle is measured.
  const long double now = TimeOfDay(d);
  StartTimer(run.stepTimer, now);
  StartTimer(run.sampleTimer, now);
  app.sim.ConverterCycle = true;
  run.measurementToStart = true;
  run.measurementPending = false;
}

bool RealTimeCycle(App& app, RealTimeRun& run) {
  Device& d = app.dev;
  SimulationState& sim = app.sim;
  const Diagram& g = app.diagram;
  // One step; a converter that does not answer ends the run. A real-time run has no end time and
  // plots whatever its outputs do.
  if (sim.ConverterCycle) ++run.converterSteps;
  {
    WindowRun windowRun(app);
    AdvanceRun(windowRun.ctx, std::numeric_limits<double>::infinity());
  }
  ++run.steps;
  if (sim.ConverterFault) return false;
  // The curves and the status line; the fields are cleared from their top-left corner down, so the
  // texts hang from it.
  RealTimePlot(app, run, false, static_cast<float>(sim.SimTime));
  KeptSettings keptText(d, KeptSettings::Text);
  SetTextJustify(d, 0, 2);
  run.drawing->status.write(app, 30, MaxY(d) - TextHeight(d, "Z") - 2, RealTimeStatusText(sim.SimTime));
  // The next step reads and writes the converters when the sampling interval has passed.
  if (TimerExpired(run.sampleTimer, TimeOfDay(d))) {
    AdvanceTimer(run.sampleTimer, g.SampleInterval);
    sim.ConverterCycle = true;
  } else {
    sim.ConverterCycle = false;
  }
  // The step's deadline; one already passed is reported as late.
  AdvanceTimer(run.stepTimer, g.IterationInterval);
  if (TimerExpired(run.stepTimer, TimeOfDay(d))) {
    run.drawing->late.write(app, 100, 2, kLateText);
    ++run.lateSteps;
  } else {
    run.drawing->late.write(app, 100, 2, run.lateBlanks);
  }
  // The time of one cycle, shown once.
  if (run.measurementPending) {
    const long double ms = SecondsSince(run.measurementStart, TimeOfDay(d)) * 1000.0L;
    OutTextXY(d, 200, 15, CycleTimeText(ms));
    run.measurementToStart = false;
    run.measurementPending = false;
  }
  return true;
}

RealTimeStop RealTimeWait(App& app, RealTimeRun& run) {
  Device& d = app.dev;
  RealTimeStop stop = RealTimeStop::None;
  // Until the step's deadline, or a stop request, which ends the run.
  for (;;) {
    stop = StopRequest(app);
    if (stop != RealTimeStop::None) break;
    const long double now = TimeOfDay(d);
    if (TimerExpired(run.stepTimer, now)) {
      const long double late = -TimerRemaining(run.stepTimer, now);
      if (late > run.worstLateness) run.worstLateness = late;
      break;
    }
    const long double sleep = std::floor((TimerRemaining(run.stepTimer, now) - kLastStretch) * 1000.0L);
    if (sleep >= 1) {
      d.host->waitForEvents(sleep > kLongestSleepMs ? kLongestSleepMs : static_cast<uint32_t>(sleep));
    } else {
      const int64_t ahead = MillisecondsToExpiry(run.stepTimer, now);
      const int64_t due = (std::llround(now * 1000.0L) + ahead) % kMillisecondsPerDay;
      d.host->waitForTimeOfDay(static_cast<int32_t>(due), static_cast<uint32_t>(ahead));
    }
  }
  // The first wait's end starts the measurement of one cycle.
  if (run.measurementToStart) {
    run.measurementStart = TimeOfDay(d);
    run.measurementPending = true;
  }
  return stop;
}

void EndRealTime(App& app) {
  // The D/A outputs 0..3 back to 0 V.
  WindowRun windowRun(app);
  for (uint8_t channel = 0; channel <= 3; ++channel) {
    DaChannelRecord record;
    record.channel = channel;
    WriteDaChannel(windowRun.ctx, record, 0.0);
  }
  // The configured palette entries of colours 0 and 15 back.
  if (app.config.paletteLinesPresent) {
    SetPaletteEntry(app.dev, 0, app.config.paletteColor0);
    SetPaletteEntry(app.dev, 15, app.config.paletteColor15);
  }
}

RealTimeResult RunRealTimeLoop(App& app) {
  RealTimeRun run;
  RealTimeResult result;
  BeginRealTime(app, run);
  for (;;) {
    if (!RealTimeCycle(app, run)) {
      result.end = RealTimeEnd::ConverterFault;
      break;
    }
    const RealTimeStop stop = RealTimeWait(app, run);
    if (stop == RealTimeStop::Key) result.end = RealTimeEnd::Key;
    if (stop == RealTimeStop::Click) result.end = RealTimeEnd::Click;
    if (stop == RealTimeStop::CloseRequest) result.end = RealTimeEnd::CloseRequest;
    if (stop != RealTimeStop::None) break;
  }
  EndRealTime(app);
  result.steps = run.steps;
  result.converterSteps = run.converterSteps;
  result.lateSteps = run.lateSteps;
  result.worstLateness = run.worstLateness;
  return result;
}

}  // namespace tavo

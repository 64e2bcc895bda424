// The time loop without converters: set-up of the plot and the recording, the stepping with its
// thinning of curve points, the time windows, and the end of the run with the script conversion.
#include "view/time_loop.h"

#include <array>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "device/screen_device.h"
#include "draw/plot_screen_sink.h"
#include "plot/plot_layer.h"
#include "plot/svg_sink.h"
#include "plot/time_script.h"
#include "draw/kept_settings.h"
#include "plot/curve_data_file.h"
#include "text/text_trim.h"
#include "view/time_plot.h"
#include "ui/app_context.h"
#include "ui/dialogs.h"
#include "simulation/run_loop.h"
#include "simulation/simulation_driver.h"
#include "text/cp1252_text.h"
#include "ui/run_messages.h"

namespace tavo {

bool TimeAxisUsable(App& app) {
  const Diagram& g = app.diagram;
  if (g.TimeAxisRange > 0 && std::isfinite(g.TimeAxisRange) && std::isfinite(g.YFactor)) return true;
  InfoBox(app, "; L\xE4nge der Zeitachse mu\xDF ; gr\xF6\xDF""er als 0 sein! ;");
  return false;
}

namespace {

// A curve point is handed to the plot once its path since the last one exceeds this (of the plot).
constexpr double kDrawThreshold = 1.0 / 480.0;

// Everything the run draws and records with, made once before the first step.
struct LoopState {
  explicit LoopState(Device& d) : sink(d) { layer.screen = &sink; }
  ScreenPlotSink sink;
  std::optional<TeePlotSink> mirrored;  // the screen and the pacing's mirror
  PlotLayer layer;
  TimePlot plot;
  ScriptPieceLines lines;
  CurveDataFile curveData;
  bool recording = false;
  // Per block number: the last point handed to the plot and the path since, in frame units.
  std::array<double, kMaxBlocks + 1> lastTime{}, lastValue{}, accumulated{};
};

void SetWindowFrame(App& app, LoopState& s, double start, double end) {
  const float y = static_cast<float>(app.diagram.YFactor);
  if (y > 0) {
    SetPlotWindow(app, s.layer, s.plot, static_cast<float>(start), static_cast<float>(end), 0, y);
  } else {
    SetPlotWindow(app, s.layer, s.plot, static_cast<float>(start), static_cast<float>(end), y, -y);
  }
}

// The recording files a run opens before its first step. When one cannot be begun, that is said and nothing is recorded.
bool OpenRecording(App& app, LoopState& s) {
  SimulationRun& run = *app.sim.run;
  std::vector<TimeScriptBlock> blocks;
  for (int32_t b = 1; b <= run.blockCount; ++b) {
    if (!run.OutputChosen[b]) continue;
    const ElementCell& cell = Element(app.diagram, run.BlockCell[b][0], run.BlockCell[b][1]);
    blocks.push_back({cell.label, cell.plotColor});
  }
  std::error_code ec;
  const std::filesystem::path here = std::filesystem::current_path(ec);
  std::string failure;
  if (!OpenTimeScriptTemp(s.layer, here, blocks)) {
    failure = s.layer.fileError;
  } else if (!OpenCurveDataFile(s.curveData, kCurveDataFileName)) {
    failure = Utf8ToCp1252(s.curveData.file.error());
  }
  if (!failure.empty()) {
    s.layer.timeTemp.discard();
    DiscardCurveDataFile(s.curveData);
    ErrorPopup(app.dev, " " + failure + " Der Lauf wird nicht aufgezeichnet! ");
    return false;
  }
  int32_t output = 0;
  for (int32_t b = 1; b <= run.blockCount; ++b) {
    if (run.OutputChosen[b]) WriteCurveDataLine(s.curveData, ++output, 0.0L, run.BlockOutput[b]);
  }
  return true;
}

// "Schritte: N" in the lower right corner of the screen, on a bar of the background colour.
void ShowStepCount(App& app, int64_t steps) {
  Device& d = app.dev;
  const Viewport kept = GetViewSettings(d);
  const TextSettings keptText = GetTextSettings(d);
  int keptPattern = 0, keptFill = 0;
  GetFillSettings(d, keptPattern, keptFill);
  const int keptColour = GetDrawColor(d);
  SetViewPort(d, 0, 0, MaxX(d), MaxY(d), true);
  SetTextJustify(d, 0, 2);
  const std::string text = "Schritte: " + std::to_string(steps);
  const int32_t w = TextWidth(d, text) + 8, h = TextHeight(d, text) + 4;
  const int32_t x = MaxX(d) - w, y = MaxY(d) - h;
  SetFillStyle(d, 1, app.shell.backColorIndex);
  FillBar(d, x, y, MaxX(d), MaxY(d));
  SetDrawColor(d, app.shell.drawColorIndex);
  OutTextXY(d, x + 4, y + 2, text);
  SetDrawColor(d, keptColour);
  SetFillStyle(d, keptPattern, keptFill);
  SetTextSettings(d, keptText);
  SetViewPort(d, kept.x1, kept.y1, kept.x2, kept.y2, kept.clip);
}

// Step 10: the points file closed, the script converted under the name the pacing gives.
void FinishRecording(App& app, LoopState& s, TimeLoopPacing& pacing, double windowStart, double windowEnd,
                     TimeLoopResult& result) {
  if (!CloseCurveDataFile(s.curveData)) {
    ErrorPopup(app.dev, " " + Utf8ToCp1252(s.curveData.file.error()) + " ");
    result.recordingFailed = true;
  }
  if (!CloseTimeScriptTemp(s.layer)) {
    // Without the whole recording there is nothing to convert.
    ErrorPopup(app.dev, " " + s.layer.fileError + " ");
    result.recordingFailed = true;
    return;
  }
  const std::string name = pacing.ScriptName();
  if (!IsScriptNameGiven(name)) return;
  const std::string path(TrimLeft(name));
  if (ConvertTimeScript(s.layer, path, static_cast<float>(windowStart), static_cast<float>(windowEnd),
                        static_cast<float>(app.diagram.YFactor))) {
    result.scriptPath = path;
  } else {
    ErrorPopup(app.dev, " Die Script-Datei " + path + " konnte nicht geschrieben werden! " + s.layer.fileError + " ");
    result.recordingFailed = true;
  }
}

}  // namespace

TimeLoopResult RunTimeLoop(App& app, TimeLoopPacing& pacing, float left, float top, float right, float bottom,
                           double endTime, double axisRange) {
  Device& d = app.dev;
  SimulationState& sim = app.sim;
  SimulationRun& run = *sim.run;
  WindowRun windowRun(app);
  TimeLoopResult result;

  KeptSettings kept(d);
  auto s = std::make_unique<LoopState>(d);
  s->layer.AcadDialect = app.config.AcadDialect;
  s->recording = app.options.acadRecording;
  pacing.layer = &s->layer;
  PlotSink* const mirror = pacing.Mirror();
  if (mirror) {
    s->mirrored.emplace(s->sink, *mirror);
    s->layer.screen = &*s->mirrored;
  }
  bool unstable = false;
  const int64_t stepCountShownAbove = pacing.StepCountShownAbove();

  // The first time window on a clear screen.
  ClearViewPort(d);
  double t = 0;
  sim.SimTime = 0;
  double windowStart = 0, windowEnd = axisRange;

  // The plot and a curve and a legend entry per plotted block.
  BeginTimePlot(app, s->plot, left, top, right, bottom);
  SetLegendPlace(s->plot, true, 0.92f, 0.1f);
  for (int32_t b = 1; b <= run.blockCount; ++b) {
    if (!run.OutputChosen[b]) continue;
    StartCurve(s->plot, b, 0, static_cast<double>(run.BlockOutput[b]));
    AddLegendEntry(s->plot, {run.BlockCell[b][0], run.BlockCell[b][1]}, app.diagram);
  }

  // The legend and the frame; every curve starts at its output at time 0.
  DrawLegend(app, s->plot, mirror);
  SetWindowFrame(app, *s, windowStart, windowEnd);
  SetLineStyle(d, 0, 0, 1);
  for (int32_t b = 1; b <= run.blockCount; ++b) {
    s->lastTime[b] = 0;
    s->lastValue[b] = static_cast<double>(run.BlockOutput[b]);
    s->accumulated[b] = 0;
  }

  // The recording files, when recording is on.
  if (s->recording && !OpenRecording(app, *s)) {
    s->recording = false;
    result.recordingFailed = true;
  }

  // Step, test, draw and record until the end time, a click, an instability or a failed step.
  bool stop = false;
  do {
    const StepResult step = AdvanceRun(windowRun.ctx, endTime);
    t = sim.SimTime;
    ++result.steps;
    // The run goes on as asked (a click ends it); past the limit it says how far it has come.
    if (result.steps > stepCountShownAbove &&
        (result.steps == stepCountShownAbove + 1 || result.steps % (1 << 20) == 0))
      ShowStepCount(app, result.steps);
    if (step.outcome == StepOutcome::Failed) {
      // The step's updates were skipped; a run without its signal cannot go on.
      result.end = TimeLoopEnd::Failed;
      stop = true;
    } else {
      const PlotFrame& f = s->layer.frame;
      int32_t output = 0;
      for (int32_t b = 1; b <= run.blockCount; ++b) {
        const long double out = run.BlockOutput[b];
        // The box comes where the step finds the output; the later blocks are still drawn.
        if (b == step.unstableBlock) {
          ReportInstability(windowRun.ctx);
          unstable = true;
        }
        if (!run.OutputChosen[b]) continue;
        ++output;
        const double y = static_cast<double>(out);
        const float du = FrameU(f, static_cast<float>(t)) - FrameU(f, static_cast<float>(s->lastTime[b]));
        const float dv = FrameV(f, static_cast<float>(y)) - FrameV(f, static_cast<float>(s->lastValue[b]));
        s->accumulated[b] += std::sqrt(static_cast<double>(du) * du + static_cast<double>(dv) * dv);
        s->lastTime[b] = t;
        s->lastValue[b] = y;
        if (s->accumulated[b] > kDrawThreshold || t > endTime) {
          ElementCell& cell = Element(app.diagram, run.BlockCell[b][0], run.BlockCell[b][1]);
          SetDrawColor(d, cell.frameColor);
          DrawCurveSegment(app, s->layer, s->plot, b, cell.frameLineStyle, cell.frameThickness, cell.frameColor, t, y,
                           s->lines);
          if (s->recording) {
            WriteTimeScriptLines(s->layer, output, s->lines);
            WriteCurveDataLine(s->curveData, output, t, out);
          }
          s->accumulated[b] = 0;
        }
      }
    }
    // The step that ends the run keeps its window, so the last screen shows the last segments.
    const bool clicked = pacing.PollStop();
    if (!stop) {
      if (unstable) {
        result.end = TimeLoopEnd::Unstable;
        stop = true;
      } else if (clicked) {
        result.end = TimeLoopEnd::Stopped;
        stop = true;
      } else if (step.outcome == StepOutcome::Ended) {
        result.end = TimeLoopEnd::Complete;
        stop = true;
      }
    }
    if (!stop && t > windowEnd) {
      pacing.BeforeNextWindow();
      // A click during the pause stops the run on the full window.
      if (pacing.PollStop()) {
        result.end = TimeLoopEnd::Stopped;
        stop = true;
      } else {
        ClearViewPort(d);
        windowStart += axisRange;
        windowEnd += axisRange;
        SetDrawColor(d, app.shell.drawColorIndex);
        SetWindowFrame(app, *s, windowStart, windowEnd);
        DrawLegend(app, s->plot, mirror);
      }
    }
  } while (!stop);
  result.lastTime = t;

  // The final plot stays until the pacing lets it go.
  SetDrawColor(d, app.shell.drawColorIndex);
  if (result.steps > stepCountShownAbove) ShowStepCount(app, result.steps);
  pacing.PlotFinished();

  // The recording closed and converted into the script.
  if (s->recording) FinishRecording(app, *s, pacing, windowStart, windowEnd, result);

  // A clear screen; the kept settings come back as the scope ends.
  pacing.layer = nullptr;
  ClearScreen(d);
  return result;
}

}  // namespace tavo

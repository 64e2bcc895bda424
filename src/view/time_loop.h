// The time loop without converters, shared by the window and the command line. The waits and the
// input polling are behind TimeLoopPacing: the window pauses between time windows, polls once per
// step and waits for a click at the end; the command line does none of it.
//
//   - keep the viewport, text and line settings
//   - clear; t := 0; window 0 .. TimeAxisRange
//   - BeginTimePlot, legend right of the plot
//   - StartCurve and AddLegendEntry per plotted block
//   - DrawLegend, SetPlotWindow (0 .. YFactor, or YFactor .. -YFactor when YFactor <= 0)
//   - per plotted block: last point (0, output), accumulated path 0
//   - recording: "TVCRTSCR.tmp" with its layer lines, "Dyndat.tmp" with the time-0 points
//   - repeat: step; per block the instability test and, for a plotted block whose path since its
//     last drawn point exceeds 1/480 of the plot (or at the last step), DrawCurveSegment with the
//     recording of its pieces and point; next time window when t passes its end; poll
//     while t <= end time, no button is down, the system is stable and the step could run
//   - the plot stays until the pacing lets it go (a click in the window)
//   - close "Dyndat.tmp"; convert the script under the name the pacing gives
//   - clear the screen; put the kept settings back
#pragma once

#include <cstdint>
#include <string>

namespace tavo {

class PlotSink;
struct PlotLayer;

struct App;

// Above this many steps the window's run shows its step count in the lower right corner: a run that
// long is likely a mistyped step or end time, and the count tells the user why nothing seems to move.
constexpr int64_t kStepCountShownAbove = 100000000;

class TimeLoopPacing {
 public:
  virtual ~TimeLoopPacing() = default;
  // Before the next time window is drawn (the window lets the user see the full one).
  virtual void BeforeNextWindow() = 0;
  // Once per step; true when a mouse button is down, which ends the run.
  virtual bool PollStop() = 0;
  // After the last step, with the final plot on the screen.
  virtual void PlotFinished() = 0;
  // The name of the script file to convert the recording into; blank for none.
  virtual std::string ScriptName() = 0;
  // The step count above which the count is shown.
  virtual int64_t StepCountShownAbove() const { return kStepCountShownAbove; }
  // A sink that receives a copy of what the run draws (axes, curves, legend), or none.
  virtual PlotSink* Mirror() { return nullptr; }
  // The run's plot layer while the run lasts (its frame places what a pacing adds to the picture).
  const PlotLayer* layer = nullptr;
};

enum class TimeLoopEnd {
  Complete,  // t passed the end time
  Stopped,   // a mouse button ended the run
  Unstable,  // an output left the range; the box was shown
  Failed,    // a step could not run (an external signal file vanished)
};

struct TimeLoopResult {
  TimeLoopEnd end = TimeLoopEnd::Complete;
  double lastTime = 0;         // t of the last step
  int64_t steps = 0;
  bool recordingFailed = false;  // a recording file could not be written (the message was shown)
  std::string scriptPath;      // the script written, empty when none
};

// Refuses a time axis that cannot be plotted (not positive, or not a finite number) with a German
// message; the settings window accepts 0, which would otherwise start a new window at every step.
bool TimeAxisUsable(App& app);

// The steps above over the run that BeginRun and ChooseOutputs prepared.
TimeLoopResult RunTimeLoop(App& app, TimeLoopPacing& pacing, float left, float top, float right, float bottom,
                           double endTime, double axisRange);

}  // namespace tavo

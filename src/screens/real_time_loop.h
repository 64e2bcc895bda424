// The real-time run of a diagram with converter blocks: every step of IterationInterval takes that
// long on the wall clock, the converters are read and written on the sampling instants of
// SampleInterval, and the plotted outputs are drawn as they are computed.
//
//   - ConverterFault := false, SimTime := 0
//   - RealTimePlot(start)
//   - start the step and the sample timer; ConverterCycle := true; a cycle measurement to start
//   - repeat (RealTimeCycle):
//        SimTime += dt; SimulationStep; a converter fault ends the run here
//        RealTimePlot(SimTime); status line "Echtzeitregelung   aktueller Zeitpunkt: ..."
//        sample timer expired: advance it, ConverterCycle := true, else false (for the next step)
//        advance the step timer; already expired: "AD-Zeitpunkt verpaßt" at (100, 2), else blanks
//        a pending measurement is shown once at (200, 15): " Rechenzyklus ... ms" or "< 10 ms"
//      wait (RealTimeWait) until the step timer expires, or a stop request, which ends the run:
//        a key, a mouse click, the window's close request, a keyboard code on port 96; the key,
//        the click or the request is taken, so that nothing after the run acts on it
//      the first wait's end starts the measurement, the second cycle's status texts end it
//   - 0.0 to D/A channels 0..3
//   - the configured palette entries of colours 0 and 15 put back
// The caller redraws the diagram at once: no end time, no closing click.
//
// The wait sleeps through the host, waking for events, until shortly before the deadline, then
// sleeps to the very millisecond at which the deadline is read as passed (the host shows what was
// drawn before that sleep), so that a step starts on time without holding a core.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "simulation/clock.h"

namespace tavo {

struct App;
struct RealTimeDrawing;

enum class RealTimeEnd {
  Key,             // a key in the wait (or a keyboard code on port 96)
  Click,           // a mouse button in the wait
  CloseRequest,    // the window's close box
  ConverterFault,  // a converter did not answer; its message was shown
};

enum class RealTimeStop { None, Key, Click, CloseRequest };

struct RealTimeRun {
  RealTimeRun();
  ~RealTimeRun();
  ClockTimer stepTimer, sampleTimer;
  bool measurementToStart = false, measurementPending = false;
  long double measurementStart = 0;
  float windowStart = 0, windowEnd = 0;
  std::string lateBlanks;  // clears the late message
  std::unique_ptr<RealTimeDrawing> drawing;  // the plot layer, time plot and script lines
  // What the run saw, for its caller and its tests.
  int64_t steps = 0;
  int64_t converterSteps = 0;  // steps run with ConverterCycle set
  int64_t lateSteps = 0;       // steps after which the late message was shown
  long double worstLateness = 0;  // seconds by which a wait ended after its deadline, at most
};

struct RealTimeResult {
  RealTimeEnd end = RealTimeEnd::Key;
  int64_t steps = 0, converterSteps = 0, lateSteps = 0;
  long double worstLateness = 0;
};

// The steps above over the run that BeginRun and ChooseOutputs prepared.
RealTimeResult RunRealTimeLoop(App& app);

// Sets the plot up (start true) or extends every plotted curve to t: thickness 3, each step handed
// on, the window moved when t reaches its end, only the plot area cleared, nothing recorded.
void RealTimePlot(App& app, RealTimeRun& run, bool start, float t);

// "Echtzeitregelung   aktueller Zeitpunkt: " t " Zeiteinheiten", t with one decimal in 3 to 10
// characters.
std::string RealTimeStatusText(double t);
// The one-time cycle measurement: " Rechenzyklus " with the time in 5 characters and " ms", or
// "Rechenzyklus < 10 ms".
std::string CycleTimeText(long double milliseconds);

// The pieces of the loop, in the order RunRealTimeLoop calls them.
void BeginRealTime(App& app, RealTimeRun& run);
// One cycle up to the wait; false when a converter fault ended the run in this step.
bool RealTimeCycle(App& app, RealTimeRun& run);
RealTimeStop RealTimeWait(App& app, RealTimeRun& run);
void EndRealTime(App& app);

}  // namespace tavo

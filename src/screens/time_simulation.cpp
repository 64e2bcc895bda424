#include "screens/time_simulation.h"

#include "draw/kept_settings.h"
#include "device/screen_device.h"
#include "ui/file_window.h"
#include "screens/output_choice.h"
#include "screens/real_time_loop.h"
#include "view/time_loop.h"
#include "ui/app_context.h"
#include "view/main_frame.h"
#include "view/diagram_view.h"
#include "ui/dialogs.h"
#include "ui/input_poll.h"
#include "ui/pointer.h"
#include "simulation/simulation_driver.h"
#include "ui/run_messages.h"

namespace tavo {

namespace {

// The window's pacing: 500 ms before a new time window, PollInput once per step, a click to let
// the final plot go, and the file window for the script name.
class WindowPacing : public TimeLoopPacing {
 public:
  explicit WindowPacing(App& app) : app_(app) {}
  void BeforeNextWindow() override {
    Delay(app_.dev, 500);
    paced_ = false;  // the next window keeps the pace from its own start
  }
  bool PollStop() override {
    if (Clicked()) return true;
    const double tempo = app_.config.tempo;
    if (!(tempo > 0)) return false;
    // TEMPO F: simulated time t is due F times slower on the wall clock; until then the host
    // sleeps (waking for events), and a click still ends the run.
    Host& host = *app_.dev.host;
    if (!paced_) {
      paced_ = true;
      startTick_ = host.tickCount();
      startTime_ = app_.sim.SimTime;
    }
    const double due = (app_.sim.SimTime - startTime_) / tempo * 1000.0;
    for (;;) {
      const double elapsed = static_cast<uint32_t>(host.tickCount() - startTick_);
      if (!(elapsed < due)) return false;
      const double wait = due - elapsed;
      host.waitForEvents(wait > kLongestPaceWaitMs ? kLongestPaceWaitMs : static_cast<uint32_t>(wait) + 1);
      if (Clicked()) return true;
    }
  }
  void PlotFinished() override { WaitClick(app_); }
  std::string ScriptName() override { return ChooseScriptName(app_); }

 private:
  static constexpr uint32_t kLongestPaceWaitMs = 20;  // wakes to poll the mouse at least this often
  bool Clicked() {
    PollInput(app_);
    return app_.mouse.button == ButtonLeft || app_.mouse.button == ButtonRight;
  }
  App& app_;
  bool paced_ = false;
  uint32_t startTick_ = 0;
  double startTime_ = 0;
};

// The diagram given back as it was before the command.
void RedrawAfterRun(App& app, RunContext& run) {
  Device& d = app.dev;
  HidePointer(app);
  SetTextJustify(d, 0, 0);
  ClearViewPort(d);
  DrawMenuBarAndPalette(app);
  app.shell.prevX = app.mouse.x;
  app.shell.prevY = app.mouse.y;
  ClearRunNumbers(run);
  RedrawView(app, 0);
}

}  // namespace

void StartTimeSimulation(App& app) {
  KeptSettings kept(app.dev);

  if (TimeAxisUsable(app)) {
    WindowRun run(app);
    if (BeginRun(run.ctx) == RunStart::Ready) {
      const OutputChoice choice = ChooseOutputs(app);
      if (!choice.anyChosen) {
        ReportNoOutputChosen(run.ctx);
      } else if (!choice.cancelled) {
        if (app.sim.RealTimeMode) {
          HidePointer(app);
          RunRealTimeLoop(app);
        } else {
          WindowPacing pacing(app);
          HidePointer(app);
          RunTimeLoop(app, pacing, 0.01f, 0.01f, 0.9f, 0.9f, app.diagram.EndTime, app.diagram.TimeAxisRange);
        }
      }
      RedrawAfterRun(app, run.ctx);
    }
    // A refused start has numbered some blocks already; their frames must not keep run styles.
    ClearRunNumbers(run.ctx);
    FinishRun(run.ctx);
  }

}

}  // namespace tavo

#include "screens/time_simulation.h"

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
  void BeforeNextWindow() override { Delay(app_.dev, 500); }
  bool PollStop() override {
    PollInput(app_);
    return app_.mouse.button == ButtonLeft || app_.mouse.button == ButtonRight;
  }
  void PlotFinished() override { WaitClick(app_); }
  std::string ScriptName() override { return ChooseScriptName(app_); }

 private:
  App& app_;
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
  Device& d = app.dev;
  const Viewport keptViewport = GetViewSettings(d);
  const TextSettings keptText = GetTextSettings(d);
  int keptStyle, keptPattern, keptThickness;
  GetLineSettings(d, keptStyle, keptPattern, keptThickness);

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

  SetViewPort(d, keptViewport.x1, keptViewport.y1, keptViewport.x2, keptViewport.y2, keptViewport.clip);
  SetTextSettings(d, keptText);
  SetLineStyle(d, keptStyle, keptPattern, keptThickness);
}

}  // namespace tavo

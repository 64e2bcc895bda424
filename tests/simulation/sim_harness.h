// A diagram built in code, run step by step on a host that prints its messages.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "device/screen_device.h"
#include "shell/app_context.h"
#include "simulation/simulation_driver.h"
#include "support/scripted_host.h"

namespace tavo {

class PrintingHost : public ScriptedHost {
 public:
  bool consoleMessages() const override { return true; }
  void printMessage(const std::string& m) override { printed.push_back(m); }
  std::vector<std::string> printed;
  // Everything the program said, printed or in the error window.
  std::string said() const {
    std::string all;
    for (const auto& m : printed) all += m + "\n";
    for (const auto& m : errorMessages) all += m + "\n";
    return all;
  }
};

struct SimHarness {
  PrintingHost host;
  std::unique_ptr<App> app = std::make_unique<App>();

  explicit SimHarness(double dt = 0.001) {
    AttachDevice(app->dev, host);
    ResetDiagram(app->diagram);
    app->diagram.IterationInterval = dt;
  }
  ~SimHarness() { FinishRun(*app); }

  ElementCell& block(int col, int row, uint8_t kind, double p1 = 0, double p2 = 0, double p3 = 0) {
    ElementCell& c = Element(app->diagram, col, row);
    c.kind = kind;
    c.param1 = p1;
    c.param2 = p2;
    c.param3 = p3;
    return c;
  }
  SignalCell& source(int col, int row, uint8_t kind, double p1 = 0, double p2 = 0, double p3 = 0) {
    SignalCell& s = Signal(app->diagram, col, row);
    s.kind = kind;
    s.param1 = p1;
    s.param2 = p2;
    s.param3 = p3;
    return s;
  }
  void connect(int fc, int fr, int tc, int tr, int sign = 1) {
    Diagram& g = app->diagram;
    Connection& k = g.connections[++g.ConnectionCount];
    k = Connection{};
    k.fromCol = fc;
    k.fromRow = fr;
    k.toCol = tc;
    k.toRow = tr;
    k.sign = sign;
  }
  RunStart begin() { return BeginRun(*app); }
  void step(int n = 1) {
    for (int i = 0; i < n; ++i) {
      app->sim.SimTime += app->diagram.IterationInterval;
      SimulationStep(*app);
    }
  }
  SimulationRun& run() { return *app->sim.run; }
  int32_t no(int col, int row) { return Element(app->diagram, col, row).BlockNo; }
  long double out(int col, int row) { return run().BlockOutput[no(col, row)]; }
};

}  // namespace tavo

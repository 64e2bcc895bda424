// The real-time loop of the benchmarks: a 10-block loop through the simulated card, ready to run.
#pragma once

#include <cstdlib>
#include <memory>

#include "device/host.h"
#include "device/screen_device.h"
#include "screens/real_time_loop.h"
#include "simulation/simulation_driver.h"
#include "ui/app_context.h"
#include "ui/initialise.h"
#include "ui/run_messages.h"

namespace tavo {

// Set point 1 -> P -> PI -> D/A 0 -> the card's lag -> A/D 0 on a P block, fed back negatively;
// the D/A value also drives a chain of five PT1 blocks. Ten blocks, two of them plotted.
struct Loop {
  std::unique_ptr<App> app = std::make_unique<App>();

  Loop(Host& host, double dt, double sampleInterval) {
    AttachDevice(app->dev, host);
    InitScreen(app->dev);
    Initialise(*app);
    UseSimulatedCard(app->dev, 1.0);
    app->shell.drawColorIndex = 0;
    app->shell.backColorIndex = 15;
    SetDrawColor(app->dev, 0);
    SetBackColor(app->dev, 15);
    Diagram& g = app->diagram;
    g.IterationInterval = dt;
    g.SampleInterval = sampleInterval;
    g.TimeAxisRange = 27.5;
    g.YFactor = 1.3;
    auto put = [&](int col, int row, uint8_t kind, double p1, double p2, int16_t colour) {
      ElementCell& c = Element(g, col, row);
      c.kind = kind;
      c.param1 = p1;
      c.param2 = p2;
      c.plotSelected = colour ? 1 : 0;
      c.frameColor = colour;
      return &c;
    };
    put(1, 1, KindP, 1, 0, 0);
    Signal(g, 1, 1).kind = SignalStep;
    Signal(g, 1, 1).param1 = 1;
    put(2, 1, KindPI, 1, 1, 0);
    put(3, 1, KindDA, 1, 0, 0);
    put(1, 3, KindP, 1, 0, 12);
    Signal(g, 1, 3).kind = SignalAD;
    Signal(g, 1, 3).param1 = 1;
    for (int col = 4; col <= 8; ++col) put(col, 1, KindPT1, 1, 0.2, col == 8 ? 10 : 0);
    auto connect = [&](int fc, int fr, int tc, int tr, int sign) {
      Connection& k = g.connections[++g.ConnectionCount];
      k = Connection{};
      k.fromCol = fc;
      k.fromRow = fr;
      k.toCol = tc;
      k.toRow = tr;
      k.sign = sign;
    };
    connect(1, 1, 2, 1, 1);
    connect(1, 3, 2, 1, -1);
    connect(2, 1, 3, 1, 1);
    for (int col = 3; col < 8; ++col) connect(col, 1, col + 1, 1, 1);
    if (BeginRun(*app) != RunStart::Ready) std::abort();
    for (int col : {1, 8}) {
      const ElementCell& c = Element(g, col, col == 1 ? 3 : 1);
      app->sim.run->OutputChosen[c.BlockNo] = 1;
    }
  }
  ~Loop() {
    ClearRunNumbers(*app);
    FinishRun(*app);
  }
};

}  // namespace tavo

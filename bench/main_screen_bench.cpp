// Cost of the full diagram redraw and of opening and closing a pull-down menu at 1280 x 1024.
#include <memory>

#include "bench_host.h"
#include "device/screen_device.h"
#include "diagram/diagram_model.h"
#include "ui/app_context.h"
#include "view/diagram_view.h"
#include "ui/initialise.h"
#include "shell/menu_commands.h"
#include "shell/menu_tracker.h"
#include "view/main_frame.h"

namespace {

// When armed, it clicks at (300, 800) after a number of event rounds.
class ClickingHost : public tavo::BenchHost {
 public:
  void processEvents() override {
    BenchHost::processEvents();
    if (clickIn > 0) {
      --clickIn;
    } else if (clickIn == 0) {
      tavo::HandleMouseEvent(*input(), tavo::MouseEventKind::LeftPressed, 300, 800);
      clickIn = -2;
    } else if (clickIn == -2) {
      tavo::HandleMouseEvent(*input(), tavo::MouseEventKind::LeftReleased, 300, 800);
      clickIn = -1;
    }
  }
  int clickIn = -1;
};

struct Program {
  ClickingHost host;
  std::unique_ptr<tavo::App> app = std::make_unique<tavo::App>();
  Program() {
    tavo::AttachDevice(app->dev, host);
    tavo::InitScreen(app->dev);
    tavo::Initialise(*app);
    tavo::FillMenuTables(app->menus);
    app->shell.drawColorIndex = 0;
    app->shell.backColorIndex = 15;
    tavo::SetDrawColor(app->dev, 0);
    tavo::SetBackColor(app->dev, 15);
  }
};

// Every cell a block with a source, 150 connections with four corners each, the whole grid shown.
void FillDiagram(tavo::App& app) {
  using namespace tavo;
  static const int kinds[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 101, 102, 103, 104, 106, 107, 108};
  static const int sources[] = {1, 2, 3, 4, 5, 6, 9, 12};
  int i = 0;
  for (int c = 1; c <= kColumns; ++c)
    for (int r = 1; r <= kRows; ++r, ++i) {
      Element(app.diagram, c, r).kind = static_cast<uint8_t>(kinds[i % 17]);
      Element(app.diagram, c, r).sumRight = (i % 5) == 0;
      Signal(app.diagram, c, r).kind = static_cast<uint8_t>(sources[i % 8]);
    }
  for (int n = 1; n <= kMaxConnections; ++n) {
    Connection& k = app.diagram.connections[n];
    k.fromCol = (n % 19) + 1, k.fromRow = (n % 15) + 1;
    k.toCol = ((n * 7) % 20) + 1, k.toRow = ((n * 3) % 15) + 1;
    k.sign = n % 2 ? 1 : -1;
    for (int j = 0; j < 4; ++j) k.corners[j] = CornerPoint{(n + j) % 20 + 1, (n * j) % 15 + 1, 30 + j * 10, 40};
  }
  app.diagram.ConnectionCount = kMaxConnections;
  FitToBlocks(app);
  ZoomFit(app);
}

void BM_RedrawFullDiagram(benchmark::State& state) {
  Program p;
  FillDiagram(*p.app);
  for (auto _ : state) tavo::RedrawView(*p.app, 0);
}
BENCHMARK(BM_RedrawFullDiagram)->Unit(benchmark::kMillisecond);

void BM_RedrawFullDiagramUnzoomed(benchmark::State& state) {
  Program p;
  FillDiagram(*p.app);
  tavo::ZoomOne(*p.app);
  for (auto _ : state) tavo::RedrawView(*p.app, 0);
}
BENCHMARK(BM_RedrawFullDiagramUnzoomed)->Unit(benchmark::kMillisecond);

// Opening the Ausgabe menu (ten items) and closing it by a click below its items.
void BM_MenuOpenAndClose(benchmark::State& state) {
  Program p;
  tavo::DrawMenuBar(*p.app);
  tavo::HandleMouseEvent(p.app->dev.input, tavo::MouseEventKind::Moved, 300, 10);
  for (auto _ : state) {
    p.host.clickIn = 40;  // the list is open long before
    tavo::MenuBar(*p.app, 300, 10);
  }
}
BENCHMARK(BM_MenuOpenAndClose)->Unit(benchmark::kMicrosecond);

}  // namespace

// Text needs a GUI application; the offscreen platform needs no display.
int main(int argc, char** argv) { return tavo::RunBenchmarks(argc, argv); }

// The main screen on the scripted host with a small diagram, for the screens of a time run.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "device/screen_device.h"
#include "screens/output_choice.h"
#include "view/choice_strip.h"
#include "ui/app_context.h"
#include "ui/run_messages.h"
#include "support/diagram_cells.h"
#include "support/scripted_host.h"
#include "support/shell_fixture.h"
#include "support/test_files.h"

namespace tavo {

// A scripted host that, once told, prints the program's messages as a console does, so that a
// test can count them.
class CountingHost : public ScriptedHost {
 public:
  using ScriptedHost::ScriptedHost;
  bool consoleMessages() const override { return printing; }
  void printMessage(const std::string& m) override { printed.push_back(m); }
  bool printing = false;
  std::vector<std::string> printed;
};

// Runs the test inside a fresh folder: the recording files go into the current directory.
struct InFolder {
  explicit InFolder(const std::string& prefix) : folder(prefix), previous(std::filesystem::current_path()) {
    std::filesystem::current_path(folder.path);
  }
  ~InFolder() { std::filesystem::current_path(previous); }
  TestFolder folder;
  std::filesystem::path previous;
};

struct ScreensFixture : ::testing::Test {
  CountingHost host{1024, 768};
  std::unique_ptr<App> app = std::make_unique<App>();

  void SetUp() override {
    StartProgram(*app, host);
    ShowMainScreen(*app);
    Diagram& g = app->diagram;
    g.IterationInterval = 0.01;
    g.EndTime = 1.0;
    g.TimeAxisRange = 1.1;
    g.YFactor = 1.3;
  }
  Diagram& g() { return app->diagram; }
  ElementCell& block(int col, int row, uint8_t kind, double p1 = 1, double p2 = 1, const std::string& label = "") {
    ElementCell& c = Element(app->diagram, col, row);
    c.kind = kind;
    c.param1 = p1;
    c.param2 = p2;
    c.label = label;
    return c;
  }
  void step(int col, int row) {
    SignalCell& s = Signal(app->diagram, col, row);
    s.kind = SignalStep;
    s.param1 = 1;
    g().StepAmplitudeTable[1] = 1;
  }
  void connect(int fc, int fr, int tc, int tr, int sign = 1) { AppendConnection(g(), fc, fr, tc, tr, sign); }
  // Step -> P "Sollwert" (1, 1) -> PT1 "Regel groesse " (2, 1).
  void twoBlocks() {
    block(1, 1, KindP, 1, 0, "Sollwert");
    block(2, 1, KindPT1, 1, 0.2, "Regel groesse ");
    step(1, 1);
    connect(1, 1, 2, 1);
  }
  QImage screen() { return host.surface().copy(); }
  void markChosen(int col, int row, int16_t style = 0, int16_t colour = 10) {
    ElementCell& c = Element(app->diagram, col, row);
    c.plotSelected = 1;
    c.plotLineStyle = style;
    c.plotThickness = 3;
    c.plotColor = colour;
  }

  PixelPoint centre(int col, int row) {
    PixelRect r = CellRect(app->geometry, app->view, col, row);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  // The next action waits until the program has taken the click.
  void taken() {
    host.until([this] { return app->dev.input.mouse.pressLatch == ButtonNone; });
  }
  void click(int32_t x, int32_t y) {
    host.click(x, y);
    taken();
  }
  void clickCell(int col, int row) {
    PixelPoint p = centre(col, row);
    click(p.x, p.y);
  }
  // The middle of a swatch of the choice palette.
  void clickSwatch(int slot, int column) {
    const int32_t s = app->shell.PaletteHalf;
    click((column - 1) * s + s / 2, (SlotEdge(*app, slot) + SlotEdge(*app, slot + 1)) / 2);
  }
  void clickLineStyle(int style) {
    click(app->shell.PaletteHalf, (SlotEdge(*app, 15 + style) + SlotEdge(*app, 16 + style)) / 2);
  }
  void clickDraw() { click(MaxX(app->dev) - 40, 10); }
  void clickCancel() { click(MaxX(app->dev) - 120, 10); }
  // Holds the script until the run has passed t, then clicks.
  void clickAfter(double t) {
    host.until([this, t] { return app->sim.SimTime > t; });
    click(500, 400);
  }
  // The click that lets the final plot go: after the last step has passed the end time and has
  // been drawn, so that the run itself does not take it.
  void clickWhenDone() {
    host.until([this] { return app->sim.SimTime > app->diagram.EndTime; });
    host.idle(300);
    click(500, 400);
  }
};

// The fixture with twoBlocks() in place; the run a test begins is ended after it.
struct TwoBlocksRun : ScreensFixture {
  void SetUp() override {
    ScreensFixture::SetUp();
    twoBlocks();
  }
  void TearDown() override {
    ClearRunNumbers(*app);
    FinishRun(*app);
  }
};

}  // namespace tavo

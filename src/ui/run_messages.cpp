/*
 * Shows the simulation's run events as corner boxes, popups or message boxes, and connects the run
 * core to the App through its event and port interfaces. BeginRun, ClearRunNumbers and FinishRun
 * each build a WindowRun for a single call, so nothing kept in that object carries over from one
 * to the next. ShowCornerBox is the common path for the boxes at the top right, and it prints
 * instead of drawing when the host takes messages on a console.
 */
#include "ui/run_messages.h"

#include "device/screen_device.h"
#include "ui/app_context.h"
#include "ui/dialogs.h"

namespace tavo {

void ShowCornerBox(App& app, BoxKind kind, int32_t x1, int32_t textX, int pitch,
                   const std::vector<BoxLine>& lines) {
  Device& d = app.dev;
  if (d.host && d.host->consoleMessages()) {
    // No click can come: print the lines that carry information.
    std::string text;
    for (const BoxLine& l : lines) {
      // Searching back from position 0 is a test for the beginning of the line. The lines "a", "",
      // "Taste" and "b" are printed as "a;b".
      if (l.text.empty() || l.text.rfind("Taste", 0) == 0) continue;
      if (!text.empty()) text += ';';
      text += l.text;
    }
    d.host->printMessage(text);
    return;
  }
  const int32_t maxX = MaxX(d);
  const bool waits = kind != BoxKind::Lasting;
  // Must precede the rectangle, or the box itself would be saved and put back after the click.
  if (waits) SaveRegion(d, x1, 0, maxX, 60);
  DrawRectangle(d, x1, 0, maxX, 60);
  if (kind == BoxKind::ToneFirstWaiting) {
    Tone(d, pitch);
    Delay(d, 200);
  }
  for (const BoxLine& l : lines) OutTextXY(d, textX, l.y, l.text);
  if (kind != BoxKind::ToneFirstWaiting) {
    Tone(d, pitch);
    Delay(d, 200);
  }
  if (!waits) return;
  WaitClick(app);
  RestoreRegion(d, x1, 0, 0, 0);
}

namespace {

// The corner boxes write one line every 10 pixels from y = 13.
std::vector<BoxLine> BoxLines(const std::vector<std::string>& lines) {
  std::vector<BoxLine> out;
  for (size_t i = 0; i < lines.size(); ++i) {
    // An empty line writes nothing but keeps its row: "a", "", "b" land at y = 13 and y = 33.
    if (!lines[i].empty()) out.push_back({static_cast<int32_t>(13 + 10 * i), lines[i]});
  }
  return out;
}

}  // namespace

void WindowRunEvents::report(const RunEvent& e) {
  App& app = app_;
  const int32_t maxX = MaxX(app.dev);
  // The left edge of a box over the right third, divided first: 639 gives 213 * 2 = 426.
  const int32_t third = maxX / 3 * 2;
  switch (e.kind) {
    case RunEventKind::Refused:
    case RunEventKind::BandFilterCorrected:
    case RunEventKind::ConverterNoAnswer:
      InfoBox(app, e.text);
      return;
    case RunEventKind::ConverterMissing:
      app.dev.host->writeConsole("\a");
      InfoBox(app, e.text);
      return;
    case RunEventKind::NothingToRun:
    case RunEventKind::NoOutputChosen:
    case RunEventKind::ExternalFileUnnamed:
      ErrorPopup(app.dev, e.text);
      return;
    case RunEventKind::LimitExceeded:
      ShowCornerBox(app, BoxKind::Waiting, maxX - 240, maxX - 224, 1000, BoxLines(e.lines));
      return;
    case RunEventKind::ExternalFileMissing:
      ShowCornerBox(app, BoxKind::ToneFirstWaiting, third, third + 3, 2000, BoxLines(e.lines));
      return;
    case RunEventKind::Instability:
      ShowCornerBox(app, BoxKind::Lasting, third, third + 93, 1000, BoxLines(e.lines));
      return;
  }
}

bool WindowRunEvents::askExternalFileName(std::string& name) {
  Device& d = app_.dev;
  // A host without windows has no one to type the name.
  if (d.host && d.host->consoleMessages()) return false;
  const int32_t x1 = MaxX(d) / 3 * 2;
  SaveRegion(d, x1, 0, MaxX(d), 60);
  DrawRectangle(d, x1, 0, MaxX(d), 60);
  OutTextXY(d, x1 + 3, 23, "Externsignal");
  OutTextXY(d, x1 + 3, 33, "Dateiname");
  // name is overwritten even when Esc ends the input, so the caller must go by the return value.
  name = InputLine(app_, x1 + 12, 43, 10, 'S', ".dta");
  RestoreRegion(d, x1, 0, 0, 0);
  return !app_.shell.InputCancelled;  // Esc: no file named
}

uint8_t DeviceConverterPorts::read(uint16_t port) { return ReadConverterPort(app_.dev, port); }
void DeviceConverterPorts::write(uint16_t port, uint8_t value) { WriteConverterPort(app_.dev, port, value); }

// ctx is built from events and ports, so both must stay declared before it in the struct; members
// are constructed in the order of their declaration.
WindowRun::WindowRun(App& app) : events(app), ports(app), ctx{app.diagram, app.sim, events, ports} {}

RunStart BeginRun(App& app) {
  WindowRun run(app);
  return BeginRun(run.ctx);
}

void ClearRunNumbers(App& app) {
  WindowRun run(app);
  ClearRunNumbers(run.ctx);
}

void FinishRun(App& app) {
  WindowRun run(app);
  FinishRun(run.ctx);
}

}  // namespace tavo

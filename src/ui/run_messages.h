// The time simulation's messages in the window: the small boxes in the top right corner, the error
// window and the message boxes; the name box of the external signal; the card's ports on the device.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "simulation/run_context.h"
#include "simulation/simulation_driver.h"

namespace tavo {

struct App;

struct BoxLine {
  int32_t y;
  std::string text;
};

enum class BoxKind {
  Waiting,          // saved region; text, tone; waits for a mouse button, restores the region
  ToneFirstWaiting, // as Waiting, but the tone sounds before the text is written
  Lasting,          // no saved region and no wait: the box stays until the screen is cleared
};

// A box in the strip (x1, 0)-(MaxX, 60) with its lines written at textX.
void ShowCornerBox(App& app, BoxKind kind, int32_t x1, int32_t textX, int pitch,
                   const std::vector<BoxLine>& lines);

class WindowRunEvents : public RunEvents {
 public:
  explicit WindowRunEvents(App& app) : app_(app) {}
  void report(const RunEvent& event) override;
  // The name box: the strip is saved, the prompt drawn, the name typed in front of ".dta".
  bool askExternalFileName(std::string& name) override;

 private:
  App& app_;
};

// The converter card through the screen device's port layer.
class DeviceConverterPorts : public ConverterPorts {
 public:
  explicit DeviceConverterPorts(App& app) : app_(app) {}
  uint8_t read(uint16_t port) override;
  void write(uint16_t port, uint8_t value) override;

 private:
  App& app_;
};

// A run of the window's diagram with its messages in the window.
struct WindowRun {
  explicit WindowRun(App& app);
  WindowRunEvents events;
  DeviceConverterPorts ports;
  RunContext ctx;
};

// The run core on the window's diagram, its messages in the window.
RunStart BeginRun(App& app);
void ClearRunNumbers(App& app);
void FinishRun(App& app);

}  // namespace tavo

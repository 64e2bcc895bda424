// A host without windows, the base of the console host and of the test and benchmark hosts: a
// surface nobody sees (white), a panel that only records, no events, a clock from the steady
// clock, and host windows that answer at once (no to every question, cancel to every window).
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "device/host.h"
#include "device/settings_panel.h"

namespace tavo {

class NullHost : public Host {
 public:
  explicit NullHost(int width = 640, int height = 480);
  ~NullHost() override;

  void processEvents() override {}
  // Milliseconds since the host was made.
  uint32_t tickCount() override;
  ClockTime timeOfDay() override { return {}; }
  QImage& surface() override { return *image_; }
  void showErrorWindow(const std::string&, const std::string&, int, int) override {}
  void showInformation(const std::string&) override {}
  bool askYesNo(const std::string&) override { return false; }
  void setCaption(const std::string& text) override { caption = text; }
  void closeMainWindow() override {}
  void writeConsole(const std::string&) override {}
  SettingsPanel& settingsPanel() override { return panel; }

  std::string caption;
  PanelRecord panel;

 private:
  std::unique_ptr<QImage> image_;
  std::chrono::steady_clock::time_point start_;
};

}  // namespace tavo

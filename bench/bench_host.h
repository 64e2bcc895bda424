// The host of the benchmarks: a surface nobody sees, a clock that advances with every event round,
// and host windows that answer at once.
#pragma once

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>

#include <cstdlib>
#include <string>

#include "device/host.h"

namespace tavo {

class BenchHost : public Host {
 public:
  explicit BenchHost(int width = 1280, int height = 1024, bool console = false)
      : image_(width, height, QImage::Format_RGB32), console_(console) {
    image_.fill(0xFFFFFFFFu);
  }
  void processEvents() override { ++clock_; }
  uint32_t tickCount() override { return clock_; }
  ClockTime timeOfDay() override { return {}; }
  QImage& surface() override { return image_; }
  void showErrorWindow(const std::string&, const std::string&, int, int) override {}
  void showInformation(const std::string&) override {}
  bool askYesNo(const std::string&) override { return false; }
  void setCaption(const std::string&) override {}
  void closeMainWindow() override {}
  void writeConsole(const std::string&) override {}
  void setSettingsPanelVisible(bool visible) override { panel_ = visible; }
  bool settingsPanelVisible() const override { return panel_; }
  std::string panelText(PanelField) override { return {}; }
  void setPanelText(PanelField, const std::string&) override {}
  void setPanelFieldVisible(PanelField, bool) override {}
  void setPanelFieldRed(PanelField, bool) override {}
  bool panelFieldRed(PanelField) override { return false; }
  void setPanelLabel(PanelLabel, const std::string&) override {}
  void setPanelStartVisible(bool) override {}
  bool takeStartRequested() override { return false; }
  bool consoleMessages() const override { return console_; }
  void printMessage(const std::string&) override {}

 private:
  QImage image_;
  uint32_t clock_ = 0;
  bool panel_ = false;
  bool console_ = false;
};

// The main of every benchmark program; text needs a Gui application on the offscreen platform.
inline int RunBenchmarks(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace tavo

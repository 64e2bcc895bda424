// A host without windows for the command-line companion: the program's messages go to stderr in
// German, yes/no questions are answered no, and the surface is a small image nobody sees.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "device/host.h"
#include "text/cp1252_text.h"

namespace tavo {

class ConsoleHost : public Host {
 public:
  explicit ConsoleHost(std::vector<std::string> arguments = {}, int width = 640, int height = 480);
  ~ConsoleHost() override;

  void processEvents() override {}
  uint32_t tickCount() override;
  ClockTime timeOfDay() override;
  QImage& surface() override { return *image_; }

  void showErrorWindow(const std::string& caption, const std::string& message, int x, int y) override;
  void showInformation(const std::string& message) override;
  bool askYesNo(const std::string& question) override;
  void setCaption(const std::string& text) override { caption = text; }
  void closeMainWindow() override {}
  void writeConsole(const std::string& text) override;

  void setSettingsPanelVisible(bool visible) override { panelVisible_ = visible; }
  bool settingsPanelVisible() const override { return panelVisible_; }
  std::string panelText(PanelField field) override { return panelTexts_[field]; }
  void setPanelText(PanelField field, const std::string& text) override { panelTexts_[field] = text; }
  void setPanelFieldVisible(PanelField, bool) override {}
  void setPanelFieldRed(PanelField field, bool red) override { panelRed_[field] = red; }
  bool panelFieldRed(PanelField field) override { return panelRed_[field]; }
  void setPanelLabel(PanelLabel, const std::string&) override {}
  void setPanelStartVisible(bool) override {}
  bool takeStartRequested() override { return false; }

  bool consoleMessages() const override { return true; }
  // Writes the Windows-1252 text to stderr as UTF-8, one line for each line the box would show.
  void printMessage(const std::string& message) override;

  int argumentCount() const override { return static_cast<int>(arguments_.size()); }
  std::string argument(int index) const override { return arguments_.at(index); }

  std::string caption;
  // How many messages went to stderr, so a command can tell that the program complained.
  int messagesPrinted = 0;

 private:
  std::vector<std::string> arguments_;
  std::unique_ptr<QImage> image_;
  std::chrono::steady_clock::time_point start_;
  bool panelVisible_ = false;
  std::map<PanelField, std::string> panelTexts_;
  std::map<PanelField, bool> panelRed_;
};


}  // namespace tavo

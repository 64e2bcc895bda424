// A host without windows for the command-line companion: the program's messages go to stderr in
// German, yes/no questions are answered no, and the surface is a small image nobody sees.
#pragma once

#include <string>
#include <vector>

#include "device/null_host.h"

namespace tavo {

class ConsoleHost : public NullHost {
 public:
  explicit ConsoleHost(std::vector<std::string> arguments = {}, int width = 640, int height = 480);

  ClockTime timeOfDay() override;
  void waitForTimeOfDay(int32_t millisecondOfDay, uint32_t longestMs) override;

  void showErrorWindow(const std::string& caption, const std::string& message, int x, int y) override;
  void showInformation(const std::string& message) override;
  bool askYesNo(const std::string& question) override;
  void writeConsole(const std::string& text) override;

  bool consoleMessages() const override { return true; }
  // Writes the Windows-1252 text to stderr as UTF-8, one line for each line the box would show.
  void printMessage(const std::string& message) override;

  int argumentCount() const override { return static_cast<int>(arguments_.size()); }
  std::string argument(int index) const override { return arguments_.at(index); }

  // How many messages went to stderr, so a command can tell that the program complained.
  int messagesPrinted = 0;

 private:
  std::vector<std::string> arguments_;
};

}  // namespace tavo

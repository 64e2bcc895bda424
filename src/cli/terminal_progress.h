// A line on a terminal's stderr that says how far a long command has come, rewritten in place.
#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace tavo {

class TerminalProgress {
 public:
  TerminalProgress();  // shown only when stderr is a terminal
  ~TerminalProgress();  // ends a written line
  TerminalProgress(const TerminalProgress&) = delete;
  TerminalProgress& operator=(const TerminalProgress&) = delete;

  bool shown() const { return shown_; }
  // Writes the line that text gives once the command has run a second, at most every 250 ms.
  void show(const std::function<std::string()>& text);

 private:
  using Clock = std::chrono::steady_clock;
  bool shown_, written_ = false;
  Clock::time_point start_, last_;
};

}  // namespace tavo

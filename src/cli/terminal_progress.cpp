#include "cli/terminal_progress.h"

#include <unistd.h>

#include <cstdio>

namespace tavo {

TerminalProgress::TerminalProgress() : shown_(::isatty(STDERR_FILENO) == 1), start_(Clock::now()) {}

TerminalProgress::~TerminalProgress() {
  if (written_) std::fputs("\n", stderr);
}

void TerminalProgress::show(const std::function<std::string()>& text) {
  if (!shown_) return;
  const Clock::time_point now = Clock::now();
  if (now - start_ < std::chrono::seconds(1) || now - last_ < std::chrono::milliseconds(250)) return;
  last_ = now;
  written_ = true;
  // The line is padded so that a shorter one covers the longer one before it.
  std::fprintf(stderr, "\r%-60s", text().c_str());
  std::fflush(stderr);
}

}  // namespace tavo

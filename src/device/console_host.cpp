/*
 * Sends the program's messages to stderr and its console text to stdout, both as UTF-8, so the two
 * can be redirected separately. Error windows, information and questions all pass through
 * printMessage, which splits, converts and counts them.
 */
#include "device/console_host.h"

#include <cstdio>

#include "device/text_codec.h"
#include "device/wall_clock.h"
#include "text/cp1252_text.h"
#include "text/text_trim.h"

namespace tavo {

ConsoleHost::ConsoleHost(std::vector<std::string> arguments, int width, int height)
    : NullHost(width, height), arguments_(std::move(arguments)) {}

ClockTime ConsoleHost::timeOfDay() { return WallTimeOfDay(); }

void ConsoleHost::waitForTimeOfDay(int32_t millisecondOfDay, uint32_t longestMs) {
  SleepUntilWallTimeOfDay(millisecondOfDay, longestMs);
}

void ConsoleHost::printMessage(const std::string& message) {
  // The lines the box would show: ";" separates them, and the box's empty lines are left out.
  std::string lines;
  size_t from = 0;
  // <= also visits the empty part after a final ";", which the empty-line test then drops: "A; ;B"
  // gives the two lines A and B.
  while (from <= message.size()) {
    size_t semi = message.find(';', from);
    if (semi == std::string::npos) semi = message.size();
    const std::string line(Trim(std::string_view(message).substr(from, semi - from)));
    if (!line.empty()) lines += Cp1252ToUtf8(line) + "\n";
    from = semi + 1;
  }
  std::fputs(lines.c_str(), stderr);
  std::fflush(stderr);
  // Counts calls, not lines; a message with no visible text counts as well.
  ++messagesPrinted;
}

void ConsoleHost::showErrorWindow(const std::string& caption, const std::string& message, int, int) {
  printMessage(std::string(Trim(caption)) + " " + std::string(Trim(message)));
}

void ConsoleHost::showInformation(const std::string& message) { printMessage(message); }

bool ConsoleHost::askYesNo(const std::string& question) {
  printMessage(question + " -> Nein");
  return false;
}

void ConsoleHost::writeConsole(const std::string& text) {
  std::string out = Cp1252ToUtf8(text);
  // Written by length and without an added line end, so the caller supplies its own.
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fflush(stdout);
}

}  // namespace tavo

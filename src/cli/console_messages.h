// The program's messages on a terminal: German, UTF-8, on stderr, one line for each line the
// window's box would show.
#pragma once

#include <string>

#include "diagram/dwk_format.h"
#include "simulation/run_context.h"

namespace tavo {

// A message box text (";" separates its lines) or an error window text, in Windows-1252. Empty
// lines and the "Taste drücken" prompts are left out: nobody can press a key here.
void PrintMessage(const std::string& text);
// The error window: its caption, then the message.
void PrintErrorWindow(const std::string& text);

// "tavo-cli: Die Datei X kann nicht geöffnet werden! (PATH: REASON)": the program's message, then
// the system's reason.
void PrintOpenFailure(const std::string& path, const std::string& reason);

// "FILE:LINE: problem" for every problem the reader listed, then how many it did not list.
void PrintReadProblems(const std::string& path, const DwkReadResult& result);

// A command's read of its diagram file into g: false, after the open failure with its reason, when
// the file cannot be read; otherwise the reader's problems are listed and the caller decides what
// they mean for the command.
bool ReadDiagramForCommand(const std::string& path, Diagram& g, DwkReadResult& result);

// A run's messages printed; the external signal file is named by an option, never asked.
class ConsoleRunEvents : public RunEvents {
 public:
  // optionName names the command-line option that gives the external signal file.
  explicit ConsoleRunEvents(const SimulationState& sim, std::string optionName)
      : sim_(sim), optionName_(std::move(optionName)) {}
  void report(const RunEvent& event) override;
  bool askExternalFileName(std::string&) override { return false; }

 private:
  const SimulationState& sim_;
  std::string optionName_;
  double missingFileReportedAt_ = -1;
};

}  // namespace tavo

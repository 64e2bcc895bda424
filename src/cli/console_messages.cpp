/*
 * Turns the program's message texts into UTF-8 lines on stderr. Box texts are split at semicolons,
 * trimmed and stripped of empty lines and key prompts, while read problems are printed with path
 * and line number. ConsoleRunEvents sends the events of a time run through the same printing and
 * remembers the time of the last missing-file message so as not to repeat it.
 */
#include "cli/console_messages.h"

#include <cstdio>

#include "diagram/dwk_file.h"
#include "simulation/simulation_state.h"
#include "text/cp1252_text.h"
#include "text/text_trim.h"

namespace tavo {
namespace {

bool IsKeyPrompt(const std::string& line) { return line.rfind("Taste", 0) == 0; }

void PrintLine(const std::string& line) {
  const std::string out = Cp1252ToUtf8(line) + "\n";
  std::fputs(out.c_str(), stderr);
}

}  // namespace

void PrintMessage(const std::string& text) {
  size_t start = 0;
  // The "<=" allows one last empty piece after a closing ";" or for an empty text; it is dropped
  // below, and start then passes the size and ends the loop.
  while (start <= text.size()) {
    size_t end = text.find(';', start);
    if (end == std::string::npos) end = text.size();
    const std::string line(Trim(std::string_view(text).substr(start, end - start)));
    if (!line.empty() && !IsKeyPrompt(line)) PrintLine(line);
    start = end + 1;
  }
  std::fflush(stderr);
}

void PrintErrorWindow(const std::string& text) { PrintMessage("Fehler! " + std::string(Trim(text))); }

void PrintOpenFailure(const std::string& path, const std::string& reason) {
  const std::string message = Cp1252ToUtf8(std::string(Trim(OpenFailureMessage(path))));
  std::fprintf(stderr, "tavo-cli: %s (%s: %s)\n", message.c_str(), path.c_str(), reason.c_str());
}

void PrintReadProblems(const std::string& path, const DwkReadResult& r) {
  for (const DwkReadResult::Problem& p : r.problems)
    std::fprintf(stderr, "%s:%d: %s\n", path.c_str(), p.line, Cp1252ToUtf8(p.text).c_str());
  const int32_t listed = static_cast<int32_t>(r.problems.size());
  // The reader's total can exceed its list: 50 problems with 20 listed print 30 as not shown.
  const int32_t total = r.problemCount();
  if (total > listed)
    std::fprintf(stderr, "%s: %d weitere Probleme nicht aufgef\xC3\xBChrt\n", path.c_str(), total - listed);
}

bool ReadDiagramForCommand(const std::string& path, Diagram& g, DwkReadResult& result) {
  std::string reason;
  if (!ReadDiagramFile(path, g, result, &reason)) {
    PrintOpenFailure(path, reason);
    return false;
  }
  PrintReadProblems(path, result);
  return true;
}

void ConsoleRunEvents::report(const RunEvent& e) {
  switch (e.kind) {
    case RunEventKind::NothingToRun:
    case RunEventKind::NoOutputChosen:
      PrintErrorWindow(e.text);
      return;
    case RunEventKind::ExternalFileUnnamed:
      PrintMessage(e.text + " (" + optionName_ + " NAME.dta)");
      return;
    case RunEventKind::ExternalFileMissing:
      // The window shows the box at every evaluation of the source; once a step is enough here.
      if (missingFileReportedAt_ == sim_.SimTime) return;
      missingFileReportedAt_ = sim_.SimTime;
      break;
    default:
      break;
  }
  if (!e.text.empty()) PrintMessage(e.text);
  for (const std::string& line : e.lines) {
    if (!line.empty() && !IsKeyPrompt(line)) PrintLine(line);
  }
  std::fflush(stderr);
}

}  // namespace tavo

// The .dwk diagram file: a line- and column-oriented text of Windows-1252 bytes with CR LF line
// ends. The writer dumps the whole diagram; the reader resets the diagram the way loading does and
// rebuilds it, skipping lines it cannot use and stopping at a token that is not a number.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "diagram/diagram_model.h"

namespace tavo {

struct App;

// What the reader met besides the diagram. Line numbers count from 1.
struct DwkReadResult {
  struct Problem {
    int32_t line = 0;
    std::string text;  // English, for the command-line companion
  };
  static constexpr size_t kMaxProblems = 100;  // further problems are only counted

  int32_t skippedLines = 0;
  int32_t partlyReadLines = 0;  // kept, but with a field left out
  int32_t firstBadLine = 0;     // first skipped or partly read line, 0 when none
  bool stopped = false;      // a token that is not a number ended the reading there
  int32_t stopLine = 0;
  std::vector<Problem> problems;  // at most kMaxProblems, in file order

  bool clean() const { return skippedLines == 0 && partlyReadLines == 0 && !stopped; }
  // Every problem, listed or not.
  int32_t problemCount() const { return skippedLines + partlyReadLines + (stopped ? 1 : 0); }
};

// Resets g as loading does (cells, sources, connections, YFactor, frequency cells; the name, the
// times and the numbered tables keep their values unless the file sets them) and reads the bytes
// of a .dwk file into it.
void ParseDiagram(std::string_view bytes, Diagram& g, DwkReadResult& result);

// Reads a file into g. False when it cannot be opened, is no regular file (a pipe, a device) or is
// far larger than any diagram; g is then unchanged and reason (when given) holds why.
bool ReadDiagramFile(const std::string& path, Diagram& g, DwkReadResult& result, std::string* reason = nullptr);

// " Die Datei X kann nicht geöffnet werden! " (Windows-1252), X without its folder.
std::string OpenFailureMessage(const std::string& path);

// The program's load: reads the file into app.diagram and, when lines had to be skipped or reading
// stopped, shows one ErrorPopup (ReadProblemMessage). False when the file cannot be opened; the
// diagram is then unchanged and nothing is shown. The caller redraws the view.
bool ReadDiagram(App& app, const std::string& path);

// The German message for a read that met problems; empty for a clean read.
std::string ReadProblemMessage(const DwkReadResult& result);

// Appends the file's bytes for g to out. Cuts DiagramName before a blank at position 1..15, as the
// header does; nothing else in g changes.
void WriteDiagram(Diagram& g, std::string& out);

// Appends a real as the file writes it: 23 characters, " 6.28318530717959E+0000".
void AppendFileReal(std::string& out, double v);

// Writes g to path through a temporary file in the same folder that is renamed over the target, so
// a failed save leaves an existing file as it was. On failure error holds the reason (English).
bool WriteDiagramFile(Diagram& g, const std::string& path, std::string& error);

// The program's save: WriteDiagramFile, and an ErrorPopup when it fails.
bool SaveDiagram(App& app, const std::string& path);

// "tAVoDOS        Aktuelles Blockschaltbild: " + the file's name without its folder.
std::string DiagramCaption(const std::string& path);

// The name of a file without its folder.
std::string FileBaseName(const std::string& path);
// " Die Datei X konnte nicht gespeichert werden! "
void ReportSaveFailure(App& app, const std::string& path);

// Loads a diagram the user chose (ReadDiagram) and names it in the main window's caption; a file
// that cannot be opened is reported with ErrorPopup and the caption stays. True when loaded; the
// caller shows the loaded diagram then.
bool LoadDiagramFile(App& app, const std::string& path);

// Start-up: with exactly one command-line argument of the host, LoadDiagramFile of it.
bool LoadDiagramFromCommandLine(App& app);

}  // namespace tavo

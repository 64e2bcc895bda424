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

// What the reader met besides the diagram. Line numbers count from 1.
struct DwkReadResult {
  struct Problem {
    int32_t line = 0;
    std::string text;  // German, Windows-1252, for the command-line companion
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

// Resets g as loading does (cells, sources, connections, YFactor, frequency cells; the name, the
// times and the numbered tables keep their values unless the file sets them) and reads the bytes
// of a .dwk file into it.
void ParseDiagram(std::string_view bytes, Diagram& g, DwkReadResult& result);

// The German message for a read that met problems; empty for a clean read.
std::string ReadProblemMessage(const DwkReadResult& result);

// Appends the file's bytes for g to out. Cuts DiagramName before a blank at position 1..15, as the
// header does; nothing else in g changes.
void WriteDiagram(Diagram& g, std::string& out);

// The length of the decimal real at the start of t, 0 when there is none: [sign] digits [. digits]
// or [sign] . digits, then [E [sign] digits]. The file's reals and the settings panel's entries
// follow this syntax.
size_t DecimalRealLength(std::string_view t);

// Appends a real as the file writes it: 23 characters, " 6.28318530717959E+0000".
void AppendFileReal(std::string& out, double v);

}  // namespace tavo

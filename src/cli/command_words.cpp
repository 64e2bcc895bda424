/*
 * Reads a command's words in a single pass, handing each option's value to that option's callback
 * and keeping the one remaining word as the file. Refusals go to stderr through SayFor, converted
 * from Windows-1252 to UTF-8. The small parsers at the end turn option values into cells, pairs
 * and unit factors and only report success, leaving the message to their caller.
 */
#include "cli/command_words.h"

#include <charconv>
#include <cstdio>

#include "cli/exit_status.h"
#include "cli/standard_output.h"
#include "text/cp1252_text.h"

namespace tavo {

void SayFor(const std::string& command, const std::string& text) {
  const std::string line = "tavo-cli " + command + ": " + Cp1252ToUtf8(text) + "\n";
  std::fputs(line.c_str(), stderr);
}

void SayPlain(const std::string& text) {
  const std::string line = Cp1252ToUtf8(text) + "\n";
  std::fputs(line.c_str(), stderr);
}

int ReadCommandWords(const std::vector<std::string>& args, const std::string& command, const char* usage,
                     const std::vector<ValueOption>& options, std::string& file) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // A failed write is reported once, when the program ends.
    if (a == "--help" || a == "-h") return WriteStandardOutput(Cp1252ToUtf8(usage)) ? kExitOk : kExitUsage;
    const ValueOption* option = nullptr;
    for (const ValueOption& o : options)
      if (a == o.name) option = &o;
    if (option) {
      if (i + 1 >= args.size()) {
        SayFor(command, a + " braucht einen Wert!");
        return kExitUsage;
      }
      const std::string& v = args[++i];
      if (!option->take(v)) {
        SayFor(command, "ung\xFCltiger Wert f\xFCr " + a + ": '" + v + "'");
        return kExitUsage;
      }
      continue;
    }
    // Refuses an unknown option and a second file alike; file must therefore be empty when the
    // caller passes it in. A lone "-" counts as a file name.
    if ((a.size() > 1 && a[0] == '-') || !file.empty()) {
      SayFor(command, "unerwartetes Argument '" + a + "' (tavo-cli " + command + " --help)");
      return kExitUsage;
    }
    file = a;
  }
  if (file.empty()) {
    SayFor(command, "keine Datei angegeben (tavo-cli " + command + " --help)");
    return kExitUsage;
  }
  return -1;
}

std::vector<std::string> WithoutFlag(const std::vector<std::string>& args, const char* flag, bool& found) {
  std::vector<std::string> kept;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == flag) {
      found = true;
      continue;
    }
    kept.push_back(args[i]);
    // Copying the next word unseen protects a value that looks like the flag: in "--out --margins"
    // both words stay and found is not set.
    if (args[i].size() > 1 && args[i][0] == '-' && i + 1 < args.size()) kept.push_back(args[++i]);
  }
  return kept;
}

bool ParseCellText(const std::string& text, CellRef& c) {
  const size_t comma = text.find(',');
  if (comma == std::string::npos) return false;
  const char* b = text.data();
  auto r1 = std::from_chars(b, b + comma, c.col);
  auto r2 = std::from_chars(b + comma + 1, b + text.size(), c.row);
  // from_chars stops at the first character it cannot use, so the end pointers reject "3,4x" and
  // "3 ,4". On failure c may already be changed: "3,x" leaves 3 in c.col.
  return r1.ec == std::errc() && r1.ptr == b + comma && r2.ec == std::errc() && r2.ptr == b + text.size();
}

bool SplitPairText(const std::string& text, std::string& first, std::string& second) {
  const size_t comma = text.find(',');
  // Exactly one comma is allowed, but either side may be empty.
  if (comma == std::string::npos || text.find(',', comma + 1) != std::string::npos) return false;
  first = text.substr(0, comma);
  second = text.substr(comma + 1);
  return true;
}

bool ParseUnitText(const std::string& text, float& unitFactor) {
  if (text == "hz") {
    unitFactor = 6.2831855f;
    return true;
  }
  if (text == "rad") {
    unitFactor = 1.0f;
    return true;
  }
  return false;
}

}  // namespace tavo

#include "text/configuration_text.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace tavo {
namespace {

// Why a palette line's number is not taken; an empty line simply keeps its default.
enum class NumberProblem { None, Empty, NotAnInteger, OutOfRange };

// Reads the leading integer of a configuration line; the rest of the line is skipped.
NumberProblem ParseInteger(const std::string& line, int16_t& value) {
  size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  if (i == line.size()) return NumberProblem::Empty;
  size_t start = i;
  if (i < line.size() && (line[i] == '+' || line[i] == '-')) ++i;
  size_t digits = i;
  while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i]))) ++i;
  if (i == digits) return NumberProblem::NotAnInteger;
  if (i < line.size() && line[i] != ' ' && line[i] != '\t') return NumberProblem::NotAnInteger;
  if (i - digits > 6) return NumberProblem::OutOfRange;
  long v = std::strtol(line.substr(start, i - start).c_str(), nullptr, 10);
  if (v < -32768 || v > 32767) return NumberProblem::OutOfRange;
  value = static_cast<int16_t>(v);
  return NumberProblem::None;
}

constexpr double kLongestCardTimeConstant = 1e6;

// The number after the word: digits with a point or a comma, above 0 and at most limit; nothing
// keeps the default. Returns why a given value is not taken, or the empty text.
std::string ParsePositiveNumber(const std::string& rest, double& value, double limit, const char* beyondLimit) {
  size_t i = rest.find_first_not_of(" \t");
  if (i == std::string::npos) return {};
  std::string text = rest.substr(i);
  text = text.substr(0, text.find_first_of(" \t"));
  for (char& ch : text) {
    if (ch == ',') ch = '.';
  }
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (text.find_first_not_of("0123456789.") != std::string::npos || end != text.c_str() + text.size())
    return text.rfind('-', 0) == 0 ? "ist negativ" : "ist keine Zahl";
  if (!(v > 0)) return "ist nicht gr\xF6\xDF" "er als 0";
  if (v > limit) return beyondLimit;
  value = v;
  return {};
}

std::string ParseTimeConstant(const std::string& rest, double& value) {
  return ParsePositiveNumber(rest, value, kLongestCardTimeConstant, "ist l\xE4" "nger als 1000000 s");
}

std::string Upper(std::string s) {
  for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return s;
}

// The line starts with word, alone or followed by a blank or a tab.
bool StartsWithWord(const std::string& upper, std::string_view word) {
  return upper.rfind(word, 0) == 0 &&
         (upper.size() == word.size() || upper[word.size()] == ' ' || upper[word.size()] == '\t');
}

bool IsSimulatedCardLine(const std::string& upper) { return StartsWithWord(upper, kSimulatedCardWord); }

std::string ShownNumber(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  std::string s = text;
  for (char& ch : s) {
    if (ch == '.') ch = ',';
  }
  return s;
}

}  // namespace

void ParseConfiguration(std::string_view text, const std::string& path, double defaultTimeConstant,
                        ConfigurationValues& c, std::string& problems) {
  auto complain = [&](int lineNo, const std::string& line, const std::string& why) {
    problems += path + ", Zeile " + std::to_string(lineNo) + ": \"" + line + "\" " + why + "\n";
  };
  auto simulatedCard = [&](int lineNo, const std::string& line) {
    c.simulatedCard = true;
    c.cardTimeConstant = defaultTimeConstant;
    const std::string why = ParseTimeConstant(line.substr(kSimulatedCardWord.size()), c.cardTimeConstant);
    if (!why.empty())
      complain(lineNo, line,
               "- die Zeitkonstante " + why + "; die simulierte Karte rechnet mit " +
                   ShownNumber(defaultTimeConstant) + " s.");
  };
  std::string line;
  int lineNo = 0;
  for (size_t at = 0; at < text.size();) {
    const size_t end = std::min(text.find('\n', at), text.size());
    line.assign(text.substr(at, end - at));
    at = end + 1;
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string upper = Upper(line);
    if (IsSimulatedCardLine(upper)) {
      // Allowed on any line; on one of the first three that line's value keeps its default.
      simulatedCard(lineNo, line);
      continue;
    }
    if (StartsWithWord(upper, kTempoWord)) {
      // Allowed on any line, as SIMKARTE.
      double tempo = 0;
      const std::string rest = line.substr(kTempoWord.size());
      const std::string why = ParsePositiveNumber(rest, tempo, 1e6, "ist gr\xF6\xDF" "er als 1000000");
      if (!why.empty()) {
        complain(lineNo, line, "- das Tempo " + why + "; \"Grafik f(t)\" l\xE4uft so schnell es geht.");
      } else if (rest.find_first_not_of(" \t") == std::string::npos) {
        complain(lineNo, line, "- das Tempo fehlt; \"Grafik f(t)\" l\xE4uft so schnell es geht.");
      } else {
        c.tempo = tempo;
      }
      continue;
    }
    if (lineNo <= 3) {
      if (lineNo == 1) c.paletteLinesPresent = true;
      int16_t v = 0;
      const NumberProblem problem = ParseInteger(line, v);
      const int16_t kept = lineNo == 1 ? c.paletteColor15 : lineNo == 2 ? c.paletteColor0 : c.pointerColor;
      const std::string keeps = "; es bleibt " + std::to_string(kept) + ".";
      if (problem == NumberProblem::NotAnInteger) {
        complain(lineNo, line, "ist keine ganze Zahl" + keeps);
      } else if (problem == NumberProblem::OutOfRange) {
        complain(lineNo, line, "liegt nicht zwischen -32768 und 32767" + keeps);
      } else if (problem == NumberProblem::None && lineNo == 1) {
        c.paletteColor15 = v;
      } else if (problem == NumberProblem::None && lineNo == 2) {
        c.paletteColor0 = v;
      } else if (problem == NumberProblem::None && (v < 0 || v > 15)) {
        // The pointer is drawn in a colour of the screen's table; any other would make it invisible.
        complain(lineNo, line, "ist keine Farbnummer von 0 bis 15 f\xFCr den Mauszeiger" + keeps);
      } else if (problem == NumberProblem::None) {
        c.pointerColor = v;
      }
      continue;
    }
    if (upper.find("ACAD") != std::string::npos) {
      size_t blank = upper.find(' ');
      c.AcadDialect = blank == std::string::npos ? std::string() : upper.substr(0, blank);
    }
  }
}

}  // namespace tavo

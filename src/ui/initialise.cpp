#include "ui/initialise.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "device/screen_device.h"
#include "device/simulated_card.h"
#include "text/cp1252_text.h"
#include "ui/diagram_files.h"
#include "ui/file_window.h"
#include "ui/app_context.h"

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

void ReadConfiguration(App& app, const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return;
  ConfigState& c = app.config;
  std::string problems;  // Windows-1252, one line each
  auto complain = [&](int lineNo, const std::string& line, const std::string& why) {
    problems += path + ", Zeile " + std::to_string(lineNo) + ": \"" + line + "\" " + why + "\n";
  };
  auto simulatedCard = [&](int lineNo, const std::string& line) {
    c.simulatedCard = true;
    c.cardTimeConstant = kDefaultCardTimeConstant;
    const std::string why = ParseTimeConstant(line.substr(kSimulatedCardWord.size()), c.cardTimeConstant);
    if (!why.empty())
      complain(lineNo, line,
               "- die Zeitkonstante " + why + "; die simulierte Karte rechnet mit " +
                   ShownNumber(kDefaultCardTimeConstant) + " s.");
  };
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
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
      const int16_t kept = lineNo == 1 ? c.paletteColor15 : lineNo == 2 ? c.paletteColor0 : app.shell.PointerColor;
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
        app.shell.PointerColor = v;
      }
      continue;
    }
    if (upper.find("ACAD") != std::string::npos) {
      size_t blank = upper.find(' ');
      c.AcadDialect = blank == std::string::npos ? std::string() : upper.substr(0, blank);
    }
  }
  // Start-up reads the file twice; the same complaints are printed once.
  if (problems != c.reportedProblems) {
    std::fputs(Cp1252ToUtf8(problems).c_str(), stderr);
    std::fflush(stderr);
    c.reportedProblems = problems;
  }
}

void Initialise(App& app) {
  Device& d = app.dev;
  ShellState& s = app.shell;
  DiagramGeometry& g = app.geometry;
  ViewState& v = app.view;
  Diagram& dg = app.diagram;

  s.QuitCode = 0;
  app.mouse.button = ButtonInitial;
  app.mouse.x = app.mouse.y = 0;
  s.stepX = 10, s.stepY = 5, s.ctrlStepX = 50, s.ctrlStepY = 25;
  s.PointerKeysRestricted = false;
  v.ScrollX = v.ScrollY = 0;
  int32_t mx = MaxX(d), my = MaxY(d);
  s.boxHalfX = s.boxHalfY = mx / 100;
  s.BoxPointer = false;
  v.pointerStaysDuringRedraw = true;
  app.options.FastRedraw = 0;
  app.options.StandardDefaults = 1;
  dg.IterationInterval = 0.001;
  dg.SampleInterval = 1.0;
  dg.EndTime = 25.0;
  dg.TimeAxisRange = dg.EndTime * 1.1;
  dg.YFactor = 1.3;
  dg.ConnectionCount = 0;
  InitGeometry(g, mx, my);
  s.PaletteHalf = mx / 20;
  s.PaletteRow = (my - 21) / 12;
  v.ExtentWidth = g.AreaRight - g.AreaLeft;
  v.ExtentHeight = g.AreaBottom - g.AreaTop;
  v.ZoomFactor = 1.0;
  v.ThumbX = g.AreaLeft + 2;
  v.ThumbY = g.AreaTop + 2;
  s.ThumbLengthX = g.AreaRight - g.AreaLeft - 3;
  s.ThumbLengthY = g.AreaBottom - g.AreaTop - 3;
  app.options.acadRecording = false;
  app.options.acadCompanion = false;
  app.options.ShowGrid = 1;
  dg.FreqInputCell = {};
  dg.FreqOutputCell = {};
  s.backColorIndex = 0;
  s.drawColorIndex = 15;
  app.config.paletteColor0 = 0;
  app.config.paletteColor15 = 63;
  s.PointerColor = 1;
  app.config.paletteLinesPresent = false;
  app.config.simulatedCard = false;
  app.config.tempo = 0;
  app.config.cardTimeConstant = kDefaultCardTimeConstant;

  // Files copied from other systems often arrive in other letter case.
  ReadConfiguration(app, ExistingFileFor("TAVO.ini"));
  if (app.config.simulatedCard) {
    UseSimulatedCard(d, app.config.cardTimeConstant);
  } else {
    UseNoCard(d);
  }

  ResetDiagram(dg);
  for (ElementCell& e : dg.elements) e.frameColor = s.drawColorIndex;
  for (auto& entry : app.sim.outputSelection) entry = {0, 0};
  app.sim.ConverterFault = false;  // the converters count as answering
  app.files.unnamed = false;
  RememberDiagramAsSaved(app);
}

}  // namespace tavo

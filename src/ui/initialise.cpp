#include "ui/initialise.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "device/screen_device.h"
#include "device/simulated_card.h"
#include "ui/file_window.h"
#include "ui/app_context.h"

namespace tavo {
namespace {

// Reads the leading integer of a configuration line. A line that is not an integer keeps the
// default, so that a damaged file never stops the program from starting.
bool ParseInteger(const std::string& line, int16_t& value) {
  size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  size_t start = i;
  if (i < line.size() && (line[i] == '+' || line[i] == '-')) ++i;
  size_t digits = i;
  while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i]))) ++i;
  if (i == digits) return false;
  if (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') return false;
  long v = std::strtol(line.substr(start, i - start).c_str(), nullptr, 10);
  if (v < -32768 || v > 32767) return false;
  value = static_cast<int16_t>(v);
  return true;
}

// The time constant after the word: digits with a point or a comma; nothing keeps the default.
bool ParseTimeConstant(const std::string& rest, double& value) {
  size_t i = rest.find_first_not_of(" \t");
  if (i == std::string::npos) return true;
  std::string text = rest.substr(i);
  text = text.substr(0, text.find_first_of(" \t"));
  for (char& ch : text) {
    if (ch == ',') ch = '.';
  }
  if (text.find_first_not_of("0123456789.") != std::string::npos) return false;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size() || !(v > 0) || v > 1e6) return false;
  value = v;
  return true;
}

std::string Upper(std::string s) {
  for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return s;
}

}  // namespace

void ReadConfiguration(App& app, const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return;
  ConfigState& c = app.config;
  std::string line;
  for (int n = 1; n <= 3 && std::getline(in, line); ++n) {
    int16_t v;
    bool ok = ParseInteger(line, v);
    if (n == 1) {
      c.paletteLinesPresent = true;
      if (ok) c.paletteColor15 = v;
    } else if (n == 2 && ok) {
      c.paletteColor0 = v;
    } else if (n == 3 && ok && (v < 0 || v > 15)) {
      // The pointer is drawn in a colour of the screen's table; any other would make it invisible.
      std::fprintf(stderr, "%s, line 3: pointer colour %d is not a colour index 0..15; the pointer keeps colour %d\n",
                   path.c_str(), v, app.shell.PointerColor);
    } else if (n == 3 && ok) {
      app.shell.PointerColor = v;
    }
  }
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    line = Upper(line);
    if (line.find("ACAD") != std::string::npos) {
      size_t blank = line.find(' ');
      c.AcadDialect = blank == std::string::npos ? std::string() : line.substr(0, blank);
    } else if (line.rfind(kSimulatedCardWord, 0) == 0 &&
               (line.size() == kSimulatedCardWord.size() || line[kSimulatedCardWord.size()] == ' ' ||
                line[kSimulatedCardWord.size()] == '\t')) {
      c.simulatedCard = true;
      c.cardTimeConstant = kDefaultCardTimeConstant;
      if (!ParseTimeConstant(line.substr(kSimulatedCardWord.size()), c.cardTimeConstant)) {
        std::fprintf(stderr, "%s: %s: the time constant is not a number of seconds above 0; the card uses %g s\n",
                     path.c_str(), line.c_str(), kDefaultCardTimeConstant);
      }
    }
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
}

}  // namespace tavo

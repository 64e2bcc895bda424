/*
 * Brings the App to its start state in three stages: built-in values, the settings that the
 * configuration file overrides, and the steps that depend on both, namely the choice of card and
 * the fresh diagram. ReadConfiguration can also run alone, since it starts from the settings in
 * force and writes back what the parser made of them. Initialise relies on its order: the screen
 * size feeds the geometry, the geometry feeds the thumbs, and the built-in settings must stand
 * before the file is read.
 */
#include "ui/initialise.h"

#include <cstdio>

#include "device/screen_device.h"
#include "device/simulated_card.h"
#include "text/configuration_text.h"
#include "text/cp1252_text.h"
#include "text/output_file.h"
#include "ui/diagram_files.h"
#include "ui/file_window.h"
#include "ui/app_context.h"

namespace tavo {

void ReadConfiguration(App& app, const std::string& path) {
  // A pipe or a device under the name would hold the start-up; a missing file keeps the defaults.
  std::string text, reason;
  if (!ReadRegularFile(path, kMaxConfigurationBytes, text, reason)) return;
  ConfigState& c = app.config;
  ConfigurationValues values;
  values.paletteColor15 = c.paletteColor15;
  values.paletteColor0 = c.paletteColor0;
  values.pointerColor = app.shell.PointerColor;
  values.paletteLinesPresent = c.paletteLinesPresent;
  values.AcadDialect = c.AcadDialect;
  values.simulatedCard = c.simulatedCard;
  values.cardTimeConstant = c.cardTimeConstant;
  values.tempo = c.tempo;
  // The parser was handed the current settings, so one that it leaves alone goes back below
  // unchanged.
  std::string problems;  // Windows-1252, one line each
  ParseConfiguration(text, path, kDefaultCardTimeConstant, values, problems);
  c.paletteColor15 = values.paletteColor15;
  c.paletteColor0 = values.paletteColor0;
  app.shell.PointerColor = values.pointerColor;
  c.paletteLinesPresent = values.paletteLinesPresent;
  c.AcadDialect = values.AcadDialect;
  c.simulatedCard = values.simulatedCard;
  c.cardTimeConstant = values.cardTimeConstant;
  c.tempo = values.tempo;
  // Start-up reads the file twice; the same complaints are printed once.
  if (problems != c.reportedProblems) {
    std::fputs(Cp1252ToUtf8(problems).c_str(), stderr);
    std::fflush(stderr);
    // A different text, even an empty one, replaces the remembered one, so a complaint that went
    // away and returns is printed again.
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
  // Must come before the extents and thumbs below, which are computed from the edges of g.
  InitGeometry(g, mx, my);
  s.PaletteHalf = mx / 20;
  // Integer division drops the rest: my = 479 gives 458 / 12 = 38.
  s.PaletteRow = (my - 21) / 12;
  v.ExtentWidth = g.AreaRight - g.AreaLeft;
  v.ExtentHeight = g.AreaBottom - g.AreaTop;
  v.ZoomFactor = 1.0;
  v.ThumbX = g.AreaLeft + 2;
  v.ThumbY = g.AreaTop + 2;
  // At zoom 1 the thumb fills its bar, from AreaLeft + 2 to AreaRight - 1.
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
  // Runs after the reset, so that this colour stands whatever the reset wrote.
  for (ElementCell& e : dg.elements) e.frameColor = s.drawColorIndex;
  for (auto& entry : app.sim.outputSelection) entry = {0, 0};
  app.sim.ConverterFault = false;  // the converters count as answering
  app.files.unnamed = false;
  RememberDiagramAsSaved(app);
}

}  // namespace tavo

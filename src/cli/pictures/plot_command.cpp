// `tavo-cli plot`: the same checks and the same RunTimeLoop as "Grafik f(t)", on an offscreen
// surface of 1280 x 1024 and without any wait; the final screen goes to a PNG file.
#include "cli/pictures/plot_command.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "cli/command_words.h"
#include "cli/console_messages.h"
#include "cli/exit_status.h"
#include "cli/pictures/offscreen_program.h"
#include "cli/pictures/picture_targets.h"
#include "text/cp1252_text.h"
#include "cli/time_run_words.h"
#include "device/screen_device.h"
#include "diagram/dwk_file.h"
#include "text/text_trim.h"
#include "view/time_loop.h"
#include "ui/app_context.h"
#include "simulation/element_rules.h"
#include "simulation/simulation_driver.h"
#include "ui/run_messages.h"

namespace tavo {

namespace {

// The usage text below repeats these two numbers, so they must be changed together.
constexpr int kSurfaceWidth = 1280, kSurfaceHeight = 1024;

// Windows-1252: \xE4 a-umlaut, \xF6 o-umlaut, \xFC u-umlaut.
const char* kPlotUsage =
    "Aufruf: tavo-cli plot DATEI.dwk [Optionen]\n"
    "Simuliert das Zeitverhalten von DATEI.dwk wie \"Grafik f(t)\" und zeichnet den Verlauf auf eine\n"
    "unsichtbare Fl\xE4" "che von 1280 x 1024 Bildpunkten, ohne die Pausen und Klicks des Fensters.\n"
    "\n"
    "Optionen:\n"
    "  -o AUS.png            das letzte Bild (das letzte Zeitfenster mit Kurven und Legende) als PNG\n"
    "  --script NAME.SCR     den Lauf aufzeichnen: \"Dyndat.tmp\" und \"TVCRTSCR.tmp\" entstehen im\n"
    "                        aktuellen Verzeichnis und werden danach in NAME.SCR umgesetzt\n"
    "  --end T               Endzeitpunkt statt des Endzeitpunkts der Datei\n"
    "  --dt DT               Schrittweite statt des Iterationsintervalls der Datei (DT > 0); ein Lauf\n"
    "                        mit mehr als 100 Millionen Schritten wird abgelehnt\n"
    "  --blocks chosen       die zur Ausgabe gew\xE4hlten Bl\xF6" "cke, jeder in seiner Strichart (Vorgabe)\n"
    "  --blocks all          alle Bl\xF6" "cke, in Farbe 10, durchgezogen, Dicke 3\n"
    "  --blocks S,Z;S,Z...   die Bl\xF6" "cke in diesen Feldern, in Farbe 10, durchgezogen, Dicke 3\n"
    "  --external NAME.dta   die Datei der Externsignal-Quellen (das Fenster fragt danach)\n"
    "  --svg AUS.svg         das letzte Bild als SVG mit denselben Ma\xDF" "en\n"
    "  --handout             ein Bild f\xFCr ein Arbeitsblatt: Achsen mit Gr\xF6\xDF" "e und Einheit (t in s und\n"
    "                        die Ausg\xE4nge), eine gut lesbare Legende\n"
    "  --title TEXT          mit --handout: die \xDC" "berschrift des Bildes\n"
    "  --help                diesen Text zeigen\n"
    "\n"
    "Zeitachse, Y-Faktor und das Wort f\xFCr den Linientyp (AcadDialect in TAVO.ini des aktuellen\n"
    "Verzeichnisses) sind die des Fensters. Ein Schaltbild mit Wandlerbl\xF6" "cken wird abgelehnt:\n"
    "Echtzeitl\xE4ufe gegen die Karte (oder die simulierte Karte aus TAVO.ini) gibt es nur im\n"
    "Fenster: tavo.\n"
    "Die Meldungen des Programms gehen auf die Fehlerausgabe.\n"
    "\n"
    "R\xFC" "ckgabewert: 0 der Lauf ging bis zum Ende, 1 der Lauf wurde abgelehnt oder angehalten\n"
    "(Instabilit\xE4t, eine verschwundene Externsignal-Datei; PNG und Dateien sind bis dahin\n"
    "geschrieben), 2 falscher Aufruf, eine Schaltbild-Datei, die sich nicht \xF6" "ffnen l\xE4sst, oder eine\n"
    "Ausgabedatei, die sich nicht schreiben l\xE4sst.\n";

// What the command line asked for. An empty png, svg or script means that this output is not
// wanted; RunPlotCommand and CommandLinePacing test for that.
struct PlotOptions {
  std::string file;
  std::string png;
  std::string svg;
  std::string script;
  bool handout = false;
  std::string title;  // UTF-8
  TimeRunWords run;
};

// Returns -1 when the options are fine, otherwise the exit status.
int ParseOptions(const std::vector<std::string>& all, PlotOptions& o) {
  // --handout stands alone without a value, so it is taken out before the remaining words are
  // matched against options that each expect one.
  const std::vector<std::string> args = WithoutFlag(all, "--handout", o.handout);
  std::vector<ValueOption> options = TimeRunOptions(o.run);
  // The lambdas write straight into o, so o must live until ReadCommandWords has returned.
  // Returning false rejects the value: an empty path would otherwise look like an option that was
  // not given.
  options.push_back({"--svg", [&o](const std::string& v) {
                       o.svg = v;
                       return !v.empty();
                     }});
  // Any title is accepted, even an empty one, because PictureTargets::Title skips blank text.
  options.push_back({"--title", [&o](const std::string& v) {
                       o.title = v;
                       return true;
                     }});
  options.push_back({"-o", [&o](const std::string& v) {
                       o.png = v;
                       return !v.empty();
                     }});
  options.push_back({"--script", [&o](const std::string& v) {
                       o.script = v;
                       // A name made only of blanks is rejected as well.
                       return v.find_first_not_of(' ') != std::string::npos;
                     }});
  return ReadCommandWords(args, "plot", kPlotUsage, options, o.file);
}

// No pauses, no polling, no click: the final screen is kept as PNG and the script name is given.
class CommandLinePacing : public TimeLoopPacing {
 public:
  // program and o are kept as references and must outlive the pacing object; the caption is moved
  // in and owned. The SVG sink is created only when a path for it was given.
  CommandLinePacing(OffscreenProgram& program, const PlotOptions& o, std::string yCaption)
      : program_(program), options_(o), targets_(program, !o.svg.empty()), yCaption_(std::move(yCaption)) {}
  void BeforeNextWindow() override {
    // Without this the SVG would pile up the curves of every time window, while the usage text
    // promises the last picture.
    if (targets_.svg) targets_.svg->Clear();  // the screen's plot area is cleared too
  }
  bool PollStop() override { return false; }
  void PlotFinished() override {
    if (options_.png.empty() && options_.svg.empty()) return;
    if (options_.handout) {
      // layer is dereferenced here, so it must be set before PlotFinished is called with
      // --handout. The additions have to be drawn before Save below, or they would be missing from
      // the files.
      targets_.AxisCaptions(*layer, "t in s", yCaption_);
      targets_.Title(options_.title);
    }
    // Despite its name the flag covers both files: it is true only when each requested one was
    // written. It also stays false when PlotFinished never gets this far, which RunPlotCommand
    // counts as failed output if a picture was requested.
    pngWritten = targets_.Save("plot", options_.png, options_.svg);
  }
  std::string ScriptName() override { return options_.script; }
  // Hands out the SVG sink to receive the same drawing as the screen, or null when no SVG was
  // requested.
  PlotSink* Mirror() override { return targets_.svg ? &*targets_.svg : nullptr; }
  bool pngWritten = false;

 private:
  OffscreenProgram& program_;
  const PlotOptions& options_;
  PictureTargets targets_;
  std::string yCaption_;
};

// The handout's y caption: the plotted blocks' labels (or cells), as the legend names them.
std::string OutputsCaption(App& app) {
  SimulationRun& run = *app.sim.run;
  std::string caption;
  // Blocks are numbered from 1. OutputChosen must already be settled, so this is called after
  // ChoosePlottedBlocks.
  for (int32_t b = 1; b <= run.blockCount; ++b) {
    if (!run.OutputChosen[b]) continue;
    const int col = run.BlockCell[b][0], row = run.BlockCell[b][1];
    std::string label(Trim(Element(app.diagram, col, row).label));
    // A block without a label is named by its cell: column 3, row 2 becomes "C3R2".
    if (label.empty()) label = "C" + std::to_string(col) + "R" + std::to_string(row);
    // The length is tested before a label is added, so the caption can pass 60 bytes once. At 58
    // bytes a label of 10 still goes in and makes 70; the next chosen block then adds ", ..." and
    // ends the loop.
    if (caption.size() > 60) {
      caption += ", ...";
      break;
    }
    caption += (caption.empty() ? "" : ", ") + Cp1252ToUtf8(label);
  }
  return caption;
}

// The plotted blocks: the marked ones in their plot style, or the given ones in the first style of
// the colour choice. The frame style is the curve's style, as the window's choice leaves it.
bool ChoosePlottedBlocks(App& app, const PlotOptions& o) {
  SimulationRun& run = *app.sim.run;
  // Only the diagram in memory is restyled below; the file that was read is not written back.
  const std::vector<int32_t> chosen = ChooseOutputsByWords(app.diagram, run, o.run.outputs, false);
  for (int32_t b : chosen) {
    ElementCell& cell = Element(app.diagram, run.BlockCell[b][0], run.BlockCell[b][1]);
    // Blocks marked in the diagram keep their own plot style. With "all" or a list of cells, the
    // style is set to the one the usage text promises.
    if (o.run.outputs.blocks != OutputWords::Blocks::Chosen) {
      cell.plotLineStyle = 0;
      cell.plotThickness = 3;
      cell.plotColor = 10;
    }
    cell.frameLineStyle = cell.plotLineStyle;
    cell.frameThickness = cell.plotThickness;
    cell.frameColor = cell.plotColor;
  }
  // An empty choice is left to the caller, which reports it and does not start the loop.
  return !chosen.empty();
}

}  // namespace

// Runs in a fixed order: options, surface, diagram, overrides, checks, then the run itself. A
// status of 0 or more from a helper ends the command at once, while a negative one means carry on.
int RunPlotCommand(const std::vector<std::string>& args) {
  PlotOptions o;
  if (int status = ParseOptions(args, o); status >= 0) return status;

  OffscreenProgram program(kSurfaceWidth, kSurfaceHeight);
  ConsoleHost& host = program.host;
  auto& app = program.app;
  Device& d = app->dev;
  Diagram& g = app->diagram;

  DwkReadResult read;
  if (!ReadDiagramForCommand(o.file, g, read)) return kExitUsage;
  if (!read.clean()) ErrorPopup(d, ReadProblemMessage(read));
  // The overrides need the diagram that was just read, and the step limit is checked after them so
  // that it sees the values of --end and --dt.
  if (int status = ApplyTimeRunWords(o.run, "plot", g, app->sim); status >= 0) return status;
  if (int status = RefuseTooManySteps("plot", g); status >= 0) return status;
  app->options.acadRecording = !o.script.empty();

  // Starts as a problem, so each refusal below returns the right status without setting it; only a
  // loop that ran changes it.
  int status = kExitProblem;
  WindowRun run(*app);
  // BeginRun is not called when the time axis is unusable.
  if (TimeAxisUsable(*app) && BeginRun(run.ctx) == RunStart::Ready) {
    if (!ChoosePlottedBlocks(*app, o)) {
      ReportNoOutputChosen(run.ctx);
    } else if (app->sim.RealTimeMode) {
      host.printMessage("Echtzeitbetrieb mit A/D- und D/A-Wandlern nur im Fenster (tavo)!");
    } else {
      // The caption is built here because the choice of blocks is settled by now.
      CommandLinePacing pacing(program, o, OutputsCaption(*app));
      TimeLoopResult r;
      if (o.handout) {
        // Room for the captions and the title; the legend in a larger sans font.
        SetTextStyle(d, 0, 0, 18);
        // The four fractions bound the plot on the surface. The handout starts further right and
        // lower than the plain plot, 0.06 and 0.12 against 0.01, which leaves space for the y
        // caption and the title.
        r = RunTimeLoop(*app, pacing, 0.06f, 0.12f, 0.84f, 0.94f, g.EndTime, g.TimeAxisRange);
      } else {
        r = RunTimeLoop(*app, pacing, 0.01f, 0.01f, 0.9f, 0.9f, g.EndTime, g.TimeAxisRange);
      }
      status = r.end == TimeLoopEnd::Complete ? kExitOk : kExitProblem;
      // A failed output file outranks how the run ended: a run stopped by instability whose PNG
      // could not be written returns kExitUsage, not kExitProblem. With only --script given, the
      // picture test is skipped and recordingFailed alone decides.
      if (((!o.png.empty() || !o.svg.empty()) && !pacing.pngWritten) || r.recordingFailed) status = kExitUsage;
    }
  }
  // Refused runs come through here too, so the numbers are cleared and the run finished on each
  // path after run was created.
  ClearRunNumbers(run.ctx);
  FinishRun(run.ctx);
  return status;
}

}  // namespace tavo

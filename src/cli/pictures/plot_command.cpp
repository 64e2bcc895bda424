// `tavo-cli plot`: the same checks and the same RunTimeLoop as "Grafik f(t)", on an offscreen
// surface of 1280 x 1024 and without any wait; the final screen goes to a PNG file.
#include "cli/pictures/plot_command.h"

#include <QImage>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "device/console_host.h"
#include "cli/console_messages.h"
#include "cli/exit_status.h"
#include "device/screen_device.h"
#include "diagram/dwk_file.h"
#include "screens/time_loop.h"
#include "ui/app_context.h"
#include "shell/initialise.h"
#include "simulation/element_rules.h"
#include "simulation/simulation_driver.h"
#include "ui/run_messages.h"

namespace tavo {

namespace {

constexpr int kSurfaceWidth = 1280, kSurfaceHeight = 1024;

const char* kPlotUsage =
    "Usage: tavo-cli plot FILE.dwk [options]\n"
    "Runs the time simulation of FILE.dwk as \"Grafik f(t)\" does and draws the plot on an offscreen\n"
    "surface of 1280 x 1024 pixels, without the pauses and clicks of the window.\n"
    "\n"
    "Options:\n"
    "  -o OUT.png            write the final screen (the last time window with its curves and\n"
    "                        legend) as PNG\n"
    "  --script NAME.SCR     record the run: \"Dyndat.tmp\" and \"TVCRTSCR.tmp\" are written into the\n"
    "                        current directory and converted into NAME.SCR afterwards\n"
    "  --end T               end time instead of the file's\n"
    "  --dt DT               step instead of the file's iteration interval (DT > 0)\n"
    "  --blocks chosen       the blocks marked for plotting, each in its plot style (default)\n"
    "  --blocks all          every block, in colour 10, solid, thickness 3\n"
    "  --blocks C,R;C,R...   the blocks in these cells, in colour 10, solid, thickness 3\n"
    "  --external NAME.dta   the file of external-signal sources (the window asks for it)\n"
    "  --help                show this text\n"
    "\n"
    "The time axis, the Y factor and the line type command word (AcadDialect in TAVO.ini of the\n"
    "current directory) are those of the window. A diagram with converter blocks is refused: its\n"
    "real-time run against the card (or the simulated card of TAVO.ini) needs the window, tavo.\n"
    "The program's messages go to stderr in German.\n"
    "\n"
    "Exit status: 0 the run went to its end, 1 the run was refused or stopped (instability, a\n"
    "vanished external file; the PNG and the files are written up to the stop), 2 usage error, a\n"
    "diagram file that cannot be opened, or an output file that cannot be written.\n";

struct PlotOptions {
  std::string file;
  std::string png;
  std::string script;
  enum class Blocks { Chosen, All, Cells } blocks = Blocks::Chosen;
  std::vector<CellRef> cells;
  bool haveEnd = false, haveDt = false;
  double end = 0, dt = 0;
  bool haveExternal = false;
  std::string external;
};

bool ParseReal(const std::string& text, double& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  out = std::strtod(text.c_str(), &end);
  return end != nullptr && *end == '\0' && std::isfinite(out);
}

// "2,3;4,1" into cells; false on any malformed part.
bool ParseCells(const std::string& text, std::vector<CellRef>& cells) {
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t semi = text.find(';', pos);
    if (semi == std::string::npos) semi = text.size();
    const std::string part = text.substr(pos, semi - pos);
    const size_t comma = part.find(',');
    if (comma == std::string::npos) return false;
    CellRef c;
    const char* b = part.data();
    auto r1 = std::from_chars(b, b + comma, c.col);
    auto r2 = std::from_chars(b + comma + 1, b + part.size(), c.row);
    if (r1.ec != std::errc() || r1.ptr != b + comma || r2.ec != std::errc() || r2.ptr != b + part.size())
      return false;
    cells.push_back(c);
    pos = semi + 1;
  }
  return !cells.empty();
}

// Returns -1 when the options are fine, otherwise the exit status.
int ParseOptions(const std::vector<std::string>& args, PlotOptions& o) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      std::fputs(kPlotUsage, stdout);
      return kExitOk;
    }
    const bool takesValue =
        a == "-o" || a == "--script" || a == "--blocks" || a == "--end" || a == "--dt" || a == "--external";
    if (takesValue) {
      if (i + 1 >= args.size()) {
        std::fprintf(stderr, "tavo-cli plot: %s needs a value\n", a.c_str());
        return kExitUsage;
      }
      const std::string& v = args[++i];
      bool ok = !v.empty();
      if (a == "-o") {
        o.png = v;
      } else if (a == "--script") {
        o.script = v;
        ok = v.find_first_not_of(' ') != std::string::npos;
      } else if (a == "--blocks") {
        if (v == "chosen") {
          o.blocks = PlotOptions::Blocks::Chosen;
        } else if (v == "all") {
          o.blocks = PlotOptions::Blocks::All;
        } else {
          o.blocks = PlotOptions::Blocks::Cells;
          o.cells.clear();
          ok = ParseCells(v, o.cells);
        }
      } else if (a == "--end") {
        ok = ParseReal(v, o.end);
        o.haveEnd = true;
      } else if (a == "--dt") {
        ok = ParseReal(v, o.dt) && o.dt > 0;
        o.haveDt = true;
      } else {
        o.haveExternal = true;
        o.external = v;
      }
      if (!ok) {
        std::fprintf(stderr, "tavo-cli plot: bad value for %s: '%s'\n", a.c_str(), v.c_str());
        return kExitUsage;
      }
      continue;
    }
    if ((a.size() > 1 && a[0] == '-') || !o.file.empty()) {
      std::fprintf(stderr, "tavo-cli plot: unexpected argument '%s'\n\n", a.c_str());
      std::fputs(kPlotUsage, stderr);
      return kExitUsage;
    }
    o.file = a;
  }
  if (o.file.empty()) {
    std::fputs(kPlotUsage, stderr);
    return kExitUsage;
  }
  return -1;
}

// No pauses, no polling, no click: the final screen is kept as PNG and the script name is given.
class CommandLinePacing : public TimeLoopPacing {
 public:
  CommandLinePacing(ConsoleHost& host, const PlotOptions& o) : host_(host), options_(o) {}
  void BeforeNextWindow() override {}
  bool PollStop() override { return false; }
  void PlotFinished() override {
    if (options_.png.empty()) return;
    pngWritten = host_.surface().save(QString::fromStdString(options_.png), "PNG");
    if (!pngWritten) std::fprintf(stderr, "tavo-cli plot: cannot write %s\n", options_.png.c_str());
  }
  std::string ScriptName() override { return options_.script; }
  bool pngWritten = false;

 private:
  ConsoleHost& host_;
  const PlotOptions& options_;
};

// The plotted blocks: the marked ones in their plot style, or the given ones in the first style of
// the colour choice. The frame style is the curve's style, as the window's choice leaves it.
bool ChoosePlottedBlocks(App& app, const PlotOptions& o) {
  SimulationRun& run = *app.sim.run;
  bool any = false;
  for (int32_t b = 1; b <= run.blockCount; ++b) {
    const int col = run.BlockCell[b][0], row = run.BlockCell[b][1];
    ElementCell& cell = Element(app.diagram, col, row);
    bool chosen = false;
    switch (o.blocks) {
      case PlotOptions::Blocks::Chosen: chosen = cell.plotSelected != 0; break;
      case PlotOptions::Blocks::All: chosen = true; break;
      case PlotOptions::Blocks::Cells:
        for (const CellRef& c : o.cells) chosen = chosen || (c.col == col && c.row == row);
        break;
    }
    run.OutputChosen[b] = chosen ? 1 : 0;
    if (!chosen) continue;
    any = true;
    if (o.blocks != PlotOptions::Blocks::Chosen) {
      cell.plotLineStyle = 0;
      cell.plotThickness = 3;
      cell.plotColor = 10;
    }
    cell.frameLineStyle = cell.plotLineStyle;
    cell.frameThickness = cell.plotThickness;
    cell.frameColor = cell.plotColor;
  }
  return any;
}

}  // namespace

int RunPlotCommand(const std::vector<std::string>& args) {
  PlotOptions o;
  if (int status = ParseOptions(args, o); status >= 0) return status;

  ConsoleHost host({}, kSurfaceWidth, kSurfaceHeight);
  auto app = std::make_unique<App>();
  Device& d = app->dev;
  AttachDevice(d, host);
  InitScreen(d);
  Initialise(*app);
  app->shell.drawColorIndex = 0;
  app->shell.backColorIndex = 15;
  SetDrawColor(d, 0);
  SetBackColor(d, 15);
  SetViewPort(d, 0, 0, MaxX(d), MaxY(d), false);
  ClearViewPort(d);
  Diagram& g = app->diagram;

  DwkReadResult read;
  std::string reason;
  if (!ReadDiagramFile(o.file, g, read, &reason)) {
    PrintOpenFailure(o.file, reason);
    return kExitUsage;
  }
  if (!read.clean()) {
    for (const DwkReadResult::Problem& p : read.problems)
      std::fprintf(stderr, "%s:%d: %s\n", o.file.c_str(), p.line, p.text.c_str());
    ErrorPopup(d, ReadProblemMessage(read));
  }
  if (o.haveEnd) g.EndTime = o.end;
  if (o.haveDt) g.IterationInterval = o.dt;
  if (!std::isfinite(g.EndTime)) {
    std::fprintf(stderr, "tavo-cli plot: the end time is not a finite number\n");
    return kExitUsage;
  }
  if (o.haveExternal) {
    app->sim.externalFileName = o.external;
    app->sim.externalNamePreset = true;
  }
  for (const CellRef& c : o.cells) {
    if (!ValidCell(c.col, c.row) || !IsSimulatedKind(Element(g, c.col, c.row).kind)) {
      std::fprintf(stderr, "tavo-cli plot: no block in cell %d,%d\n", c.col, c.row);
      return kExitUsage;
    }
  }
  app->options.acadRecording = !o.script.empty();

  int status = kExitProblem;
  WindowRun run(*app);
  if (TimeAxisUsable(*app) && BeginRun(run.ctx) == RunStart::Ready) {
    if (!ChoosePlottedBlocks(*app, o)) {
      ReportNoOutputChosen(run.ctx);
    } else if (app->sim.RealTimeMode) {
      host.printMessage("Echtzeitbetrieb mit A/D- und D/A-Wandlern nur im Fenster (tavo)!");
    } else {
      CommandLinePacing pacing(host, o);
      const TimeLoopResult r = RunTimeLoop(*app, pacing, 0.01f, 0.01f, 0.9f, 0.9f, g.EndTime, g.TimeAxisRange);
      status = r.end == TimeLoopEnd::Complete ? kExitOk : kExitProblem;
      if ((!o.png.empty() && !pacing.pngWritten) || r.recordingFailed) status = kExitUsage;
    }
  }
  ClearRunNumbers(run.ctx);
  FinishRun(run.ctx);
  return status;
}

}  // namespace tavo

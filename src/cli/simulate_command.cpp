// `tavo-cli simulate`: the run core of the time simulation without a window, with CSV on stdout.
#include "cli/simulate_command.h"

#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "cli/console_messages.h"
#include "cli/exit_status.h"
#include "cli/standard_output.h"
#include "diagram/dwk_file.h"
#include "simulation/simulation_state.h"
#include "text/cp1252_text.h"
#include "simulation/element_rules.h"
#include "simulation/simulation_driver.h"

namespace tavo {

namespace {

const char* kSimulateUsage =
    "Usage: tavo-cli simulate FILE.dwk [options]\n"
    "Runs the time simulation of FILE.dwk and writes CSV to stdout: a header line \"t,\" and one\n"
    "column per output (the block's label, or C<col>R<row> when it has none), then one row for\n"
    "t = 0 and one per step until t passes the end time.\n"
    "\n"
    "SimulateOptions:\n"
    "  --blocks chosen       the blocks marked for plotting, or all blocks when none is (default)\n"
    "  --blocks all          every block\n"
    "  --blocks C,R;C,R...   the blocks in these cells (columns in block order)\n"
    "  --end T               end time instead of the file's\n"
    "  --dt DT               step instead of the file's iteration interval (DT > 0);\n"
    "                        a run of more than 100 million steps is refused\n"
    "  --every N             keep every N-th step (t = 0 and the last step are always kept)\n"
    "  --external NAME.dta   the file of external-signal sources (the window asks for it)\n"
    "  --help                show this text\n"
    "\n"
    "The converter card is never accessed: A/D inputs stay 0 and D/A outputs only pass their\n"
    "input on, as in the run without converters; a diagram with converters runs that loop too.\n"
    "Real-time runs against the card (or the simulated card of TAVO.ini) need the window: tavo.\n"
    "The program's messages go to stderr in German. On a terminal, a run longer than a second\n"
    "shows its progress there.\n"
    "\n"
    "Exit status: 0 the run went to its end, 1 the run was refused or stopped (instability, a\n"
    "vanished external file; the rows up to the stop are written), 2 usage error or a diagram\n"
    "file that cannot be opened.\n";

bool ParseReal(const std::string& text, double& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  out = std::strtod(text.c_str(), &end);
  return end != nullptr && *end == '\0' && std::isfinite(out);
}

bool ParseCount(const std::string& text, long& out) {
  if (text.empty()) return false;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && p == text.data() + text.size() && out >= 1;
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

std::string Trimmed(const std::string& s) {
  const size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return {};
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string q = "\"";
  for (char c : text) {
    if (c == '"') q += '"';
    q += c;
  }
  return q + "\"";
}

void AppendNumber(std::string& out, double v) {
  char buf[40];
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 17);
  out.append(buf, p);
}

// About a minute of a small diagram's steps; a run beyond it is a mistyped step or end time.
constexpr double kMaxSteps = 1e8;

// A line on a terminal's stderr that says how far a long run has come, rewritten in place.
class RunProgress {
 public:
  explicit RunProgress(double end) : end_(end), shown_(::isatty(STDERR_FILENO) == 1), start_(Clock::now()) {}
  ~RunProgress() {
    if (written_) std::fputs("\n", stderr);
  }
  void at(long step, double t) {
    if (!shown_ || step % 4096 != 0) return;
    const Clock::time_point now = Clock::now();
    if (now - start_ < std::chrono::seconds(1) || now - last_ < std::chrono::milliseconds(250)) return;
    last_ = now;
    written_ = true;
    std::fprintf(stderr, "\rt = %.6g of %.6g (%d %%)", t, end_, static_cast<int>(100.0 * t / end_));
    std::fflush(stderr);
  }

 private:
  using Clock = std::chrono::steady_clock;
  double end_;
  bool shown_, written_ = false;
  Clock::time_point start_, last_;
};

struct SimulateOptions {
  std::string file;
  enum class Blocks { Chosen, All, Cells } blocks = Blocks::Chosen;
  std::vector<CellRef> cells;
  bool haveEnd = false, haveDt = false;
  double end = 0, dt = 0;
  long every = 1;
  bool haveExternal = false;
  std::string external;
};

// Returns -1 when the options are fine, otherwise the exit status.
int ParseOptions(const std::vector<std::string>& args, SimulateOptions& o) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      std::fputs(kSimulateUsage, stdout);
      return kExitOk;
    }
    const bool takesValue = a == "--blocks" || a == "--end" || a == "--dt" || a == "--every" || a == "--external";
    if (takesValue) {
      if (i + 1 >= args.size()) {
        std::fprintf(stderr, "tavo-cli simulate: %s needs a value\n", a.c_str());
        return kExitUsage;
      }
      const std::string& v = args[++i];
      bool ok = true;
      if (a == "--blocks") {
        if (v == "chosen") {
          o.blocks = SimulateOptions::Blocks::Chosen;
        } else if (v == "all") {
          o.blocks = SimulateOptions::Blocks::All;
        } else {
          o.blocks = SimulateOptions::Blocks::Cells;
          o.cells.clear();
          ok = ParseCells(v, o.cells);
        }
      } else if (a == "--end") {
        ok = ParseReal(v, o.end);
        o.haveEnd = true;
      } else if (a == "--dt") {
        ok = ParseReal(v, o.dt) && o.dt > 0;
        o.haveDt = true;
      } else if (a == "--every") {
        ok = ParseCount(v, o.every);
      } else {
        ok = !v.empty();
        o.haveExternal = true;
        o.external = v;
      }
      if (!ok) {
        std::fprintf(stderr, "tavo-cli simulate: bad value for %s: '%s'\n", a.c_str(), v.c_str());
        return kExitUsage;
      }
      continue;
    }
    if (a.rfind("--", 0) == 0 || !o.file.empty()) {
      std::fprintf(stderr, "tavo-cli simulate: unexpected argument '%s'\n\n", a.c_str());
      std::fputs(kSimulateUsage, stderr);
      return kExitUsage;
    }
    o.file = a;
  }
  if (o.file.empty()) {
    std::fputs(kSimulateUsage, stderr);
    return kExitUsage;
  }
  return -1;
}

}  // namespace

int RunSimulateCommand(const std::vector<std::string>& args) {
  SimulateOptions o;
  if (int status = ParseOptions(args, o); status >= 0) return status;

  auto diagram = std::make_unique<Diagram>();
  auto state = std::make_unique<SimulationState>();
  Diagram& g = *diagram;
  ResetDiagram(g);
  ConsoleRunEvents events(*state, "--external");
  AbsentConverterPorts ports;
  RunContext ctx{g, *state, events, ports};

  DwkReadResult read;
  std::string reason;
  if (!ReadDiagramFile(o.file, g, read, &reason)) {
    PrintOpenFailure(o.file, reason);
    return kExitUsage;
  }
  if (!read.clean()) {
    // As loading in the window: the message, then the diagram as far as it could be read.
    for (const DwkReadResult::Problem& p : read.problems)
      std::fprintf(stderr, "%s:%d: %s\n", o.file.c_str(), p.line, p.text.c_str());
    PrintErrorWindow(ReadProblemMessage(read));
  }
  if (o.haveEnd) g.EndTime = o.end;
  if (o.haveDt) g.IterationInterval = o.dt;
  if (!std::isfinite(g.EndTime)) {
    std::fprintf(stderr, "tavo-cli simulate: the end time is not a finite number\n");
    return kExitUsage;
  }
  if (g.IterationInterval > 0 && !(g.EndTime / g.IterationInterval <= kMaxSteps)) {
    std::fprintf(stderr,
                 "tavo-cli simulate: the run would take %.3g steps (end time %.15g, step %.15g); at most %.0f "
                 "steps are run\n",
                 std::floor(g.EndTime / g.IterationInterval) + 1, g.EndTime, g.IterationInterval, kMaxSteps);
    return kExitProblem;
  }
  if (o.haveExternal) {
    state->externalFileName = o.external;
    state->externalNamePreset = true;
  }
  for (const CellRef& c : o.cells) {
    if (!ValidCell(c.col, c.row) || !IsSimulatedKind(Element(g, c.col, c.row).kind)) {
      std::fprintf(stderr, "tavo-cli simulate: no block in cell %d,%d\n", c.col, c.row);
      return kExitUsage;
    }
  }

  if (BeginRun(ctx) != RunStart::Ready) {
    ClearRunNumbers(ctx);
    FinishRun(ctx);
    return kExitProblem;
  }
  SimulationState& sim = *state;
  SimulationRun& run = *sim.run;
  const int32_t n = run.blockCount;

  // The output choice: columns in block order.
  bool anyPlotted = false;
  for (int32_t b = 1; b <= n; ++b) {
    const ElementCell& cell = Element(g, run.BlockCell[b][0], run.BlockCell[b][1]);
    anyPlotted = anyPlotted || cell.plotSelected;
  }
  for (int32_t b = 1; b <= n; ++b) {
    const int col = run.BlockCell[b][0], row = run.BlockCell[b][1];
    switch (o.blocks) {
      case SimulateOptions::Blocks::All: run.OutputChosen[b] = 1; break;
      case SimulateOptions::Blocks::Chosen: run.OutputChosen[b] = !anyPlotted || Element(g, col, row).plotSelected; break;
      case SimulateOptions::Blocks::Cells:
        for (const CellRef& c : o.cells) run.OutputChosen[b] |= c.col == col && c.row == row;
        break;
    }
  }
  std::vector<int32_t> chosen;
  for (int32_t b = 1; b <= n; ++b)
    if (run.OutputChosen[b]) chosen.push_back(b);
  if (chosen.empty()) {
    ReportNoOutputChosen(ctx);
    ClearRunNumbers(ctx);
    FinishRun(ctx);
    return kExitProblem;
  }

  // Output that cannot be written ends the run: nobody would see the rest.
  bool outputFailed = false;
  std::string out = "t";
  for (int32_t b : chosen) {
    const int col = run.BlockCell[b][0], row = run.BlockCell[b][1];
    std::string label = Trimmed(Element(g, col, row).label);
    if (label.empty()) label = "C" + std::to_string(col) + "R" + std::to_string(row);
    out += ',';
    out += CsvField(Cp1252ToUtf8(label));
  }
  out += '\n';
  auto writeRow = [&] {
    AppendNumber(out, sim.SimTime);
    for (int32_t b : chosen) {
      out += ',';
      AppendNumber(out, static_cast<double>(run.BlockOutput[b]));
    }
    out += '\n';
    if (out.size() > (1u << 16)) {
      outputFailed = !WriteStandardOutput(out);
      out.clear();
    }
  };
  writeRow();

  // The run loop without converters: continue while t <= EndTime, so the last step passes it.
  const double dt = g.IterationInterval;
  int status = kExitOk;
  bool unstable = false, last = false;
  RunProgress progress(g.EndTime);
  for (long step = 1; !last && !outputFailed; ++step) {
    progress.at(step, sim.SimTime);
    sim.SimTime += dt;
    SimulationStep(ctx);
    if (!sim.SimOK) {
      status = kExitProblem;  // the step was skipped and is not written
      break;
    }
    for (int32_t b = 1; b <= n && !unstable; ++b) {
      if (OutputOutOfRange(run.BlockOutput[b])) {
        ReportInstability(ctx);
        unstable = true;
      }
    }
    last = unstable || !(sim.SimTime <= g.EndTime);
    if (last || step % o.every == 0) writeRow();
  }
  if (unstable) status = kExitProblem;
  if (!outputFailed) WriteStandardOutput(out);
  std::fflush(stdout);  // the caller reports a failed write

  ClearRunNumbers(ctx);
  FinishRun(ctx);
  return status;
}

}  // namespace tavo

// `tavo-cli simulate`: the run core of the time simulation without a window, with CSV on stdout.
#include "cli/simulate_command.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/command_words.h"
#include "cli/console_time_run.h"
#include "cli/exit_status.h"
#include "cli/output_format.h"
#include "cli/standard_output.h"
#include "cli/step_summary_command.h"
#include "cli/terminal_progress.h"
#include "cli/time_run_words.h"
#include "simulation/run_loop.h"
#include "text/cp1252_text.h"
#include "text/number_text.h"
#include "text/text_trim.h"

namespace tavo {

namespace {

// Windows-1252: \xE4 a-umlaut, \xF6 o-umlaut, \xFC u-umlaut, \xDF sharp s.
const char* kSimulateUsage =
    "Aufruf: tavo-cli simulate DATEI.dwk [Optionen]\n"
    "Simuliert das Zeitverhalten von DATEI.dwk und schreibt CSV auf die Standardausgabe: eine\n"
    "Kopfzeile \"t,\" mit einer Spalte je Ausgang (die Bezeichnung des Blocks, oder C<Spalte>R<Zeile>,\n"
    "wenn er keine hat), dann eine Zeile f\xFCr t = 0 und eine je Schritt, bis t den Endzeitpunkt\n"
    "\xFC" "berschreitet.\n"
    "\n"
    "Optionen:\n"
    "  --blocks chosen       die zur Ausgabe gew\xE4hlten Bl\xF6" "cke, oder alle, wenn keiner gew\xE4hlt ist\n"
    "                        (Vorgabe)\n"
    "  --blocks all          alle Bl\xF6" "cke\n"
    "  --blocks S,Z;S,Z...   die Bl\xF6" "cke in diesen Feldern (Spalte,Zeile; Spalten in Blockreihenfolge)\n"
    "  --end T               Endzeitpunkt statt des Endzeitpunkts der Datei\n"
    "  --dt DT               Schrittweite statt des Iterationsintervalls der Datei (DT > 0); ein Lauf\n"
    "                        mit mehr als 100 Millionen Schritten wird abgelehnt\n"
    "  --every N             nur jeden N-ten Schritt ausgeben (t = 0 und der letzte Schritt immer)\n"
    "  --external NAME.dta   die Datei der Externsignal-Quellen (das Fenster fragt danach)\n"
    "  --summary             statt der Zeilen die Kennwerte der Sprungantwort (tavo-cli simulate\n"
    "                        --summary --help)\n"
    "  --format table|json   mit --summary: Tabelle oder JSON; sonst CSV (table) oder JSON\n"
    "  --help                diesen Text zeigen\n"
    "\n"
    "Zahlen mit Dezimalpunkt. Die Wandlerkarte wird nie angesprochen: A/D-Eing\xE4nge bleiben 0,\n"
    "D/A-Ausg\xE4nge geben ihren Eingang nur weiter, wie im Lauf ohne Wandler. Echtzeitl\xE4ufe gegen\n"
    "die Karte (oder die simulierte Karte aus TAVO.ini) gibt es nur im Fenster: tavo.\n"
    "Die Meldungen des Programms gehen auf die Fehlerausgabe; auf einem Terminal zeigt ein Lauf,\n"
    "der l\xE4nger als eine Sekunde dauert, dort seinen Fortschritt.\n"
    "\n"
    "R\xFC" "ckgabewert: 0 der Lauf ging bis zum Ende, 1 der Lauf wurde abgelehnt oder angehalten\n"
    "(Instabilit\xE4t, eine verschwundene Externsignal-Datei; die Zeilen bis dahin sind geschrieben),\n"
    "2 falscher Aufruf oder eine Schaltbild-Datei, die sich nicht \xF6" "ffnen l\xE4sst.\n";

// Accepts a whole decimal count of at least 1. from_chars takes neither leading blanks nor a plus
// sign and reports overflow as an error, and the test on p refuses trailing characters: "10x"
// stops at the x and fails. The lower bound keeps step % o.every from dividing by zero.
bool ParseCount(const std::string& text, long& out) {
  if (text.empty()) return false;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && p == text.data() + text.size() && out >= 1;
}

// Quotes a field only when a comma, a quote or a line break would upset the CSV. Quotes inside are
// doubled, so a"b becomes "a""b"; other text comes back unchanged.
std::string CsvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string q = "\"";
  for (char c : text) {
    if (c == '"') q += '"';
    q += c;
  }
  return q + "\"";
}

void AppendNumber(std::string& out, double v) { AppendGeneralNumber(out, v, 17); }

// The initial values hold for options that are not given: every step is written, and Table here
// means CSV, since the command tests the format only for Json.
struct SimulateOptions {
  std::string file;
  TimeRunWords run;
  long every = 1;
  OutputFormat format = OutputFormat::Table;
};

// Returns -1 when the options are fine, otherwise the exit status.
int ParseOptions(const std::vector<std::string>& args, SimulateOptions& o) {
  std::vector<ValueOption> options = TimeRunOptions(o.run);
  // The lambda writes straight into o, so o has to outlive the ReadCommandWords call below.
  options.push_back({"--every", [&o](const std::string& v) { return ParseCount(v, o.every); }});
  options.push_back(FormatOption(o.format));
  return ReadCommandWords(args, "simulate", kSimulateUsage, options, o.file);
}

}  // namespace

int RunSimulateCommand(const std::vector<std::string>& args) {
  // This must come before ParseOptions, which adds no option called --summary. The whole word list
  // is handed on, so --summary --help shows the usage text of the summary.
  for (const std::string& a : args)
    if (a == "--summary") return RunStepSummaryCommand(args);
  SimulateOptions o;
  if (int status = ParseOptions(args, o); status >= 0) return status;

  ConsoleTimeRun timeRun;
  // A negative status means that the run is ready; any other value is the exit status. The
  // references taken below point at state that changes with the steps, so writeRow reads the
  // current values through them without fetching them again.
  if (int status = timeRun.start(o.file, o.run, "simulate"); status >= 0) return status;
  RunContext& ctx = timeRun.context();
  const Diagram& g = timeRun.diagram();
  const SimulationState& sim = timeRun.sim();
  const SimulationRun& run = timeRun.run();
  const std::vector<int32_t>& chosen = timeRun.chosen();

  // Output that cannot be written ends the run: nobody would see the rest.
  bool outputFailed = false;
  const bool json = o.format == OutputFormat::Json;
  std::vector<std::string> columns = {"t"};
  for (int32_t b : chosen) {
    // BlockCell holds the column first, then the row. The name is built from them when the label
    // is blank after trimming: a block in column 3, row 2 becomes C3R2.
    const int col = run.BlockCell[b][0], row = run.BlockCell[b][1];
    std::string label(Trim(Element(g, col, row).label));
    if (label.empty()) label = "C" + std::to_string(col) + "R" + std::to_string(row);
    columns.push_back(Cp1252ToUtf8(label));
  }
  std::string out;
  if (json) {
    // The rows are spliced into the document as they come, each serialised by the library.
    Json head = {{"version", kJsonVersion}, {"file", o.file}, {"columns", columns}, {"rows", nullptr}};
    // The replace handler puts a substitute character where the file name is not valid UTF-8; with
    // the default handler dump would throw.
    out = head.dump(-1, ' ', false, Json::error_handler_t::replace);
    // Cuts the five characters null} so that the array can be opened in their place:
    // ..."rows":null} becomes ..."rows":[ and a line break. This needs "rows" to be the last key
    // in the dump, so a new key must go before it and Json must keep the insertion order.
    out.resize(out.size() - std::string("null}").size());
    out += "[\n";
  } else {
    for (size_t c = 0; c < columns.size(); ++c) out += (c ? "," : "") + CsvField(columns[c]);
    out += '\n';
  }
  bool firstRow = true;
  // Appends the current time and the chosen outputs to out, in the order of the columns. It takes
  // no arguments and reads the live simulation state, so it must be called while the step to be
  // written is still the current one.
  auto writeRow = [&] {
    if (json) {
      Json row = Json::array({sim.SimTime});
      for (int32_t b : chosen) row.push_back(static_cast<double>(run.BlockOutput[b]));
      // The separator goes before each row except the first, so no comma is left dangling wherever
      // the run ends.
      if (!firstRow) out += ",\n";
      // The library writes NaN and infinity as null, because JSON has no number for them.
      out += row.dump();
    } else {
      AppendNumber(out, sim.SimTime);
      for (int32_t b : chosen) {
        out += ',';
        AppendNumber(out, static_cast<double>(run.BlockOutput[b]));
      }
      out += '\n';
    }
    firstRow = false;
    // Rows collect until out exceeds 65536 bytes, which keeps memory bounded on long runs. The
    // buffer is emptied even when the write fails; the step callback then sees outputFailed and
    // ends the run.
    if (out.size() > (1u << 16)) {
      outputFailed = !WriteStandardOutput(out);
      out.clear();
    }
  };
  // The row for the start must be written before RunSteps, whose callback runs only once a step
  // has been made.
  writeRow();

  // A failed step was skipped and is not written; an unstable one is, and ends the run.
  TerminalProgress progress;
  long step = 0;
  const StepResult last = RunSteps(ctx, g.EndTime, [&](const StepResult& s) {
    // The counter goes up on each call, while the progress text is offered only every 4096 steps
    // to keep its cost out of the loop. At SimTime 2.5 with EndTime 10 it reads "t = 2.5 von 10
    // (25 %)".
    if (++step % 4096 == 0)
      progress.show([&] {
        char text[96];
        std::snprintf(text, sizeof text, "t = %.6g von %.6g (%d %%)", sim.SimTime, g.EndTime,
                      static_cast<int>(100.0 * sim.SimTime / g.EndTime));
        return std::string(text);
      });
    // An outcome other than Going marks the end of the run, and its row is written whatever
    // --every says. With --every 3 and a run of 7 steps, the rows are the start and steps 3, 6 and
    // 7.
    if (s.outcome != StepOutcome::Going || step % o.every == 0) writeRow();
    return !outputFailed;
  });
  // Only these two outcomes give kExitProblem. Failed output is not judged here:
  // WriteStandardOutput keeps its error, and FinishStandardOutput changes the exit status.
  const bool stopped = last.outcome == StepOutcome::Failed || last.outcome == StepOutcome::Unstable;
  const int status = stopped ? kExitProblem : kExitOk;
  // The brackets are closed after a stopped run too, so the rows up to that point still form a
  // complete JSON document.
  if (json) out += "\n]}\n";
  if (!outputFailed) WriteStandardOutput(out);
  std::fflush(stdout);  // the caller reports a failed write
  return status;
}

}  // namespace tavo

/*
 * Runs the time simulation once and reports step response figures for each chosen block instead of
 * its rows. The options are read first, then ConsoleTimeRun prepares the run, and a callback
 * collects the time and the outputs after each step. Only when the run has finished are the
 * collected curves measured, because the final value has to be known first. The results go into
 * one JSON document, which is either written as it is or turned into the table, so both formats
 * show the same figures.
 */
#include "cli/step_summary_command.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/command_words.h"
#include "cli/console_time_run.h"
#include "cli/exit_status.h"
#include "cli/figure_tables.h"
#include "cli/output_format.h"
#include "cli/standard_output.h"
#include "cli/time_run_words.h"
#include "simulation/run_loop.h"
#include "simulation/step_figures.h"
#include "text/text_trim.h"

namespace tavo {

namespace {

// Windows-1252: \xE4 a-umlaut, \xF6 o-umlaut, \xFC u-umlaut, \xDF sharp s, \xB1 plus-minus.
const char* kSummaryUsage =
    "Aufruf: tavo-cli simulate DATEI.dwk... --summary [Optionen]\n"
    "Simuliert DATEI.dwk wie tavo-cli simulate und gibt statt der Zeilen je gew\xE4hltem Block die\n"
    "Kennwerte seiner Sprungantwort aus (zwischen zwei Schritten linear interpoliert):\n"
    "  Anfangswert      der Wert bei t = 0\n"
    "  Endwert          der Mittelwert des letzten 1 % der Laufzeit\n"
    "  Anstiegszeit     von 10 % bis 90 % der \xC4nderung (Endwert - Anfangswert)\n"
    "  Spitzenwert      der gr\xF6\xDF" "te Wert in Richtung der \xC4nderung, mit seiner Zeit\n"
    "  \xDC" "berschwingen     wie weit er \xFC" "ber den Endwert hinausgeht, in % der \xC4nderung\n"
    "  Ausregelzeit     wann der Verlauf das Band von \xB1" "2 % (oder \xB1" "5 %) der \xC4nderung um den\n"
    "                   Endwert zuletzt verl\xE4sst; \"nicht eingeschwungen\", wenn die letzten 5 % der\n"
    "                   Laufzeit nicht im Band liegen\n"
    "  Unterschwingen   wie weit der Verlauf zuerst in die falsche Richtung geht, in % der \xC4nderung\n"
    "Ein Kennwert ohne Wert wird benannt (\"keine \xC4nderung\", \"kein Durchgang\").\n"
    "\n"
    "Optionen:\n"
    "  --blocks chosen|all|S,Z;S,Z...   die Bl\xF6" "cke, wie bei tavo-cli simulate (Vorgabe chosen)\n"
    "  --end T, --dt DT, --external NAME.dta   wie bei tavo-cli simulate\n"
    "  --settle 2|5      die Breite des Bandes in % (Vorgabe 2)\n"
    "  --format table|json   eine Tabelle (Vorgabe) oder JSON (siehe README)\n"
    "  -j N              mehrere Dateien auf N Kernen (Vorgabe: alle), Ausgabe in der Reihenfolge\n"
    "                    der Dateien, mit einer Spalte Datei (JSON: ein Objekt je Zeile)\n"
    "  --help            diesen Text zeigen\n"
    "\n"
    "R\xFC" "ckgabewert: 0 der Lauf ging bis zum Ende, 1 der Lauf wurde abgelehnt oder angehalten, 2\n"
    "falscher Aufruf oder eine Datei, die sich nicht \xF6" "ffnen l\xE4sst; bei mehreren Dateien der Wert\n"
    "der schlechtesten.\n";

// The band is the half width of the settling band in percent of the change, so 2 stands for plus
// or minus 2 %. Without --settle it stays at 2.
struct SummaryOptions {
  std::string file;
  TimeRunWords run;
  double band = 2;
  OutputFormat format = OutputFormat::Table;
};

// Takes out each --summary before reading the words, because it is not among the options passed to
// ReadCommandWords. As in the plain command, a negative result means go on and any other is the
// exit status.
int ParseOptions(const std::vector<std::string>& args, SummaryOptions& o) {
  std::vector<std::string> words;
  for (const std::string& a : args)
    if (a != "--summary") words.push_back(a);
  std::vector<ValueOption> options = TimeRunOptions(o.run);
  options.push_back({"--settle", [&o](const std::string& v) {
                       // Compares the text and not a number, so "2.0" or "02" is refused.
                       if (v != "2" && v != "5") return false;
                       o.band = v == "2" ? 2 : 5;
                       return true;
                     }});
  options.push_back(FormatOption(o.format));
  return ReadCommandWords(words, "simulate", kSummaryUsage, options, o.file);
}

// Passes on the value alone, not the gap that tells why a figure has none. One such reason reaches
// the document separately, as no_change.
Json Figure(const StepFigure& f) { return JsonNumber(f.value); }

}  // namespace

int RunStepSummaryCommand(const std::vector<std::string>& args) {
  SummaryOptions o;
  if (int status = ParseOptions(args, o); status >= 0) return status;

  ConsoleTimeRun timeRun;
  if (int status = timeRun.start(o.file, o.run, "simulate"); status >= 0) return status;
  const Diagram& g = timeRun.diagram();
  const SimulationState& sim = timeRun.sim();
  const SimulationRun& run = timeRun.run();
  const std::vector<int32_t>& chosen = timeRun.chosen();

  std::vector<double> times;
  // outputs[i] is the curve of block chosen[i], and its entry k belongs to times[k]. sample
  // extends all of them together, so the lengths stay equal for ComputeStepFigures. The whole run
  // stays in memory: a million steps with 4 blocks make 5 vectors of about 8 MB each.
  std::vector<std::vector<double>> outputs(chosen.size());
  auto sample = [&] {
    times.push_back(sim.SimTime);
    for (size_t i = 0; i < chosen.size(); ++i) outputs[i].push_back(static_cast<double>(run.BlockOutput[chosen[i]]));
  };
  // Takes the starting point before the first step; the initial value is measured from it.
  sample();
  // An unstable step is not measured: the run stops before it.
  const StepResult last = RunSteps(timeRun.context(), g.EndTime, [&](const StepResult& s) {
    // Keeps every step that arrives here, since there is no --every to thin them out. Nothing is
    // written during the run, so the callback has no reason to end it early and returns true.
    if (s.outcome != StepOutcome::Unstable) sample();
    return true;
  });
  const bool stopped = last.outcome == StepOutcome::Failed || last.outcome == StepOutcome::Unstable;
  const int status = stopped ? kExitProblem : kExitOk;

  Json doc = {{"version", kJsonVersion}, {"file", o.file}, {"settle_percent", o.band}};
  Json blocks = Json::array();
  // Figures from a run cut short would take a passing value for the final one, so they are
  // computed only after a complete run.
  if (status == kExitOk) {
    for (size_t i = 0; i < chosen.size(); ++i) {
      // The index i selects the curve, while chosen[i] is the block number that BlockCell needs;
      // mixing them up would put figures under the wrong label.
      const int col = run.BlockCell[chosen[i]][0], row = run.BlockCell[chosen[i]][1];
      const StepFigures f = ComputeStepFigures(times, outputs[i], o.band);
      blocks.push_back({{"cell", {col, row}},
                        {"label", JsonText(std::string(Trim(Element(g, col, row).label)))},
                        {"initial", f.initial},
                        {"final", f.final},
                        {"rise_time", Figure(f.riseTime)},
                        {"peak", Figure(f.peak)},
                        {"peak_time", Figure(f.peakTime)},
                        {"overshoot_percent", Figure(f.overshootPercent)},
                        {"settling_time", Figure(f.settlingTime)},
                        {"settled", f.settled},
                        {"undershoot", Figure(f.undershootPercent)},
                        {"no_change", f.riseTime.gap == FigureGap::NoChange}});
    }
    // Set only here, so a reader of the JSON can tell a stopped run by the absent key, whereas a
    // complete run has an array.
    doc["blocks"] = blocks;
  }
  // A stopped run has no final value to measure against: no blocks in its document, no table.
  if (o.format == OutputFormat::Json) WriteJsonLine(doc);
  else if (status == kExitOk) WriteStandardOutput(StepSummaryTable({doc}, false));
  return status;
}

}  // namespace tavo

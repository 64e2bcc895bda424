// `tavo-cli freq`: model builder, frequ.dat in the working folder, read back, sweep, CSV on stdout,
// and the plots through the drawing that tavo-pictures passes in.
#include "cli/freq_command.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cli/command_words.h"
#include "cli/console_messages.h"
#include "cli/exit_status.h"
#include "cli/figure_tables.h"
#include "cli/output_format.h"
#include "cli/model_from_file.h"
#include "cli/standard_output.h"
#include "diagram/dwk_file.h"
#include "frequency/analysis_panel.h"
#include "frequency/complex_solver.h"
#include "frequency/frequency_sweep.h"
#include "frequency/model_builder.h"
#include "frequency/model_file.h"
#include "frequency/stability_margins.h"
#include "text/cp1252_text.h"
#include "text/number_text.h"

namespace tavo {

namespace {

// Windows-1252 text; printed as UTF-8. \xE4 \xF6 \xFC \xDF: a, o, u umlaut and sharp s.
const char* kFreqUsage =
    "Aufruf: tavo-cli freq DATEI.dwk [Optionen]\n"
    "Berechnet den Frequenzgang G(jw) zwischen Eingangs- und Ausgangsblock des Blockschaltbilds,\n"
    "schreibt das Blockmodell nach \"frequ.dat\" im aktuellen Verzeichnis (wie das Programm bei\n"
    "\"Grafik G(jw)\"), liest es zur\xFC" "ck und gibt die Werte als CSV aus:\n"
    "  f,omega,re,im,db,phase\n"
    "eine Zeile je St\xFCtzstelle k = 0..N, logarithmisch von der unteren bis zur oberen Frequenz.\n"
    "omega in rad/s; re, im, db (20 log10 |G|) und phase (Grad, -180 bis 180) wie gespeichert\n"
    "(32 Bit); f = omega / Einheitenfaktor (2 pi f\xFCr Hz, 1 f\xFCr rad/s).\n"
    "\n"
    "Optionen:\n"
    "  --in S,Z        Eingangsblock in Spalte S, Zeile Z (sonst aus der Datei)\n"
    "  --out S,Z       Ausgangsblock in Spalte S, Zeile Z (sonst aus der Datei)\n"
    "  --from F        untere Frequenz, > 0 (Vorgabe 0.01)\n"
    "  --to F          obere Frequenz, gr\xF6\xDF" "er als die untere (Vorgabe 10)\n"
    "  --points N      Anzahl der Frequenzintervalle N, 2 bis 5000 (Vorgabe 5000)\n"
    "  --unit hz|rad   Frequenzen in Hz (Vorgabe) oder als Kreisfrequenz in 1/s\n"
    "  --png PR\xC4" "FIX    die drei Bilder, wie das Fenster sie zeigt, 1280 x 1024: PR\xC4" "FIX-locus.png\n"
    "                  (Ortskurve), PR\xC4" "FIX-magnitude.png (Betrag in dB), PR\xC4" "FIX-phase.png (Phase)\n"
    "  --svg PR\xC4" "FIX    die drei Bilder als SVG mit denselben Ma\xDF" "en: PR\xC4" "FIX-locus.svg, ...\n"
    "  --handout       Bilder f\xFCr ein Arbeitsblatt: Achsen mit Gr\xF6\xDF" "e und Einheit (Re, Im; f in Hz\n"
    "                  oder omega in 1/s; |G| in dB; phi in \xB0), die Ortskurve mit gleichen Ma\xDF" "st\xE4" "ben\n"
    "                  und dem Punkt -1\n"
    "  --title TEXT    mit --handout: die \xDC" "berschrift der Bilder\n"
    "  --script        die drei Bilder als Scripte aufzeichnen, wie bei \"ACAD.SCR ein\": die n\xE4" "chsten\n"
    "                  freien TAV_OKn.SCR, TAV_BAn.SCR und TAV_BPn.SCR im aktuellen Verzeichnis\n"
    "  --margins       statt der Werte Amplituden- und Phasenrand des Pfads (meist des offenen\n"
    "                  Kreises): Durchtrittsfrequenz (|G| = 1) mit dem Phasenrand, die\n"
    "                  Frequenzen, bei denen die Phase -180\xB0 durchl\xE4uft, und der Amplitudenrand\n"
    "                  in dB; auf dem Raster gefunden, durch Intervallhalbierung genau bestimmt,\n"
    "                  in der Einheit von --unit; \"unendlich\", wo es im Bereich keinen Durchgang\n"
    "                  gibt. Mehrere Dateien: eine Zeile je Datei, -j N auf N Kernen\n"
    "  --format table|json   Tabelle oder CSV (Vorgabe) oder JSON (siehe README)\n"
    "  --help          diesen Text zeigen\n"
    "\n"
    "Zahlen mit Dezimalpunkt, wahlweise mit Vorzeichen und Exponent (1.5E-2).\n"
    "Ein Block ohne Frequenzgang (Zweipunktregler, I-Glied mit Begrenzung, Lose, D/A-Ausgang)\n"
    "wird je Block mit \"System nicht durch Frequenzgang darstellbar!\" gemeldet; dann wird\n"
    "kein frequ.dat geschrieben. Quellen geh\xF6ren nicht zum Modell.\n"
    "Punkte ohne Wert (Division durch Null, \xDC" "berlauf) haben leere Felder re, im, db, phase; die Kurven\n"
    "der Bilder haben dort eine L\xFC" "cke. Die CSV-Ausgabe kommt auch mit --png und --script.\n"
    "\n"
    "Die Frequenzen ergeben Kreisfrequenzen, die als 32-Bit-Zahlen (normal, endlich) in die Tabelle\n"
    "passen m\xFCssen; sonst wird der Aufruf mit der Grenze abgelehnt.\n"
    "\n"
    "R\xFC" "ckgabewert: 0 berechnet, 1 System nicht darstellbar, an keiner Stelle berechenbar oder\n"
    "Grenzen des Modells \xFC" "berschritten, 2 falscher Aufruf, Datei nicht lesbar oder nicht\n"
    "schreibbar (auch ein Bild oder ein Script).\n";

// Holds the options after parsing. The ranges stay as text because AcceptPanel checks them like
// panel fields and the error messages quote them as typed.
struct FreqOptions {
  std::string file;
  TransferWords cells;
  std::string from = "0.01", to = "10", points = "5000";
  float unitFactor = 6.2831855f;  // 2 pi as a single: frequencies in Hz
  std::string pngPrefix;
  bool scripts = false;
  bool margins = false;
  OutputFormat format = OutputFormat::Table;
  std::string svgPrefix;
  bool handout = false;
  std::string title;
};

constexpr const char* kScriptWord = "--script";
constexpr const char* kMarginsWord = "--margins";
constexpr const char* kHandoutWord = "--handout";

// The options that take a value; the words after them are values, never options.
const char* const kValueWords[] = {"--in", "--out", "--from", "--to", "--points", "--unit", "--png", "--format", "--svg",
                                   "--title"};

// ParseOptions and FreqWantsPictures both step over the word after such an option, so kValueWords
// must list each option whose handler takes a value. If --title were missing there, `--title
// --script` would switch the scripts on instead of setting the title.
bool TakesValue(const std::string& word) {
  for (const char* w : kValueWords)
    if (word == w) return true;
  return false;
}

// -1 when the options are fine, otherwise the exit status.
int ParseOptions(const std::vector<std::string>& args, FreqOptions& o) {
  // --script alone takes no value.
  std::vector<std::string> words;
  // Takes the bare flags out first, because the handlers passed to ReadCommandWords cover only
  // options with a value. From `a.dwk --margins --to 50`, words keeps `a.dwk --to 50` and margins
  // is set.
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == kScriptWord) {
      o.scripts = true;
      continue;
    }
    if (args[i] == kMarginsWord) {
      o.margins = true;
      continue;
    }
    if (args[i] == kHandoutWord) {
      o.handout = true;
      continue;
    }
    words.push_back(args[i]);
    // The value is copied without being looked at, so a value spelled like a flag stays a value.
    // An option at the very end has nothing to copy and goes on alone, for ReadCommandWords to
    // judge.
    if (TakesValue(args[i]) && i + 1 < args.size()) words.push_back(args[++i]);
  }
  return ReadCommandWords(words, "freq", kFreqUsage,
                          {{"--in", [&](const std::string& v) { o.cells.haveIn = true; return ParseCellText(v, o.cells.in); }},
                           {"--out", [&](const std::string& v) { o.cells.haveOut = true; return ParseCellText(v, o.cells.out); }},
                           {"--from", [&](const std::string& v) { o.from = v; return true; }},
                           {"--to", [&](const std::string& v) { o.to = v; return true; }},
                           {"--points", [&](const std::string& v) { o.points = v; return true; }},
                           {"--unit", [&](const std::string& v) { return ParseUnitText(v, o.unitFactor); }},
                           {"--png", [&](const std::string& v) {
                              o.pngPrefix = v;
                              // An empty prefix is refused here, since later an empty pngPrefix
                              // means that no PNG was wanted and the option would be dropped
                              // silently.
                              return !v.empty();
                            }},
                           {"--svg", [&](const std::string& v) {
                              o.svgPrefix = v;
                              return !v.empty();
                            }},
                           {"--title", [&](const std::string& v) {
                              o.title = Utf8ToCp1252(v);
                              return true;
                            }},
                           FormatOption(o.format)},
                          o.file);
}

// The settings panel's checks on the option texts; messages for every field it would mark red.
bool TakeRanges(const FreqOptions& o, AnalysisSettings& settings, FrequencyModel& model) {
  // AcceptPanel decides what is accepted, and its marks alone set the result. The numbers
  // converted below only choose the wording of the messages.
  PanelTexts texts;
  texts.lowerFreq = o.from;
  texts.upperFreq = o.to;
  texts.pointCount = o.points;
  const PanelMarks marks = AcceptPanel(AnalysisMode::Locus, texts, settings, model, o.unitFactor);
  double lower = 0, upper = 0;
  const bool lowerNumber = ConvertPanelReal(o.from, lower);
  // The limits of the table in the unit of the options.
  char range[120];
  // The limits are angular frequencies, so dividing by the factor gives them in the unit the user
  // typed: with Hz, a limit of 62.831855 rad/s would read as 10.
  std::snprintf(range, sizeof range, "%.6g bis %.6g", kMinTableOmega / o.unitFactor, kMaxTableOmega / o.unitFactor);
  const std::string beyondTable = std::string(" au\xDF" "erhalb der 32-Bit-Tabelle der Kreisfrequenzen (") + range +
                                  (o.unitFactor == 1.0f ? " 1/s" : " Hz") + "): '";
  // The causes are tested in order: `abc` is no number, `-1` is a number but not above 0, and a
  // positive number that is still marked is reported as outside the table.
  if (marks.lowerFreq)
    SayFor("freq", !lowerNumber ? "Die untere Frequenz ist keine Zahl: '" + o.from + "'"
                   : lower <= 0 ? "Die untere Frequenz muss gr\xF6\xDF" "er als 0 sein: '" + o.from + "'"
                                : "Die untere Frequenz liegt" + beyondTable + o.from + "'");
  // upper gets its value in the first condition, which runs before the comparison. lower is
  // compared only if --from was readable. With `--from 5 --to 5` the test 5 >= 5 picks the message
  // that asks for a larger upper frequency.
  if (marks.upperFreq)
    SayFor("freq", !ConvertPanelReal(o.to, upper) ? "Die obere Frequenz ist keine Zahl: '" + o.to + "'"
                   : lowerNumber && lower >= upper
                       ? "Die obere Frequenz muss gr\xF6\xDF" "er als die untere sein: '" + o.to + "'"
                       : "Die obere Frequenz liegt" + beyondTable + o.to + "'");
  if (marks.pointCount) SayFor("freq", "Die Anzahl der St\xFCtzstellen muss eine ganze Zahl von 2 bis 5000 sein: '" + o.points + "'");
  return !marks.any();
}

// Nine significant digits, the text of printf's "%.9g": enough to give back every 32-bit value.
char* WriteValue(char* at, double v) { return WriteGeneralNumber(at, v, 9); }

}  // namespace

// Runs on the raw words before any parsing and skips values just as ParseOptions does, so `--title
// --png` does not count as a wish for a picture. The two must stay in step, because main.cpp uses
// this answer to choose who carries out the command.
bool FreqWantsPictures(const std::vector<std::string>& args) {
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--png" || args[i] == kScriptWord || args[i] == "--svg") return true;
    if (TakesValue(args[i])) ++i;
  }
  return false;
}

int RunFreqCommand(const std::vector<std::string>& args, const FreqPicturesFn& pictures) {
  FreqOptions o;
  if (int status = ParseOptions(args, o); status >= 0) return status;
  const bool wantsPictures = !o.pngPrefix.empty() || o.scripts || !o.svgPrefix.empty();
  if (wantsPictures && !pictures) {
    SayFor("freq", "--png, --svg und --script brauchen das Programm tavo-pictures neben tavo-cli");
    return kExitUsage;
  }

  AnalysisSettings settings;
  auto model = std::make_unique<FrequencyModel>();
  // Must come before TakeRanges, which passes the model to AcceptPanel; clearing it afterwards
  // would lose whatever was stored there.
  ClearModel(*model);
  if (!TakeRanges(o, settings, *model)) return kExitUsage;

  // The sweep and the margins read evaluated, not model: the values are to come from the model as
  // read back from frequ.dat.
  auto evaluated = std::make_unique<FrequencyModel>();
  switch (HandOverModelFromFile("freq", o.file, o.cells, AnalysisMode::Locus, *model, *evaluated)) {
    case ModelFromFile::Built: break;
    case ModelFromFile::Unusable: return kExitUsage;
    case ModelFromFile::Refused: return kExitProblem;
  }

  // n counts intervals, so the points run from k = 0 to n: the default of 5000 gives 5001 rows.
  const int32_t n = settings.PointCount;
  FrequencyResponse response;
  if (!SweepResponse(*evaluated, o.unitFactor, n, response, nullptr, ConsoleAnalysisReport("freq"))) return kExitUsage;
  // Borrowed from response, which therefore has to live until the pictures are drawn.
  const ResponseTable* table = response.table.get();
  const PlotRanges& ranges = response.ranges;

  const char* unitWord = o.unitFactor == 1.0f ? "rad" : "hz";
  const double unit = static_cast<double>(o.unitFactor);
  if (o.margins) {
    const StabilityMargins m = FindStabilityMargins(*evaluated, *table, n);
    // Divides an angular frequency into the unit of the options, 6.2831855 rad/s being 1 Hz. A
    // missing frequency stays missing, and MarginsTable then prints a word instead of a number.
    auto inUnit = [unit](const std::optional<double>& w) {
      return w ? std::optional<double>(*w / unit) : std::nullopt;
    };
    Json crossings = Json::array();
    for (double w : m.phaseCrossovers) crossings.push_back(w / unit);
    // Both formats start from this document, and MarginsTable looks up its keys by name, so a
    // renamed key must change there too. The table does not read the two infinite flags; it shows
    // "unendlich" for a margin that is not a number.
    Json doc = {{"version", kJsonVersion},
                {"file", o.file},
                {"unit", unitWord},
                {"gain_crossover", JsonNumber(inUnit(m.gainCrossover))},
                {"phase_margin_deg", JsonNumber(m.phaseMarginDeg)},
                {"phase_margin_infinite", m.phaseMarginInfinite()},
                {"phase_crossovers", crossings},
                {"gain_margin_db", JsonNumber(m.gainMarginDb)},
                {"gain_margin_infinite", m.gainMarginInfinite()}};
    const bool written =
        o.format == OutputFormat::Json ? WriteJsonLine(doc) : WriteStandardOutput(MarginsTable({doc}, false));
    if (!written) return kExitUsage;
  } else if (o.format == OutputFormat::Json) {
    Json rows = Json::array();
    for (int32_t k = 0; k <= n; ++k) {
      const ResponsePoint& p = table->points[k];
      Json row = {static_cast<double>(p.omega) / unit, static_cast<double>(p.omega)};
      // An undefined point keeps its row with f and omega and gets null four times, so the row
      // index still equals k.
      for (float v : {p.re, p.im, p.magnitudeDb, p.phaseDeg}) row.push_back(p.defined ? Json(v) : Json(nullptr));
      rows.push_back(row);
    }
    Json doc = {{"version", kJsonVersion},
                {"file", o.file},
                {"unit", unitWord},
                {"columns", {"f", "omega", "re", "im", "db", "phase"}},
                {"rows", rows}};
    if (!WriteJsonLine(doc)) return kExitUsage;
  } else {
    // A failed write ends the output; the program reports it once when it ends.
    bool written = true;
    std::string out = "f,omega,re,im,db,phase\n";
    for (int32_t k = 0; k <= n; ++k) {
      const ResponsePoint& p = table->points[k];
      // The row is written into a buffer of its own and goes to out in one piece.
      char row[6 * (kGeneralNumberChars + 1)];
      // row has room for six numbers, each followed by one character: five commas and the line
      // end. A further column needs a larger factor in its size.
      char* at = WriteValue(row, static_cast<double>(p.omega) / static_cast<double>(o.unitFactor));
      *at++ = ',';
      at = WriteValue(at, p.omega);
      if (p.defined) {
        for (float v : {p.re, p.im, p.magnitudeDb, p.phaseDeg}) {
          *at++ = ',';
          at = WriteValue(at, v);
        }
      } else {
        // Four commas with nothing between them keep the column count at six, as in
        // `1,6.28318548,,,,`.
        for (int c = 0; c < 4; ++c) *at++ = ',';
      }
      *at++ = '\n';
      out.append(row, at);
      // Writes once more than 65536 bytes have gathered, so the buffer stays small however long
      // the table is. After a failed write, written stays false and the final write below is
      // skipped.
      if (out.size() > (1u << 16)) {
        written = WriteStandardOutput(out);
        out.clear();
        if (!written) break;
      }
    }
    if (written) written = WriteStandardOutput(out);
    if (!written) return kExitUsage;
  }
  // undefinedCount includes the overflowed points, so the remainder are the divisions by zero: 7
  // undefined points with 2 overflows leave 5. Each cause gets its own message.
  const int32_t divisions = table->undefinedCount - table->overflowCount;
  if (divisions > 0)
    SayFor("freq", "Frequenzgang an " + std::to_string(divisions) +
        " Stellen nicht berechenbar (Division durch Null); dort sind die Felder leer.");
  if (table->overflowCount > 0)
    SayFor("freq", "Frequenzgang an " + std::to_string(table->overflowCount) +
        " Stellen gr\xF6\xDF" "er als eine 32-Bit-Zahl (\xDC" "berlauf); dort sind die Felder leer.");
  // With n + 1 points, a count above n means that none has a value. The output is already written
  // by now, so the status is what tells a calling script that it holds no response.
  if (table->undefinedCount > n) {
    SayFor("freq", "Der Frequenzgang ist an keiner Stelle berechenbar!");
    return kExitProblem;
  }
  if (wantsPictures) {
    // The pictures come last, so the text output is complete even if a picture cannot be written.
    // The drawing function must not keep the table pointer, which is good only until this command
    // returns.
    FreqPictures p;
    p.table = table;
    p.pointCount = n;
    p.ranges = ranges;
    p.unitFactor = o.unitFactor;
    p.pngPrefix = o.pngPrefix;
    p.svgPrefix = o.svgPrefix;
    p.handout = o.handout;
    p.title = o.title;
    p.scripts = o.scripts;
    if (!pictures(p)) return kExitUsage;
  }
  return kExitOk;
}

}  // namespace tavo

// tavo-cli: the command-line companion. Reads and writes diagrams with the program's own start-up
// state, reader and writer, on a host without windows.
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "cli/batch_runs.h"
#include "cli/console_messages.h"
#include "cli/diagram_json.h"
#include "cli/exit_status.h"
#include "cli/freq_command.h"
#include "cli/output_format.h"
#include "cli/picture_handover.h"
#include "cli/simulate_command.h"
#include "cli/standard_output.h"
#include "cli/surface_command.h"
#include "diagram/dwk_file.h"
#include "text/cp1252_text.h"
#include "text/text_trim.h"

namespace tavo {
namespace {

// Windows-1252: \xE4 a-umlaut, \xF6 o-umlaut, \xFC u-umlaut, \xDF sharp s.
const char* kUsage =
    "Aufruf: tavo-cli BEFEHL ...\n"
    "\n"
    "Befehle:\n"
    "  check DATEI.dwk         ein Schaltbild lesen und seine Bl\xF6" "cke, Quellen, Verbindungen und\n"
    "                          jedes Problem beim Lesen auflisten, auch als JSON und f\xFCr viele\n"
    "                          Dateien (siehe tavo-cli check --help)\n"
    "  resave EIN.dwk AUS.dwk  EIN lesen und mit dem Schreiber des Programms nach AUS schreiben\n"
    "                          (--force schreibt, was von einer Datei mit Problemen gelesen wurde)\n"
    "  simulate ...            das Zeitverhalten simulieren (siehe tavo-cli simulate --help)\n"
    "  freq ...                der Frequenzgang als CSV, die Ortskurve und das Bode-Diagramm als\n"
    "                          PNG- und Script-Dateien (siehe tavo-cli freq --help)\n"
    "  surface ...             |G(s)| auf einem Gitter, seine Dateien und Linien (siehe tavo-cli surface --help)\n"
    "  plot ...                der Zeitverlauf als PNG- und Script-Datei (siehe tavo-cli plot --help)\n"
    "  render ...              das Blockschaltbild als PNG oder SVG f\xFCr Arbeitsbl\xE4tter (siehe tavo-cli\n"
    "                          render --help)\n"
    "  --help                  diesen Text zeigen\n"
    "\n"
    "R\xFC" "ckgabewert: 0 Erfolg; 1 beim Lesen gab es ein Problem, der Lauf wurde abgelehnt oder\n"
    "angehalten, oder das System hat keinen Frequenzgang; 2 falscher Aufruf, eine Datei, die sich\n"
    "nicht \xF6" "ffnen l\xE4sst, oder eine Ausgabe, die sich nicht schreiben l\xE4sst. Bei mehreren\n"
    "Dateien gilt der Wert der schlechtesten.\n";

// The literal is Windows-1252 and reaches the user through PutUsage. It is split after an escape
// that is followed by a letter which is also a hexadecimal digit, as in "Bl\xF6" "cke"; in one
// piece, the escape would swallow the c.
const char* kCheckUsage =
    "Aufruf: tavo-cli check [--format table|json] [-j N] DATEI.dwk...\n"
    "Liest DATEI.dwk und schreibt je Block, Quelle und Verbindung eine Zeile auf die Standardausgabe\n"
    "und je Problem beim Lesen eine Zeile (mit ihrer Zeilennummer) auf die Fehlerausgabe.\n"
    "  --format json   statt der Zeilen ein JSON-Objekt: Einstellungen, Bl\xF6" "cke, Quellen,\n"
    "                  Verbindungen und Probleme (siehe README)\n"
    "  -j N            mehrere Dateien auf N Kernen (Vorgabe: alle); die Ergebnisse in der\n"
    "                  Reihenfolge der Dateien, jede Zeile mit dem Dateinamen davor (JSON: ein\n"
    "                  Objekt je Zeile); eine schlechte Datei h\xE4lt die anderen nicht auf\n"
    "R\xFC" "ckgabewert: 0 ganz gelesen, 1 beim Lesen gab es ein Problem, 2 falscher Aufruf oder eine\n"
    "Datei, die sich nicht lesen l\xE4sst; bei mehreren Dateien der Wert der schlechtesten.\n";

const char* kResaveUsage =
    "Aufruf: tavo-cli resave [--force] EIN.dwk AUS.dwk\n"
    "Liest EIN.dwk und schreibt das Schaltbild mit dem Schreiber des Programms nach AUS.dwk. Gab es\n"
    "beim Lesen Probleme, werden sie auf der Fehlerausgabe aufgelistet und AUS.dwk wird nicht\n"
    "geschrieben, denn ihm fehlte, was nicht gelesen werden konnte; mit --force wird es ohne das\n"
    "geschrieben. Ein symbolischer Verweis AUS.dwk wird verfolgt; ein AUS.dwk, das keine gew\xF6hnliche\n"
    "Datei ist, wird abgelehnt.\n"
    "R\xFC" "ckgabewert: 0 ganz gelesen, 1 beim Lesen gab es ein Problem, 2 falscher Aufruf, EIN nicht\n"
    "lesbar oder AUS nicht schreibbar.\n";

// Usage texts go out as UTF-8.
void PutUsage(const char* usage, std::FILE* to) { std::fputs(Cp1252ToUtf8(usage).c_str(), to); }

// `help` without dashes counts too, so `check help` prints the usage text and does not look for a
// file of that name.
bool IsHelp(const std::string& a) { return a == "--help" || a == "-h" || a == "help"; }

// Also handed to DiagramJson as blockKindName, so the returned pointer must stay valid after the
// call, as string literals do. An unlisted number gives "unknown", and PrintDiagram prints the
// number beside the text.
const char* ElementKindText(int kind) {
  switch (kind) {
    case KindPT1: return "PT1 lag";
    case KindP: return "P";
    case KindI: return "I";
    case KindDeadTime: return "dead time";
    case KindD: return "D";
    case KindPNoGuard: return "P without delay guard";
    case KindPID: return "PID controller";
    case KindSampleHold: return "sample and hold";
    case KindDA: return "D/A output";
    case KindILimited: return "I controller with limits";
    case KindPI: return "PI controller";
    case KindPD: return "PD controller";
    case KindTwoPoint: return "two-point controller";
    case KindBandPass: return "band-pass";
    case KindBandStop: return "band-stop";
    case KindBacklashLeft: return "backlash left";
    case KindBacklashRight: return "backlash right";
    default: return "unknown";
  }
}

// Sources have their own set of kinds. Both functions take a plain int, so the compiler would not
// notice a source kind passed to ElementKindText.
const char* SignalKindText(int kind) {
  switch (kind) {
    case SignalStep: return "step";
    case SignalRamp: return "ramp";
    case SignalSine: return "sine";
    case SignalRectangle: return "rectangle";
    case SignalRandom: return "binary random sequence";
    case SignalImpulse: return "impulse";
    case SignalAD: return "A/D input";
    case SignalExternal: return "external signal";
    default: return "unknown";
  }
}

// Fifteen significant digits keep short decimals as typed: 0.1 prints as 0.1, where 17 digits
// would give 0.10000000000000001. The decimal point relies on main leaving LC_NUMERIC alone.
std::string Num(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.15g", v);
  return buf;
}

// Walks the grid column by column from index 1, blocks first, then sources, then the connections;
// empty cells give no line. Names and labels are Windows-1252 and pass through Cp1252ToUtf8, and a
// further text field would need the same.
void PrintDiagram(const Diagram& g) {
  std::printf("diagram \"%s\": end time %s, step %s, sample interval %s, time axis %s, y factor %s\n",
              Cp1252ToUtf8(g.DiagramName).c_str(), Num(g.EndTime).c_str(), Num(g.IterationInterval).c_str(),
              Num(g.SampleInterval).c_str(), Num(g.TimeAxisRange).c_str(), Num(g.YFactor).c_str());
  // Column 0 marks a cell that is not set. One set end is enough for the line; the other then
  // shows column 0.
  if (g.FreqInputCell.col != 0 || g.FreqOutputCell.col != 0)
    std::printf("frequency response: input %d %d, output %d %d\n", g.FreqInputCell.col, g.FreqInputCell.row,
                g.FreqOutputCell.col, g.FreqOutputCell.row);
  for (int col = 1; col <= kColumns; ++col) {
    for (int row = 1; row <= kRows; ++row) {
      const ElementCell& c = Element(g, col, row);
      if (c.kind == KindNone) continue;
      std::string line = "block " + std::to_string(col) + " " + std::to_string(row) + ": " +
                         ElementKindText(c.kind) + " (" + std::to_string(c.kind) + ") " + Num(c.param1) + " " +
                         Num(c.param2) + " " + Num(c.param3);
      if (c.sumRight) line += ", mirrored";
      if (c.plotSelected)
        line += ", plotted with style " + std::to_string(c.plotLineStyle) + " thickness " +
                std::to_string(c.plotThickness) + " colour " + std::to_string(c.plotColor);
      if (!c.label.empty()) line += ", label \"" + Cp1252ToUtf8(c.label) + "\"";
      int32_t n = 0;
      // For a D/A block param1 is a channel number kept as a real. It may index DaChannelTable
      // only after NearestInt32 has succeeded and n lies within 1 to kDaChannels: a param1 of 2
      // reads entry 2, while 0 leaves the line without the channel part.
      if (c.kind == KindDA && NearestInt32(c.param1, n) && n >= 1 && n <= kDaChannels) {
        const DaChannelRecord& d = g.DaChannelTable[n];
        line += ", D/A channel " + std::to_string(n) + " \"" + Cp1252ToUtf8(std::string(TrimRight(d.name))) + "\" port " +
                std::to_string(d.channel) + " range " + Num(d.range);
      }
      std::puts(line.c_str());
    }
  }
  for (int col = 1; col <= kColumns; ++col) {
    for (int row = 1; row <= kRows; ++row) {
      const SignalCell& s = Signal(g, col, row);
      if (s.kind == SignalNone) continue;
      std::string line = "source " + std::to_string(col) + " " + std::to_string(row) + ": " +
                         SignalKindText(s.kind) + " (" + std::to_string(s.kind) + ") " + Num(s.param1) + " " +
                         Num(s.param2) + " " + Num(s.param3);
      int32_t n = 0;
      // A step finds its amplitude and an A/D input its channel through param1, each checked
      // against the size of its own table. Other kinds get no extra text.
      if (s.kind == SignalStep && NearestInt32(s.param1, n) && n >= 1 && n <= kStepAmplitudes)
        line += ", step amplitude " + std::to_string(n) + " = " + Num(g.StepAmplitudeTable[n]);
      if (s.kind == SignalAD && NearestInt32(s.param1, n) && n >= 1 && n <= kAdChannels) {
        const AdChannelRecord& a = g.AdChannelTable[n];
        line += ", A/D channel " + std::to_string(n) + " \"" + Cp1252ToUtf8(std::string(TrimRight(a.name))) + "\" mode " +
                std::to_string(a.mode) + " port " + std::to_string(a.channel) + " range " + Num(a.range);
      }
      std::puts(line.c_str());
    }
  }
  for (int i = 1; i <= g.ConnectionCount; ++i) {
    const Connection& k = g.connections[i];
    // The corner list ends at the first column 0 or when it is full. The count is tested before
    // the entry is read, so a full list is not read past its end. Columns 3, 5, 0 give 2 corners.
    int corners = 0;
    while (corners < kMaxCorners && k.corners[corners].col != 0) ++corners;
    std::printf("connection %d: %d %d -> %d %d, sign %c, %d corner%s\n", i, k.fromCol, k.fromRow, k.toCol,
                k.toRow, k.sign < 0 ? '-' : '+', corners, corners == 1 ? "" : "s");
  }
}

// Owns the one diagram of a command and resets it on construction, so a reader never meets a
// diagram without its start-up values.
struct Session {
  std::unique_ptr<Diagram> diagram = std::make_unique<Diagram>();
  Session() { ResetDiagram(*diagram); }
};

// Reads path into the session's diagram; returns the exit status so far.
int Load(Session& s, const std::string& path, bool list) {
  // Resave depends on the difference between the results: kExitUsage means that there is no
  // diagram to work with, while kExitProblem leaves in the session what could be read. The listing
  // comes before the problem message, so a partly read diagram is still shown.
  DwkReadResult result;
  if (!ReadDiagramForCommand(path, *s.diagram, result)) return kExitUsage;
  if (list) PrintDiagram(*s.diagram);
  if (!result.clean()) {
    // The program's own message, as the window would show it.
    PrintErrorWindow(ReadProblemMessage(result));
    return kExitProblem;
  }
  return kExitOk;
}

// Handles exactly one file and does not know -j; RunCommand asks IsBatchCall first. The table goes
// through Load, but JSON reads for itself, because DiagramJson needs the DwkReadResult that Load
// does not pass back.
int Check(const std::vector<std::string>& args) {
  if (args.size() == 1 && IsHelp(args[0])) {
    PutUsage(kCheckUsage, stdout);
    return kExitOk;
  }
  OutputFormat format = OutputFormat::Table;
  std::vector<std::string> files;
  bool usable = true;
  for (size_t i = 0; i < args.size() && usable; ++i) {
    // The test for a following word comes first, so --format at the end is a usage error and not a
    // read past the list. A single `-` goes on as a file name, because only longer words with a
    // dash count as options.
    if (args[i] == "--format") usable = i + 1 < args.size() && FormatOption(format).take(args[++i]);
    else if (args[i].size() > 1 && args[i][0] == '-') usable = false;
    else files.push_back(args[i]);
  }
  if (!usable || files.size() != 1) {
    PutUsage(kCheckUsage, stderr);
    return kExitUsage;
  }
  Session s;
  if (format == OutputFormat::Table) return Load(s, files[0], true);
  DwkReadResult result;
  if (!ReadDiagramForCommand(files[0], *s.diagram, result)) return kExitUsage;
  if (!result.clean()) PrintErrorWindow(ReadProblemMessage(result));
  WriteJsonLine(DiagramJson(files[0], *s.diagram, result, ElementKindText, SignalKindText));
  return result.clean() ? kExitOk : kExitProblem;
}

// Takes args by value because it removes --force from them. That word counts only in front:
// `resave EIN AUS --force` still has three words and ends in the usage text.
int Resave(std::vector<std::string> args) {
  if (args.size() == 1 && IsHelp(args[0])) {
    PutUsage(kResaveUsage, stdout);
    return kExitOk;
  }
  bool force = false;
  if (!args.empty() && args[0] == "--force") {
    force = true;
    args.erase(args.begin());
  }
  if (args.size() != 2) {
    PutUsage(kResaveUsage, stderr);
    return kExitUsage;
  }
  Session s;
  int status = Load(s, args[0], false);
  // --force does not help here: without a diagram that was read, there is nothing to write to AUS.
  if (status == kExitUsage) return status;
  if (status != kExitOk && !force) {
    // Writing now would drop what the reader could not use, possibly over IN itself.
    std::fprintf(stderr,
                 "tavo-cli: %s nicht geschrieben: %s wurde nicht ganz gelesen (--force schreibt, was gelesen "
                 "wurde)\n",
                 args[1].c_str(), args[0].c_str());
    return status;
  }
  std::string error;
  if (!WriteDiagramFile(*s.diagram, args[1], error)) {
    std::fprintf(stderr, "tavo-cli: %s\n", error.c_str());
    return kExitUsage;
  }
  // Still the status from reading, so a forced write of a partly read file ends with kExitProblem
  // although AUS was written.
  return status;
}

}  // namespace
}  // namespace tavo

// Chooses the command by its first word. The batch test has to come before the single commands,
// because Check turns away more than one file. A handover gets the whole argv instead of rest, so
// the command word goes along.
static int RunCommand(int argc, char** argv) {
  using namespace tavo;
  std::vector<std::string> words(argv + 1, argv + argc);
  if (words.empty()) {
    PutUsage(kUsage, stderr);
    return kExitUsage;
  }
  if (IsHelp(words[0])) {
    PutUsage(kUsage, stdout);
    return kExitOk;
  }
  std::string command = words[0];
  std::vector<std::string> rest(words.begin() + 1, words.end());
  if (IsBatchCall(command, rest)) return RunBatch(command, rest);
  if (command == "check") return Check(rest);
  if (command == "resave") return Resave(rest);
  // RunFreqCommand gets no drawing function here and would refuse picture options, so
  // FreqWantsPictures has to send those calls away first.
  if (command == "freq") return FreqWantsPictures(rest) ? HandOverToPictures(argv) : RunFreqCommand(rest);
  if (command == "surface") return SurfaceWantsPicture(rest) ? HandOverToPictures(argv) : RunSurfaceCommand(rest);
  if (command == "simulate") return RunSimulateCommand(rest);
  if (command == "plot" || command == "render") return HandOverToPictures(argv);
  std::fprintf(stderr, "tavo-cli: unbekannter Befehl '%s'\n\n", command.c_str());
  PutUsage(kUsage, stderr);
  return kExitUsage;
}

int main(int argc, char** argv) {
  // The system's error texts in the user's language and its character set, as Qt would set them;
  // numbers keep the point whatever the locale (commands that start Qt pin it again). The other
  // categories play no part in what the commands write, and loading each costs file accesses at
  // every start.
  std::setlocale(LC_CTYPE, "");
  std::setlocale(LC_MESSAGES, "");
  tavo::ReserveStandardStreams();
  // The command has finished before FinishStandardOutput receives its status, and what that
  // returns becomes the exit status of the process. A command should therefore return its status
  // and not call exit, which would skip this step.
  return tavo::FinishStandardOutput(RunCommand(argc, argv));
}

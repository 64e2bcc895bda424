// `tavo-cli surface`: model builder, frequ.dat in the working folder, read back, the grid into
// "3DDATEN.DPL" and "3D_dat.txt", and optionally the first picture: its segments as text, and as
// PNG through the drawing that tavo-pictures passes in.
#include "cli/surface_command.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cli/command_words.h"
#include "cli/console_messages.h"
#include "cli/exit_status.h"
#include "cli/model_from_file.h"
#include "cli/standard_output.h"
#include "cli/terminal_progress.h"
#include "diagram/dwk_file.h"
#include "frequency/analysis_panel.h"
#include "frequency/complex_solver.h"
#include "frequency/model_builder.h"
#include "frequency/model_file.h"
#include "frequency/surface_grid.h"
#include "plot/floating_horizon.h"
#include "plot/surface_projection.h"
#include "text/cp1252_text.h"

namespace tavo {

namespace {

// Windows-1252 text; printed as UTF-8. \xE4 \xF6 \xFC \xDF: a, o, u umlaut and sharp s.
const char* kSurfaceUsage =
    "Aufruf: tavo-cli surface DATEI.dwk [Optionen]\n"
    "Berechnet |G(s)| f\xFCr s = sigma + j*omega auf einem quadratischen Gitter zwischen Eingangs-\n"
    "und Ausgangsblock des Blockschaltbilds, wie das Programm bei \"G(s+jw)\": schreibt das\n"
    "Blockmodell nach \"frequ.dat\" (mit den beiden Sigma-Zeilen), liest es zur\xFC" "ck und schreibt\n"
    "im aktuellen Verzeichnis\n"
    "  3D_dat.txt    eine Zeile je Gitterpunkt: sigma, Frequenz, H\xF6he, i, j (vor der Normierung,\n"
    "                sigma und Frequenz in der gew\xE4hlten Einheit)\n"
    "  3DDATEN.DPL   40-Byte-S\xE4tze mit den auf [0, 1] normierten Werten\n"
    "Die H\xF6he ist |G|, begrenzt auf 100 und dann auf die Polh\xF6he; ein Punkt auf einem Pol hat\n"
    "die volle Begrenzung.\n"
    "\n"
    "Optionen:\n"
    "  --in S,Z          Eingangsblock in Spalte S, Zeile Z (sonst aus der Datei)\n"
    "  --out S,Z         Ausgangsblock in Spalte S, Zeile Z (sonst aus der Datei)\n"
    "  --sigma L,R       linke und rechte Grenze f\xFCr sigma, L < R (Vorgabe -4,0)\n"
    "  --freq L,H        untere und obere Frequenz, L < H (Vorgabe 0,4)\n"
    "  --n N             Gitterpunkte je Achse und Anzahl der Kurven, 2 bis 5000 (Vorgabe 25)\n"
    "  --pole-limit P    maximal dargestellte Polh\xF6he (Vorgabe 2.0)\n"
    "  --unit hz|rad     Frequenzen und sigma in Hz (Vorgabe) oder als Kreisfrequenz in 1/s\n"
    "  -o BILD.png       das erste Bild (Fl\xE4" "che, Achsen und Skalen) als PNG, 1280 x 1024\n"
    "  --svg BILD.svg    dasselbe Bild als SVG mit denselben Ma\xDF" "en\n"
    "  --handout         ein Bild f\xFCr ein Arbeitsblatt: ohne die Tastenleisten, die Achsen mit\n"
    "                    sigma, omega (oder f) und |G| beschriftet\n"
    "  --title TEXT      mit --handout: die \xDC" "berschrift des Bildes\n"
    "  --segments DATEI  jede Linie des ersten Bildes mit verdeckten Linien in Zeichenreihenfolge,\n"
    "                    eine Zeile \"x1 y1 x2 y2 Farbe\" in Bildpunkten einer 1280 x 1024 Fl\xE4" "che\n"
    "  --azimuth A       Blickrichtung um die z-Achse in Grad, 0 <= A < 360, f\xFCr -o und --segments\n"
    "                    (Vorgabe aus den Bereichen, etwa 303.69)\n"
    "  --elevation E     Blickh\xF6he \xFC" "ber der x-y-Ebene in Grad, 0.5 bis 89, f\xFCr -o und --segments\n"
    "                    (Vorgabe 15)\n"
    "  --help            diesen Text zeigen\n"
    "\n"
    "Zahlen mit Dezimalpunkt, wahlweise mit Vorzeichen und Exponent (1.5E-2).\n"
    "Ein Block ohne Frequenzgang (Zweipunktregler, I-Glied mit Begrenzung, Lose, D/A-Ausgang)\n"
    "wird je Block mit \"System nicht durch Frequenzgang darstellbar!\" gemeldet; dann wird\n"
    "nichts berechnet. Quellen geh\xF6ren nicht zum Modell.\n"
    "\n"
    "R\xFC" "ckgabewert: 0 berechnet, 1 System nicht darstellbar oder Grenzen des Modells\n"
    "\xFC" "berschritten, 2 falscher Aufruf, Datei nicht lesbar oder nicht schreibbar.\n";

// The ranges, the count and the pole limit stay as text, because TakeRanges passes them to
// AcceptPanel like typed panel fields and quotes most of them in its messages. The defaults repeat
// the ones promised in the usage text.
struct SurfaceOptions {
  std::string file;
  TransferWords cells;
  std::string sigmaLeft = "-4", sigmaRight = "0", freqLow = "0", freqHigh = "4", count = "25";
  std::string poleLimit = "2.0";
  float unitFactor = 6.2831855f;  // 2 pi as a single: frequencies in Hz
  std::string segments;           // empty: no segments
  std::string png;                // empty: no picture file
  std::string svg;                // empty: no SVG
  bool handout = false;
  std::string title;
  // The flags, not the values, decide whether FirstView touches an angle. The 0 and 15 here
  // therefore never reach the view on their own; without the words the angles from SetUpView
  // stand.
  bool haveAzimuth = false, haveElevation = false;
  double azimuth = 0, elevation = 15;
};

// -1 when the options are fine, otherwise the exit status.
int ParseOptions(const std::vector<std::string>& all, SurfaceOptions& o) {
  // --handout carries no value, while the callbacks in the table below receive one, so it is taken
  // out of the words first.
  const std::vector<std::string> args = WithoutFlag(all, "--handout", o.handout);
  // Makes a setter that takes any text and leaves the judging to TakeRanges. The inner lambda
  // keeps a reference to a member of o, so o must outlive the option table.
  auto text = [](std::string& field) { return [&field](const std::string& v) { field = v; return true; }; };
  return ReadCommandWords(
      args, "surface", kSurfaceUsage,
      {{"--in", [&](const std::string& v) { o.cells.haveIn = true; return ParseCellText(v, o.cells.in); }},
       {"--out", [&](const std::string& v) { o.cells.haveOut = true; return ParseCellText(v, o.cells.out); }},
       {"--sigma", [&](const std::string& v) { return SplitPairText(v, o.sigmaLeft, o.sigmaRight); }},
       {"--freq", [&](const std::string& v) { return SplitPairText(v, o.freqLow, o.freqHigh); }},
       {"--n", text(o.count)},
       {"--pole-limit",
        [&](const std::string& v) {
          // The number is only a test and is dropped; the text goes on to AcceptPanel. The test
          // belongs here because TakeRanges has no message of its own for the pole limit.
          double limit = 0;
          o.poleLimit = v;
          return ConvertPanelReal(v, limit);
        }},
       {"--unit", [&](const std::string& v) { return ParseUnitText(v, o.unitFactor); }},
       {"--segments", [&](const std::string& v) { o.segments = v; return !v.empty(); }},
       {"-o", [&](const std::string& v) { o.png = v; return !v.empty(); }},
       {"--svg", [&](const std::string& v) { o.svg = v; return !v.empty(); }},
       {"--title", [&](const std::string& v) { o.title = v; return true; }},
       {"--azimuth",
        [&](const std::string& v) {
          o.haveAzimuth = true;
          // The conversion must come first, since the range test reads the value it stores. 0 is
          // accepted and 360 is not, as it would be the same direction as 0.
          return ConvertPanelReal(v, o.azimuth) && o.azimuth >= 0 && o.azimuth < 360;
        }},
       {"--elevation",
        [&](const std::string& v) {
          o.haveElevation = true;
          // Both ends count as valid, so 0.5 and 89 pass while 0 and 90 are refused.
          return ConvertPanelReal(v, o.elevation) && o.elevation >= 0.5 && o.elevation <= 89;
        }}},
      o.file);
}

// The settings panel's checks on the option texts; a message for every field it would mark red.
bool TakeRanges(const SurfaceOptions& o, AnalysisSettings& settings, FrequencyModel& model) {
  // Fills the panel's fields from the options, so that the command line is held to the same rules
  // as the settings panel. AcceptPanel also receives settings and model, which RunSurfaceCommand
  // goes on to use.
  PanelTexts texts;
  texts.lowerFreq = o.freqLow;
  texts.upperFreq = o.freqHigh;
  texts.sigmaLeft = o.sigmaLeft;
  texts.sigmaRight = o.sigmaRight;
  texts.pointCount = o.count;
  texts.poleLimit = o.poleLimit;
  // The marks do not stop at the first bad field, so one call can print several messages before it
  // returns false.
  const PanelMarks marks = AcceptPanel(AnalysisMode::Surface, texts, settings, model, o.unitFactor);
  // Scratch for converting an upper bound a second time; its value is not used.
  double v = 0;
  if (marks.lowerFreq) SayFor("surface", "Die untere Frequenz ist keine Zahl: '" + o.freqLow + "'");
  // One mark covers two mistakes, and converting the text again tells them apart. With a lower
  // frequency of 4, "abc" is reported as not a number, while "3" converts and is reported as not
  // greater than the lower one.
  if (marks.upperFreq)
    SayFor("surface", !ConvertPanelReal(o.freqHigh, v) ? "Die obere Frequenz ist keine Zahl: '" + o.freqHigh + "'"
                                         : "Die obere Frequenz muss gr\xF6\xDF" "er als die untere sein: '" +
                                               o.freqHigh + "'");
  if (marks.sigmaLeft) SayFor("surface", "Die linke Grenze f\xFCr sigma ist keine Zahl: '" + o.sigmaLeft + "'");
  if (marks.sigmaRight)
    SayFor("surface", !ConvertPanelReal(o.sigmaRight, v) ? "Die rechte Grenze f\xFCr sigma ist keine Zahl: '" + o.sigmaRight + "'"
                                           : "Die rechte Grenze f\xFCr sigma muss gr\xF6\xDF" "er als die linke sein: '" +
                                                 o.sigmaRight + "'");
  if (marks.pointCount) SayFor("surface", "Die Anzahl der Gitterpunkte muss eine ganze Zahl von 2 bis 5000 sein: '" + o.count + "'");
  return !marks.any();
}

// The view of the first picture on the picture surface (MaxX 1279, MaxY 1023), turned as asked.
SurfaceView FirstView(const SurfaceOptions& o, const FrequencyModel& model) {
  SurfaceView view;
  // The view takes the largest coordinates, not the size, hence the - 1: 1280 x 1024 gives 1279
  // and 1023.
  SetUpView(view, model.SigmaLeft, model.SigmaRight, model.StartFrequency, model.EndFrequency,
            kSurfacePictureWidth - 1, kSurfacePictureHeight - 1);
  if (o.haveAzimuth) view.Azimuth = o.azimuth;
  if (o.haveElevation) view.Elevation = o.elevation;
  // Must follow both assignments, so that the eye is worked out from the final angles. With
  // neither word given the call is skipped and the view stays as SetUpView left it.
  if (o.haveAzimuth || o.haveElevation) EyeFromAngles(view, o.haveElevation);
  return view;
}

// The first picture of the viewer as segments; false with the reason when a file fails.
bool WriteSegments(const SurfaceOptions& o, const SurfaceGridFiles& files, const SurfaceView& view, int32_t n,
                   TerminalProgress& progress, std::string& error) {
  SurfacePointFile points;
  // Opens the grid that ComputeSurfaceFiles wrote, so that step has to be finished before this
  // function is called.
  if (!OpenSurfacePoints(points, files, n, error)) return false;
  OutputFile out;
  if (!out.open(o.segments)) {
    error = out.error();
    return false;
  }
  // DrawSurface pulls grid points through the first callback and hands out finished segments
  // through the second, which writes them at once. The text therefore keeps the drawing order
  // without the segments being held in a list.
  DrawSurface(
      view, n, [&](int32_t i, int32_t j) {
        // A read error cannot be returned from here. It shows in points.failed, which is looked at
        // after the drawing.
        const SurfaceRecord r = ReadSurfacePoint(points, i, j);
        return SurfacePoint3{r.x, r.y, r.z};
      },
      [&](const SurfaceSegment& s) {
        // "x1 y1 x2 y2 colour", the text of printf's %d; the largest grid writes tens of millions.
        char line[96];
        // 96 bytes are enough for any values: five 32-bit numbers of at most 11 characters, four
        // spaces and the line end make 60. That is why the result of to_chars is used without an
        // error check.
        char* at = line;
        for (int32_t v : {s.x1, s.y1, s.x2, s.y2, s.colour}) {
          if (at != line) *at++ = ' ';
          at = std::to_chars(at, line + sizeof line, v).ptr;
        }
        *at++ = '\n';
        out.append(line, static_cast<size_t>(at - line));
      },
      [&, curves = 0]() mutable {
        ++curves;
        // The caption is a function, so its string is built only when TerminalProgress is about to
        // write, not for each curve.
        progress.show([&] { return "Linien: Kurve " + std::to_string(curves) + " von " + std::to_string(n); });
        return false;
      });
  // Has to come before commit, so that segments drawn from unreadable points end in an error
  // instead of a committed file.
  if (points.failed) {
    error = files.binaryPath + " kann nicht gelesen werden";
    return false;
  }
  if (!out.commit()) {
    error = out.error();
    return false;
  }
  return true;
}

}  // namespace

// --segments alone does not count, because that text is written by this command itself and needs
// no drawing function.
bool SurfaceWantsPicture(const std::vector<std::string>& args) {
  for (const std::string& a : args)
    if (a == "-o" || a == "--svg") return true;
  return false;
}

int RunSurfaceCommand(const std::vector<std::string>& args, const SurfacePictureFn& picture) {
  SurfaceOptions o;
  // ParseOptions gives -1 to go on, so every status from 0 upwards, success included, ends the
  // command here.
  if (int status = ParseOptions(args, o); status >= 0) return status;
  // Asked before anything is computed, so that a missing drawing function does not show up only
  // after a long grid run. It also guarantees that picture can be called further down.
  if ((!o.png.empty() || !o.svg.empty()) && !picture) {
    SayFor("surface", "-o und --svg brauchen das Programm tavo-pictures neben tavo-cli");
    return kExitUsage;
  }

  AnalysisSettings settings;
  auto model = std::make_unique<FrequencyModel>();
  // Clearing comes before TakeRanges, which puts the ranges into this model; the other order would
  // wipe them.
  ClearModel(*model);
  if (!TakeRanges(o, settings, *model)) return kExitUsage;

  // Two models are kept apart: the first carries the panel's ranges into the hand-over, the second
  // is the one that the grid and the view are computed from.
  auto evaluated = std::make_unique<FrequencyModel>();
  switch (HandOverModelFromFile("surface", o.file, o.cells, AnalysisMode::Surface, *model, *evaluated)) {
    case ModelFromFile::Built: break;
    case ModelFromFile::Unusable: return kExitUsage;
    case ModelFromFile::Refused:
      // The builder leaves the ranges the panel set.
      if (!WriteStandardOutput(kSurfaceRefusedConsoleLines)) return kExitUsage;
      return kExitProblem;
  }

  SurfaceGridRequest request;
  // The ranges come from the evaluated model, the same source FirstView uses, so grid and view
  // agree. The point count and the pole height come from settings instead.
  request.x1 = evaluated->SigmaLeft;
  request.x2 = evaluated->SigmaRight;
  request.y1 = evaluated->StartFrequency;
  request.y2 = evaluated->EndFrequency;
  request.n = settings.PointCount;
  request.unitFactor = o.unitFactor;
  request.poleLimit = settings.PoleHeightLimit;
  request.threads = 0;
  SurfaceGridFiles files;
  HeightRange heights;
  // On a terminal a large grid shows how far it has come; the captions come every 40 points.
  TerminalProgress progress;
  int64_t pointsDone = 0;
  // 64 bits are needed for the percentage below: 5000 points per axis make 25,000,000 points, and
  // 100 times that is 2,500,000,000, beyond a 32-bit int.
  const int64_t points = static_cast<int64_t>(request.n) * request.n;
  PointProgressFn gridProgress;
  // Without a terminal gridProgress stays empty, and no points are counted.
  if (progress.shown())
    gridProgress = [&](const std::string&, const std::string&) {
      // Counts in steps of 40, which need not meet the total. For n = 25 there are 625 points; a
      // sixteenth caption would bring 640, and std::min shows 625 and 100 %.
      pointsDone += 40;
      progress.show([&] {
        return "Gitter: " + std::to_string(std::min(pointsDone, points)) + " von " + std::to_string(points) +
               " Punkten (" + std::to_string(100 * std::min(pointsDone, points) / points) + " %)";
      });
    };
  // Fills files and heights, which the segments and the picture both read, so nothing below may
  // move above it.
  if (!ComputeSurfaceFiles(*evaluated, request, files, heights, gridProgress, ConsoleAnalysisReport("surface")))
    return kExitUsage;
  std::string error;
  // One view serves both outputs, so the segment list and the picture file show the surface from
  // the same side.
  const SurfaceView view = FirstView(o, *evaluated);
  if (!o.segments.empty() && !WriteSegments(o, files, view, request.n, progress, error)) {
    // error holds UTF-8 while the messages here are Windows-1252, hence the conversion before they
    // are joined.
    SayFor("surface", "Linien nicht schreibbar (" + Utf8ToCp1252(error) + ")");
    return kExitUsage;
  }
  if (!o.png.empty() || !o.svg.empty()) {
    SurfacePicture p;
    p.svgPath = o.svg;
    p.handout = o.handout;
    p.title = o.title;
    p.unitFactor = o.unitFactor;
    p.view = view;
    p.n = request.n;
    p.grid = files;
    // The x and y limits are those requested, while the z limits are the heights the computation
    // reported, since the grid file holds only values scaled to [0, 1].
    p.ranges = SurfaceAxisRanges{request.x1, request.x2, request.y1, request.y2, heights.zMin, heights.zMax};
    p.pngPath = o.png;
    // A failure here ends with the usage status, but a segment file already committed above stays
    // on disk.
    if (!picture(p, error)) {
      SayFor("surface", "Bild nicht schreibbar (" + Utf8ToCp1252(error) + ")");
      return kExitUsage;
    }
  }
  return kExitOk;
}

}  // namespace tavo

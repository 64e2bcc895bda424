#include "cli/pictures/render_command.h"

#include <algorithm>
#include <string>

#include "cli/command_words.h"
#include "cli/console_messages.h"
#include "cli/exit_status.h"
#include "cli/pictures/offscreen_program.h"
#include "cli/pictures/picture_targets.h"
#include "device/screen_device.h"
#include "draw/kept_settings.h"
#include "plot/svg_sink.h"
#include "text/cp1252_text.h"
#include "text/output_file.h"
#include "ui/app_context.h"
#include "view/diagram_view.h"

namespace tavo {

namespace {

constexpr int32_t kRenderWidth = 1280, kRenderHeight = 1024;

// Windows-1252: \xE4 a-umlaut, \xF6 o-umlaut, \xFC u-umlaut, \xDF sharp s.
const char* kRenderUsage =
    "Aufruf: tavo-cli render DATEI.dwk -o BILD.png|BILD.svg [--labels]\n"
    "Zeichnet das Blockschaltbild von DATEI.dwk, wie das Fenster es nach dem Laden zeigt (Bl\xF6" "cke mit\n"
    "ihren Symbolen, Quellen, Summenpunkte, Verbindungen mit Vorzeichen; ohne das Raster der Felder),\n"
    "und schneidet es auf die benutzten Felder mit einem Rand zu: ein Bild f\xFCr ein Arbeitsblatt.\n"
    "\n"
    "Optionen:\n"
    "  -o BILD.png       das Bild als PNG\n"
    "  -o BILD.svg       das Bild als SVG: Linien, Kreise und Text als Vektoren\n"
    "  --labels          unter jedem Block seine Bezeichnung\n"
    "  --help            diesen Text zeigen\n"
    "\n"
    "R\xFC" "ckgabewert: 0 gezeichnet, 1 beim Lesen gab es ein Problem (das Gelesene ist gezeichnet),\n"
    "2 falscher Aufruf, eine Datei, die sich nicht lesen, oder ein Bild, das sich nicht schreiben l\xE4sst.\n";

bool EndsWith(const std::string& s, const char* tail) {
  const std::string t = tail;
  if (s.size() < t.size()) return false;
  std::string end = s.substr(s.size() - t.size());
  for (char& c : end) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return end == t;
}

// The device's drawing copied into an SVG sink, in surface pixels.
class SvgTrace : public DeviceTrace {
 public:
  // Texts are kept only inside the diagram area: the view's redraw also writes the zoom figure
  // into the controls beside it.
  SvgTrace(SvgPlotSink& svg, const DiagramGeometry& area) : svg_(svg), area_(area) {}
  void Line(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int colour, int style, int thickness) override {
    svg_.SetPen(PlotPen{colour, style, 0, thickness});
    svg_.Line(Pixel(x1, y1), Pixel(x2, y2));
  }
  void Circle(int64_t cx, int64_t cy, int64_t r, int colour, int thickness) override {
    svg_.SetPen(PlotPen{colour, 0, 0, thickness});
    svg_.Circle(static_cast<int32_t>(cx), static_cast<int32_t>(cy), static_cast<int32_t>(r));
  }
  void Text(int64_t x, int64_t y, int64_t h, const std::string& text) override {
    if (x < area_.AreaLeft || x > area_.AreaRight || y < area_.AreaTop || y > area_.AreaBottom) return;
    svg_.SizedText(Pixel(x, y), TextLeft, TextTop, Cp1252ToUtf8(text), static_cast<int32_t>(h), false);
  }

 private:
  static PlotPixel Pixel(int64_t x, int64_t y) { return {static_cast<int32_t>(x), static_cast<int32_t>(y)}; }
  SvgPlotSink& svg_;
  const DiagramGeometry& area_;
};

struct Crop {
  int32_t left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
  bool any = false;
  void add(const PixelRect& r) {
    if (!any) {
      left = r.left, top = r.top, right = r.right, bottom = r.bottom;
      any = true;
      return;
    }
    left = std::min(left, r.left);
    top = std::min(top, r.top);
    right = std::max(right, r.right);
    bottom = std::max(bottom, r.bottom);
  }
};

// The cells that hold a block or a source, and the cells of the connections' corners.
Crop UsedCells(const App& app) {
  const Diagram& g = app.diagram;
  Crop crop;
  for (int col = 1; col <= kColumns; ++col)
    for (int row = 1; row <= kRows; ++row)
      if (Element(g, col, row).kind != KindNone || Signal(g, col, row).kind != SignalNone)
        crop.add(CellRect(app.geometry, app.view, col, row));
  for (int n = 1; n <= g.ConnectionCount && n <= kMaxConnections; ++n)
    for (const CornerPoint& c : g.connections[n].corners)
      if (c.col != 0 && ValidCell(c.col, c.row)) crop.add(CellRect(app.geometry, app.view, c.col, c.row));
  return crop;
}

// Each block's label centred under its cell, in the screen font.
void DrawLabels(App& app) {
  Device& d = app.dev;
  KeptSettings kept(d, KeptSettings::Text);
  SetViewPort(d, 0, 0, MaxX(d), MaxY(d), false);
  SetTextStyle(d, 0, 0, 11);
  SetTextJustify(d, 1, 2);  // centred, hanging below the point
  SetDrawColor(d, 0);
  for (int col = 1; col <= kColumns; ++col) {
    for (int row = 1; row <= kRows; ++row) {
      const ElementCell& cell = Element(app.diagram, col, row);
      if (cell.kind == KindNone || cell.label.find_first_not_of(' ') == std::string::npos) continue;
      const PixelRect r = CellRect(app.geometry, app.view, col, row);
      OutTextXY(d, (r.left + r.right) / 2, r.bottom + 4, cell.label);
    }
  }
}

}  // namespace

int RunRenderCommand(const std::vector<std::string>& all) {
  bool labels = false;
  const std::vector<std::string> args = WithoutFlag(all, "--labels", labels);
  std::string file, out;
  if (int status = ReadCommandWords(args, "render", kRenderUsage,
                                    {{"-o", [&](const std::string& v) {
                                        out = v;
                                        return EndsWith(v, ".png") || EndsWith(v, ".svg");
                                      }}},
                                    file);
      status >= 0)
    return status;
  if (out.empty()) {
    SayFor("render", "-o BILD.png oder -o BILD.svg fehlt (tavo-cli render --help)");
    return kExitUsage;
  }

  OffscreenProgram program(kRenderWidth, kRenderHeight);
  App& app = *program.app;
  Device& d = app.dev;
  DwkReadResult read;
  if (!ReadDiagramForCommand(file, app.diagram, read)) return kExitUsage;
  if (!read.clean()) PrintErrorWindow(ReadProblemMessage(read));

  // As after loading in the window: the extent to the blocks, zoomed to fit; no cell grid, no pointer.
  app.options.ShowGrid = 0;
  app.view.pointerStaysDuringRedraw = true;
  const bool svg = EndsWith(out, ".svg");
  FixedTextMetrics canvas(MaxX(d), MaxY(d));
  SvgPlotSink vectors(canvas, DevicePalette());
  SvgTrace trace(vectors, app.geometry);
  ClearScreen(d);
  // Each redraw clears the area first: only the last one's drawing is kept.
  ShowLoadedDiagram(app);
  if (svg) {
    d.trace = &trace;
    RedrawView(app, 0);
  }
  SetViewPort(d, 0, 0, MaxX(d), MaxY(d), false);
  // The scroll bars and view controls are the window's, not the diagram's.
  const DiagramGeometry& geo = app.geometry;
  Crop crop = UsedCells(app);
  if (!crop.any) {
    SayFor("render", "Das Schaltbild " + file + " ist leer.");
    crop = Crop{geo.AreaLeft, geo.AreaTop, geo.AreaLeft + 100, geo.AreaTop + 100, true};
  }
  if (labels) DrawLabels(app);
  d.trace = nullptr;
  // A margin of the gap between cells: the sources and summation points lie in it.
  const int32_t marginX = static_cast<int32_t>(geo.GapX / app.view.ZoomFactor) + 16;
  const int32_t marginY = static_cast<int32_t>(geo.GapY / app.view.ZoomFactor / 2) + 16;
  const int32_t left = std::max(geo.AreaLeft + 1, crop.left - marginX);
  const int32_t top = std::max(geo.AreaTop + 1, crop.top - marginY);
  const int32_t right = std::min(geo.AreaRight, crop.right + marginX / 2);
  const int32_t bottom = std::min(geo.AreaBottom, crop.bottom + marginY + (labels ? 24 : 0));

  std::string png, error;
  if (!program.EncodePng(left, top, right - left, bottom - top, png)) {
    SayFor("render", out + ": das Bild kann nicht als PNG kodiert werden");
    return kExitUsage;
  }
  // The window's scroll bars lie outside the crop; the SVG shows the same part.
  const std::string bytes = svg ? vectors.Document(left, top, right - left, bottom - top) : png;
  if (!WriteWholeFile(out, bytes, error)) {
    SayFor("render", PictureWriteFailure(out, error));
    return kExitUsage;
  }
  return read.clean() ? kExitOk : kExitProblem;
}

}  // namespace tavo

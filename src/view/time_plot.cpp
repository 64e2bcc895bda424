// The time plot: set-up, legend, time windows and the curve segments.
#include "view/time_plot.h"

#include <cmath>

#include "draw/kept_settings.h"
#include "device/screen_device.h"
#include "plot/plot_layer.h"
#include "ui/app_context.h"
#include "ui/dialogs.h"

namespace tavo {

// Keeps the state of a time plot and draws it bit by bit. Each curve remembers where its drawn
// part ends and how much path has gathered since, and only a path above the threshold goes to the
// active sink, cut into dash pieces. This reset must come before StartCurve and AddLegendEntry
// fill the plot, and SetPlotWindow before the first DrawCurveSegment, which needs its threshold
// and frame. The text settings read here are the ones DrawLegend uses later, whatever is in force
// by then.
void BeginTimePlot(App& app, TimePlot& plot, float left, float top, float right, float bottom) {
  plot.areaLeft = left;
  plot.areaTop = top;
  plot.areaRight = right;
  plot.areaBottom = bottom;
  plot.curves.fill(CurveState{});
  plot.legend.fill(CellRef{});
  plot.legendCount = 0;
  plot.savedText = GetTextSettings(app.dev);
}

void SetLegendPlace(TimePlot& plot, bool grid, float x, float y) {
  plot.legendGrid = grid;
  plot.legendX = x;
  plot.legendY = y;
}

// The drawn end and the last point handed over both start at (t, y), so the first segment begins
// there with a fresh dash pattern. The block number is the index into curves, hence the range
// check; slot 0 stays unused.
void StartCurve(TimePlot& plot, int32_t block, double t, double y) {
  if (block < 1 || block > kMaxBlocks) return;
  CurveState& c = plot.curves[block];
  c.stepTime = c.drawnTime = t;
  c.stepValue = c.drawnValue = y;
  c.pendingLength = 0;
  c.dashPhase = 0;
}

void AddLegendEntry(TimePlot& plot, const CellRef& cell, const Diagram& diagram) {
  if (plot.legendCount >= kLegendEntries || !ValidCell(cell.col, cell.row)) return;
  const std::string& label = Element(diagram, cell.col, cell.row).label;
  // An empty label and one of blanks alone both give npos, and neither takes up a legend place.
  if (label.find_first_not_of(' ') == std::string::npos) return;
  plot.legend[plot.legendCount++] = cell;
}

void SetPlotWindow(App& app, PlotLayer& layer, TimePlot& plot, float tStart, float tEnd, float yLow, float yHigh) {
  // With MaxX = 639 the threshold is 1.5 / 639, about 0.00235 frame units. It follows the screen
  // width, so a finer screen gets shorter segments.
  plot.drawThreshold = 1.5 / static_cast<double>(MaxX(app.dev));
  SetDrawColor(app.dev, app.shell.drawColorIndex);
  const PlotArea area{plot.areaLeft, plot.areaTop, plot.areaRight, plot.areaBottom};
  // Limits of opposite sign, such as -2 and 2 with the product -4, need an axis through zero. A
  // product of 0 or more takes the positive frame, which starts at 0 and ignores yLow.
  if (yLow * yHigh >= 0) {
    PositivePlotFrame(layer, area, tStart, tEnd, 0, yHigh);
  } else {
    LinearPlotFrame(layer, area, tStart, tEnd, yLow, yHigh);
  }
}

void DrawLegend(App& app, TimePlot& plot, PlotSink* mirror) {
  Device& d = app.dev;
  const int32_t maxX = MaxX(d), maxY = MaxY(d);
  SetViewPort(d, 0, 0, maxX, maxY, false);
  SetTextSettings(d, plot.savedText);

  // Only the unbroken run of valid cells from the start counts; the entries behind a first invalid
  // one are not drawn.
  int32_t n = 0;
  while (n < plot.legendCount && ValidCell(plot.legend[n].col, plot.legend[n].row)) ++n;
  if (n == 0) return;
  // Longest means the most characters, not the widest in pixels. This one label gives the width
  // and height the layout uses for the whole legend.
  const std::string* longest = &Element(app.diagram, plot.legend[0].col, plot.legend[0].row).label;
  for (int32_t i = 1; i < n; ++i) {
    const std::string& label = Element(app.diagram, plot.legend[i].col, plot.legend[i].row).label;
    if (label.size() > longest->size()) longest = &label;
  }
  const int32_t th = TextHeight(d, *longest), tw = TextWidth(d, *longest);
  const LegendLayout layout = LayoutLegend(plot.legendGrid, plot.legendX, plot.legendY, n, tw, th, maxX, maxY);

  // Colour and line settings are read before the loop because each entry changes them for its
  // sample line. They are put back before the label is written, so the label has the caller's
  // colour and the next entry starts from the same settings.
  const int colour = GetDrawColor(d);
  int style, pattern, thickness;
  GetLineSettings(d, style, pattern, thickness);
  for (int32_t i = 0; i < layout.count; ++i) {
    const ElementCell& cell = Element(app.diagram, plot.legend[i].col, plot.legend[i].row);
    const LegendEntryPlace& e = layout.entries[i];
    SetDrawColor(d, cell.frameColor);
    SetLineStyle(d, cell.frameLineStyle, 0, e.thickness);
    DrawLine(d, e.lineFrom.x, e.lineFrom.y, e.lineTo.x, e.lineTo.y);
    SetDrawColor(d, colour);
    SetLineStyle(d, style, pattern, thickness);
    WriteField(app, e.labelAt.x, e.labelAt.y, cell.label);
    if (mirror) {
      const PlotPen kept = mirror->GetPen();
      mirror->SetPen(PlotPen{cell.frameColor, cell.frameLineStyle, 0, e.thickness});
      mirror->Line(e.lineFrom, e.lineTo);
      mirror->SetPen(PlotPen{colour, style, pattern, thickness});
      mirror->SetTextStyle(plot.savedText.font, plot.savedText.direction, plot.savedText.size);
      mirror->Text(e.labelAt, plot.savedText.horizontal, plot.savedText.vertical, cell.label);
      mirror->SetPen(kept);
    }
  }
}

void DrawCurveSegment(App& app, PlotLayer& layer, TimePlot& plot, int32_t block, int16_t style, int16_t thickness,
                      int16_t colour, double t, double y, ScriptPieceLines& lines) {
  if (block < 1 || block > kMaxBlocks) return;
  CurveState& c = plot.curves[block];
  const PlotFrame& f = layer.frame;
  // The path is summed from point to point, not measured straight from the drawn end. A swing of
  // 0.002 up and 0.002 down adds up to 0.004 and is drawn at MaxX = 639, although it ends at the
  // height where it began.
  const float du = FrameU(f, static_cast<float>(t)) - FrameU(f, static_cast<float>(c.stepTime));
  const float dv = FrameV(f, static_cast<float>(y)) - FrameV(f, static_cast<float>(c.stepValue));
  c.pendingLength += std::sqrt(static_cast<double>(du) * du + static_cast<double>(dv) * dv);
  c.stepTime = t;
  c.stepValue = y;
  // The negated comparison also returns when the length is not a number, which a plain <= test
  // would let through to the drawing.
  if (!(c.pendingLength > plot.drawThreshold)) return;

  PlotSink& sink = ActiveSink(layer);
  const PlotPen kept = sink.GetPen();
  // Only thickness and colour change. The dash style does not go into the pen, since the walk
  // below already cuts the segment into separate pieces.
  PlotPen pen = kept;
  pen.thickness = thickness;
  pen.color = colour;
  sink.SetPen(pen);

  // One straight line runs from the drawn end to the new point; the points skipped between them
  // leave no trace. Starting at the stored phase lets the dash pattern run on across segments
  // instead of beginning anew at each.
  DashWalk walk = BeginDashWalk(FrameU(f, static_cast<float>(c.drawnTime)), FrameV(f, static_cast<float>(c.drawnValue)),
                                FrameU(f, static_cast<float>(t)), FrameV(f, static_cast<float>(y)), style, c.dashPhase);
  ClearScriptPieceLines(lines);
  for (DashPiece p; NextDashPiece(walk, p);) {
    if (p.kind == DashPieceKind::Line) {
      sink.Line(sink.PixelOf(layer.mapping, p.x0, p.y0), sink.PixelOf(layer.mapping, p.x1, p.y1));
    } else if (p.kind == DashPieceKind::Dot) {
      for (const PixelLine& l : DotDiamond(sink.PixelOf(layer.mapping, p.x0, p.y0))) sink.Line(l.from, l.to);
    }
    // Each piece is handed over for the script, whatever its kind, in the order of drawing.
    StorePieceScriptLine(lines, f, p);
  }
  c.dashPhase = DashWalkPhase(walk);

  sink.SetPen(kept);
  c.drawnTime = t;
  c.drawnValue = y;
  c.pendingLength = 0;
}

// The area is held as fractions of the screen, so a right edge of 0.9 with MaxX = 639 lies at
// 575.1 before rounding. The viewport must be set first because ClearViewPort clears just what it
// covers; the kept settings restore the old one on return.
void ClearPlotArea(App& app, const TimePlot& plot) {
  Device& d = app.dev;
  const int32_t maxX = MaxX(d), maxY = MaxY(d);
  KeptSettings kept(d, KeptSettings::View);
  SetViewPort(d, NearestPixel(static_cast<double>(plot.areaLeft) * maxX),
              NearestPixel(static_cast<double>(plot.areaTop) * maxY),
              NearestPixel(static_cast<double>(plot.areaRight) * maxX),
              NearestPixel(static_cast<double>(plot.areaBottom) * maxY), false);
  ClearViewPort(d);
}

}  // namespace tavo

// The time plot: the curves of the plotted blocks over the current time window, with their colours,
// thicknesses and dash styles, and the legend of up to six labelled curves. Axes, grid and the
// mapping to pixels come from the plot layer; the curves go to its active sink (the screen during a
// run), and every drawn piece of a curve leaves a script line in world coordinates for recording.
//
// Calling order in a run:
//   BeginTimePlot, SetLegendPlace
//   per plotted block in block order: StartCurve (time 0, its output), AddLegendEntry (its cell)
//   DrawLegend, SetPlotWindow
//   during the run: DrawCurveSegment whenever the loop's own thinning lets it
//   at every new time window: SetPlotWindow, DrawLegend
// A curve continues across a window change: its next segment starts at its last drawn point, which
// then lies just left of the new frame.
#pragma once

#include <array>
#include <cstdint>

#include "device/screen_device.h"
#include "diagram/diagram_model.h"
#include "plot/dash_pieces.h"
#include "plot/legend_layout.h"
#include "simulation/run_tables.h"

namespace tavo {

struct App;
struct PlotLayer;
class PlotSink;

struct CurveState {
  long double stepTime = 0, stepValue = 0;    // the point handed over at the previous call
  long double drawnTime = 0, drawnValue = 0;  // where the curve as drawn so far ends
  double pendingLength = 0;  // frame units from the drawn end through the points since, not drawn
  double dashPhase = 0;      // 0 <= phase < 1 of the dash period
};

struct TimePlot {
  float areaLeft = 0.01f, areaTop = 0.01f, areaRight = 0.9f, areaBottom = 0.9f;  // of MaxX, MaxY
  bool legendGrid = true;           // entries side by side in columns, else one column
  float legendX = 0.92f, legendY = 0.1f;  // top-left corner; DrawLegend moves it to fit, and it stays
  std::array<CellRef, kLegendEntries> legend{};
  int32_t legendCount = 0;
  TextSettings savedText;      // in force at BeginTimePlot; the legend is written with it
  double drawThreshold = 0;    // 1.5 / MaxX frame units, set by SetPlotWindow
  std::array<CurveState, kMaxBlocks + 1> curves{};  // by block number 1..300
};

void BeginTimePlot(App& app, TimePlot& plot, float left, float top, float right, float bottom);
void SetLegendPlace(TimePlot& plot, bool grid, float x, float y);
void StartCurve(TimePlot& plot, int32_t block, double t, double y);
// The cell becomes the next legend entry when fewer than six are listed and its label holds a
// character other than a blank.
void AddLegendEntry(TimePlot& plot, const CellRef& cell, const Diagram& diagram);

// The frame of the time window tStart..tEnd: PositivePlotFrame over 0..yHigh when yLow yHigh >= 0,
// else LinearPlotFrame over yLow..yHigh; in the application's draw colour.
void SetPlotWindow(App& app, PlotLayer& layer, TimePlot& plot, float tStart, float tEnd, float yLow, float yHigh);

// The legend on the whole screen (the viewport is left at the whole screen): per entry a sample line
// in the cell's frame colour and style and its label written with WriteField.
// mirror, when given, receives the same sample lines and labels.
void DrawLegend(App& app, TimePlot& plot, PlotSink* mirror = nullptr);

// Extends the block's curve to (t, y). While the path since the last drawn point is no longer than
// drawThreshold nothing is drawn and lines are left as they are; otherwise the segment from the
// drawn end is drawn in the dash style and lines receive its pieces (emptied first). Allocates
// nothing.
void DrawCurveSegment(App& app, PlotLayer& layer, TimePlot& plot, int32_t block, int16_t style, int16_t thickness,
                      int16_t colour, double t, double y, ScriptPieceLines& lines);

// Clears the plot area's pixel rectangle and puts the viewport back.
void ClearPlotArea(App& app, const TimePlot& plot);

}  // namespace tavo

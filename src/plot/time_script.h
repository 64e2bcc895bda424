// The time plot's script: during a recorded run every drawn curve piece goes as a line of world
// coordinates into "TVCRTSCR.tmp", after the run the temp file is converted into a script of the
// name the user chose (the choosing itself belongs to the time-plot screen).
//
// Temp file lines (n is the output number right-aligned in 4 characters):
//   n LAYER NE label SE label      three per plotted block, at the top, in block order
//   n LAYER FA colour
//   n LAYER LS 0.35
//   n x1........y1........x2........y2........   a piece: four Str(value:10:4), see dash_pieces.h
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "plot/dash_pieces.h"

namespace tavo {

struct PlotLayer;

constexpr const char* kTimeScriptTempName = "TVCRTSCR.tmp";

// CAD colour number of a colour index 1..15; 250 for any other index.
int AcadColorNumber(int colorIndex);

// A block's layer name: the label without leading and trailing blanks, inner blanks turned into "_";
// the output number when nothing is left.
std::string TimeScriptLayerName(const std::string& label, int32_t outputNumber);

// What the temp file needs of a plotted block.
struct TimeScriptBlock {
  std::string label;  // Windows-1252
  int plotColor = 15;
};

// At the start of a recorded run: begins directory / "TVCRTSCR.tmp" (the program passes the current
// directory) under a name of its own and writes the three layer lines of every plotted block,
// output numbers 1, 2, ... in the given order. False (and layer.fileError) on failure.
bool OpenTimeScriptTemp(PlotLayer& layer, const std::filesystem::path& directory,
                        std::span<const TimeScriptBlock> blocks);
// After a drawn curve segment: writes each non-empty piece line as "n line" and empties it.
void WriteTimeScriptLines(PlotLayer& layer, int32_t outputNumber, ScriptPieceLines& lines);
// Closes the temp file whole, under its name, kept open for the conversion. False when writing had
// failed (the file is then gone).
bool CloseTimeScriptTemp(PlotLayer& layer);

// True when the chosen script name holds something other than blanks (the conversion then runs).
bool IsScriptNameGiven(const std::string& name);

// The conversion after the run (FinishTimeScript without its file dialog): reads this run's temp file
// from its handle (never a file of that name it did not write: without a recording it fails) and
// writes scriptPath whole: the "AUSGEZOGEN" line-type line with "S", an empty line, the layer
// "Koordinatensystem" with the axes of a full-screen PositivePlotFrame over tStart .. tEnd and 0 ..
// yFactor (yFactor .. -yFactor when yFactor <= 0), then for output 1, 2, ... its layer lines without
// the number (the colour and width lines each followed by a line of one blank) and its pieces as
// "LINIE x1,y1 x2,y2 " in script pixels, Str(value:1:5). Sets ScriptConversion while it runs; the
// frame stays set afterwards. False (and layer.fileError) when a file cannot be read or written.
bool ConvertTimeScript(PlotLayer& layer, const std::filesystem::path& scriptPath, float tStart, float tEnd,
                       float yFactor);

}  // namespace tavo

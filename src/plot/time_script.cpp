/*
 * Turns the curves of a recorded time run into a CAD script in two stages. OpenTimeScriptTemp
 * heads a temp file with the layer lines of the plotted blocks, WriteTimeScriptLines adds the
 * drawn pieces while the run goes on, and ConvertTimeScript closes that file, reads it back
 * through its handle and writes the script grouped by output. The output number links the stages,
 * so pieces must carry the number that follows from the block order given at opening. The files,
 * the script sink, the frame and the error text are shared through PlotLayer.
 */
#include "plot/time_script.h"

#include <array>
#include <cstdlib>

#include "plot/plot_layer.h"
#include "plot/tick_scaling.h"
#include "text/cp1252_text.h"
#include "text/text_trim.h"

namespace tavo {

namespace {

constexpr const char* kCrLf = "\r\n";

// Colour index 1..15 to the CAD colour number; index 0 is unused.
constexpr std::array<int, 16> kAcadColors = {250, 154, 82, 134, 14, 224, 54, 8, 9, 5, 3, 4, 1, 6, 2, 7};

// Cutting out ten characters first keeps strtod from running into the next field: "    1.0000"
// followed by "12345.6789" would otherwise read as 1.000012345. On false, value is left untouched.
bool ReadReal(const std::string& text, size_t from, float& value) {
  if (from >= text.size()) return false;
  const std::string field = text.substr(from, 10);
  char* end = nullptr;
  const double v = std::strtod(field.c_str(), &end);
  if (end == field.c_str()) return false;
  value = static_cast<float>(v);
  return true;
}

std::string ScriptCoordinate(int32_t v) { return StrReal(v, 1, 5); }

}  // namespace

int AcadColorNumber(int colorIndex) {
  if (colorIndex < 1 || colorIndex > 15) return 250;
  return kAcadColors[colorIndex];
}

std::string TimeScriptLayerName(const std::string& label, int32_t outputNumber) {
  std::string name(Trim(label));
  if (name.empty()) return std::to_string(outputNumber);
  // A blank would end the name early in the script, so "Regler 1" becomes "Regler_1".
  for (char& c : name)
    if (c == ' ') c = '_';
  return name;
}

bool OpenTimeScriptTemp(PlotLayer& layer, const std::filesystem::path& directory,
                        std::span<const TimeScriptBlock> blocks) {
  layer.fileError.clear();
  layer.timeTempPath = directory / kTimeScriptTempName;
  if (!layer.timeTemp.open(layer.timeTempPath.string(), FileUse::Scratch)) {
    layer.fileError = Utf8ToCp1252(layer.timeTemp.error());
    return false;
  }
  std::ostream& out = layer.timeTemp.stream();
  int32_t n = 0;
  for (const TimeScriptBlock& block : blocks) {
    ++n;
    const std::string name = TimeScriptLayerName(block.label, n);
    const std::string number = StrInt(n, 4);
    // The blank at the end reaches the script, because ConvertTimeScript trims the left side only.
    out << number << " LAYER NE " << name << " SE " << name << " " << kCrLf;
    out << number << " LAYER FA " << AcadColorNumber(block.plotColor) << kCrLf;
    out << number << " LAYER LS 0.35" << kCrLf;
  }
  return layer.timeTemp.good();
}

void WriteTimeScriptLines(PlotLayer& layer, int32_t outputNumber, ScriptPieceLines& lines) {
  const bool open = layer.timeTemp.writing();
  const std::string number = StrInt(outputNumber, 4);
  for (ScriptPieceLine& line : lines) {
    if (line.empty()) continue;
    if (open) layer.timeTemp.stream() << number << ' ' << line.view() << kCrLf;
    // Emptied even when nothing is recorded, so that pieces do not pile up from one segment to the
    // next.
    line.clear();
  }
}

bool CloseTimeScriptTemp(PlotLayer& layer) {
  if (!layer.timeTemp.writing()) return true;
  const bool ok = layer.timeTemp.commit();
  if (!ok) layer.fileError = Utf8ToCp1252(layer.timeTemp.error());
  return ok;
}

bool IsScriptNameGiven(const std::string& name) { return name.find_first_not_of(' ') != std::string::npos; }

bool ConvertTimeScript(PlotLayer& layer, const std::filesystem::path& scriptPath, float tStart, float tEnd,
                       float yFactor) {
  // Only what this run recorded, from its own handle: a file of that name may be another run's.
  const bool recorded = layer.timeTemp.handle() >= 0 && CloseTimeScriptTemp(layer);
  if (!recorded) {
    // A failed close has already left its reason in fileError; this text is for a run without a
    // recording.
    if (layer.fileError.empty()) layer.fileError = "Der Lauf wurde nicht aufgezeichnet.";
    return false;
  }
  layer.fileError.clear();
  HandleInput temp(layer.timeTemp.handle());
  layer.scriptPath = scriptPath;
  if (!layer.scriptFile.open(scriptPath.string())) {
    layer.fileError = Utf8ToCp1252(layer.scriptFile.error());
    return false;
  }
  std::ostream& out = layer.scriptFile.stream();
  layer.scriptSink.emplace(out, ScriptMetrics(layer), layer.AcadDialect);
  layer.ScriptConversion = true;

  out << LineTypeLine(layer.AcadDialect, PlotLineType::Solid, "S") << kCrLf << kCrLf;

  // Three layer lines per plotted block head the temp file.
  int32_t layerLines = 0;
  std::string line;
  while (std::getline(temp, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find("LAYER") == std::string::npos) break;
    ++layerLines;
  }

  layer.scriptSink->BeginLayer("Koordinatensystem");
  // A negative factor is a range symmetric about 0.
  if (yFactor > 0)
    PositivePlotFrame(layer, PlotArea{0, 0, 1, 1}, tStart, tEnd, 0, yFactor);
  else
    PositivePlotFrame(layer, PlotArea{0, 0, 1, 1}, tStart, tEnd, yFactor, -yFactor);

  const PlotFrame& f = layer.frame;
  // Rounds up: 6 layer lines give 2 outputs, and an incomplete group of three still counts as one.
  const int32_t outputs = (layerLines + 2) / 3;
  for (int32_t j = 1; j <= outputs; ++j) {
    // Pieces of different curves are mixed in the order they were drawn, so the file is read once
    // per output. A pass ends with a failed getline, and seekg has no effect until clear() has
    // reset that state.
    temp.clear();
    temp.seekg(0);
    while (std::getline(temp, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.size() < 4 || std::atoi(line.substr(0, 4).c_str()) != j) continue;
      const std::string after = line.substr(4);
      if (after.find("LAYER") != std::string::npos) {
        // Without the number and its separating blank: a leading blank would be an extra Enter.
        out << TrimLeft(after) << kCrLf;
        if (after.find("LAYER FA") != std::string::npos || after.find("LAYER LS") != std::string::npos)
          out << ' ' << kCrLf;
        continue;
      }
      float x1, y1, x2, y2;
      // The text after the number starts with the separating blank, which puts the four fields at
      // 1, 11, 21 and 31. A line without four numbers is skipped.
      if (!ReadReal(after, 1, x1) || !ReadReal(after, 11, y1) || !ReadReal(after, 21, x2) || !ReadReal(after, 31, y2))
        continue;
      const PlotPixel a = ScriptPixel(layer.mapping, FrameU(f, x1), FrameV(f, y1));
      const PlotPixel b = ScriptPixel(layer.mapping, FrameU(f, x2), FrameV(f, y2));
      out << "LINIE " << ScriptCoordinate(a.x) << ',' << ScriptCoordinate(a.y) << ' ' << ScriptCoordinate(b.x) << ','
          << ScriptCoordinate(b.y) << ' ' << kCrLf;
    }
  }

  layer.ScriptConversion = false;
  // The sink was built on the script file's stream, so it goes before the file is committed.
  layer.scriptSink.reset();
  const bool ok = layer.scriptFile.commit();
  if (!ok) layer.fileError = Utf8ToCp1252(layer.scriptFile.error());
  return ok;
}

}  // namespace tavo

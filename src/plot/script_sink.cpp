/*
 * Writes each drawing call at once as a text line to the stream, with no buffering of its own.
 * Coordinates pass through Point and Num so that they share one number format, and WriteLine adds
 * the line end.
 */
#include "plot/script_sink.h"

#include "plot/tick_scaling.h"

namespace tavo {

namespace {
std::string Num(double v) { return StrReal(v, 6, 4); }
std::string Point(double x, double y) { return Num(x) + "," + Num(y); }
}  // namespace

std::string LineTypeLine(const std::string& dialect, PlotLineType type, const char* letter) {
  const char* command = dialect == kDefaultAcadDialect ? "LINIENTYP " : "LINIENTP ";
  return std::string(command) + letter + " " + LineTypeName(type) + " ";
}

// Keeps references to out and metrics, so both must outlive the sink; the dialect is held by
// value.
ScriptPlotSink::ScriptPlotSink(std::ostream& out, PlotTextMetrics& metrics, std::string dialect)
    : out_(out), metrics_(metrics), dialect_(std::move(dialect)) {}

void ScriptPlotSink::WriteLine(const std::string& line) { out_ << line << "\r\n"; }

void ScriptPlotSink::Line(PlotPixel a, PlotPixel b) {
  WriteLine("LINIE " + Point(a.x, a.y) + " " + Point(b.x, b.y) + " ");
}

void ScriptPlotSink::Text(PlotPixel at, int horizontal, int vertical, const std::string& text) {
  // A text height of 11 gives 12.
  const double height = metrics_.TextHeight("9") * 12.0 / 11.0;
  const char* j = " ";
  // "M" already anchors at the vertical middle, so the shift below leaves that case out.
  if (horizontal == TextCentre) j = vertical == TextMiddle ? "M" : "Z";
  else if (horizontal == TextRight) j = "R";
  double y = at.y;
  // Script y runs upward, so lowering the text means subtracting: at y = 100 and height 12,
  // hanging text goes to 88 and middle text to 94.
  if (vertical == TextTop) y -= height;
  else if (vertical == TextMiddle && horizontal != TextCentre) y -= height / 2.0;
  WriteLine(std::string("TEXT ") + j + " " + Point(at.x, y) + " " + Num(height) + " " + Num(0) + " " + text);
}

void ScriptPlotSink::FilledTriangle(PlotPixel base1, PlotPixel base2, PlotPixel tip) {
  WriteLine("SOLID " + Point(base1.x, base1.y) + " " + Point(base2.x, base2.y) + " " + Point(tip.x, tip.y) + "  ");
}

void ScriptPlotSink::SetLineType(PlotLineType type) { WriteLine(LineTypeLine(dialect_, type)); }

void ScriptPlotSink::BeginLayer(const std::string& name) { WriteLine("LAYER NE " + name + " SE " + name + " "); }

}  // namespace tavo

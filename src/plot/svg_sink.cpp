/*
 * Turns drawing calls into SVG elements, appended as text to one string that Document wraps in a
 * header, a white background and the closing tag. Elements keep the order of the calls, so later
 * ones paint over earlier ones. Pen, text height and text colour are read when an element is
 * written, so they must be set before the drawing they are meant for. Text converts its string to
 * UTF-8 and hands it to SizedText, which escapes it for XML.
 */
#include "plot/svg_sink.h"

#include <cstdio>
#include <cstdlib>

#include "text/cp1252_text.h"

namespace tavo {

namespace {

// The device's pen patterns (runs of on and off pixels) by line style.
const char* DashArray(int style) {
  // Style 0 and unlisted styles give null; Line then writes no dash attribute and the stroke is
  // solid.
  switch (style) {
    case 1: return "3 3";
    case 2: return "9 6 3 6";
    case 3: return "18 6";
    case 4: return "9 3 3 3 3 3";
    default: return nullptr;
  }
}

std::string Escaped(const std::string& utf8) {
  std::string out;
  // Going byte by byte is enough: the bytes of a multi-byte UTF-8 character are all 0x80 or above
  // and match no case. The unsigned cast below keeps them from counting as control characters
  // where char is signed.
  for (char c : utf8) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default:
        // XML 1.0 has no place for the other control characters.
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t') out += ' ';
        else out += c;
    }
  }
  return out;
}

std::string Number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6g", v);
  return buf;
}

}  // namespace

SvgPlotSink::SvgPlotSink(PlotTextMetrics& metrics, const PlotPalette& palette) : metrics_(metrics), palette_(palette) {}

void SvgPlotSink::SetTextStyle(int font, int direction, int size) {
  metrics_.SetTextStyle(font, direction, size);
  textHeight_ = metrics_.TextHeight("9");
}

std::string SvgPlotSink::Colour(int index) const {
  char buf[8];
  // The index wraps into the 16 entries (17 gives 1, -1 gives 15). The mask holds the number to
  // six digits, which with # and the terminator fill buf exactly.
  std::snprintf(buf, sizeof buf, "#%06X", palette_[static_cast<size_t>(index) & 15] & 0xFFFFFF);
  return buf;
}

void SvgPlotSink::Line(PlotPixel a, PlotPixel b) {
  // Pixel centres; a thick pen covers the pixel below (or right of) the line too, as the device's.
  double ax = a.x + 0.5, ay = a.y + 0.5, bx = b.x + 0.5, by = b.y + 0.5;
  const bool thick = pen_.thickness >= 2;
  if (thick) {
    // A stroke of width 2 centred on row 10 at 10.5 would half cover rows 9 and 11; moved to 11 it
    // fills rows 10 and 11. Exact diagonals and single points shift right.
    if (std::abs(a.x - b.x) > std::abs(a.y - b.y)) {
      ay += 0.5;
      by += 0.5;
    } else {
      ax += 0.5;
      bx += 0.5;
    }
  }
  body_ += "<path d=\"M" + Number(ax) + " " + Number(ay) + "L" + Number(bx) + " " + Number(by) + "\" stroke=\"" +
           Colour(pen_.color) + "\" stroke-width=\"" + (thick ? "2" : "1") + "\"";
  if (const char* dash = DashArray(pen_.style)) body_ += std::string(" stroke-dasharray=\"") + dash + "\"";
  body_ += "/>\n";
}

void SvgPlotSink::Text(PlotPixel at, int horizontal, int vertical, const std::string& text) {
  SizedText(at, horizontal, vertical, Cp1252ToUtf8(text), textHeight_, false);
}

void SvgPlotSink::SizedText(PlotPixel at, int horizontal, int vertical, const std::string& text, int32_t height,
                            bool bold) {
  if (text.find_first_not_of(' ') == std::string::npos) return;
  // The device places the text cell (as high as the font's line) by the justification; the
  // baseline lies at the ascent, about 0.79 of a sans font's line height.
  const double h = height, ascent = 0.79 * h;
  // For height 20 at y 100 the baseline comes to 95.8 for bottom, 105.8 for middle and 115.8 for
  // top.
  double top = at.y - h;  // bottom
  if (vertical == TextMiddle) top = at.y - h / 2;
  if (vertical == TextTop) top = at.y;
  const char* anchor = horizontal == TextCentre ? "middle" : horizontal == TextRight ? "end" : "start";
  body_ += "<text x=\"" + Number(at.x) + "\" y=\"" + Number(top + ascent) + "\" font-size=\"" + Number(h / 1.15) +
           "\" text-anchor=\"" + anchor + "\" fill=\"" + Colour(textColour >= 0 ? textColour : pen_.color) + "\"" +
           (bold ? " font-weight=\"bold\"" : "") + " xml:space=\"preserve\">" + Escaped(text) + "</text>\n";
}

void SvgPlotSink::FilledTriangle(PlotPixel p, PlotPixel q, PlotPixel r) {
  // The screen draws no filled polygons, so the picture has no arrowheads either.
  if (!filledTriangles) return;
  body_ += "<polygon points=\"" + Number(p.x + 0.5) + "," + Number(p.y + 0.5) + " " + Number(q.x + 0.5) + "," +
           Number(q.y + 0.5) + " " + Number(r.x + 0.5) + "," + Number(r.y + 0.5) + "\" fill=\"" + Colour(pen_.color) +
           "\"/>\n";
}

void SvgPlotSink::SetLineType(PlotLineType type) {
  // Colour survives, but thickness falls back to 1, so a thick pen has to be set after this call.
  pen_.style = type == PlotLineType::Dotted ? 4 : 0;  // the screen's pattern for grid lines
  pen_.thickness = 1;
}

void SvgPlotSink::FilledRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int colour) {
  // Edges lie on pixel borders, hence no half-pixel shift: 10 to 13 covers pixels 10, 11 and 12.
  body_ += "<rect x=\"" + Number(x1) + "\" y=\"" + Number(y1) + "\" width=\"" + Number(x2 - x1) + "\" height=\"" +
           Number(y2 - y1) + "\" fill=\"" + Colour(colour) + "\"/>\n";
}

void SvgPlotSink::Circle(int32_t x, int32_t y, int32_t r) {
  body_ += "<circle cx=\"" + Number(x + 0.5) + "\" cy=\"" + Number(y + 0.5) + "\" r=\"" + Number(r) +
           "\" fill=\"none\" stroke=\"" + Colour(pen_.color) + "\" stroke-width=\"" +
           (pen_.thickness >= 2 ? "2" : "1") + "\"/>\n";
}

// MaxX and MaxY are the last pixel's coordinates, so the size is one more.
std::string SvgPlotSink::Document() const { return Document(0, 0, metrics_.MaxX() + 1, metrics_.MaxY() + 1); }

std::string SvgPlotSink::Document(int32_t x, int32_t y, int32_t width, int32_t height) const {
  const std::string w = Number(width), h = Number(height), x0 = Number(x), y0 = Number(y);
  // The view box has the document's own size, so the scale stays 1:1 and a part is cut out by
  // clipping, with all elements still written.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" + w + "\" height=\"" + h +
         "\" viewBox=\"" + x0 + " " + y0 + " " + w + " " + h + "\" font-family=\"Liberation Sans, Arial, Helvetica, sans-serif\" "
         "stroke-linecap=\"butt\" fill=\"none\">\n"
         "<rect x=\"" + x0 + "\" y=\"" + y0 + "\" width=\"" + w + "\" height=\"" + h + "\" fill=\"#FFFFFF\"/>\n" + body_ +
         "</svg>\n";
}

}  // namespace tavo

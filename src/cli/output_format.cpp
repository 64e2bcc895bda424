/*
 * Formats command results as JSON values or as aligned text. JsonNumber and JsonText make values
 * fit for a document that WriteJsonLine prints, while AlignedTable returns its text to the caller
 * and prints nothing.
 */
#include "cli/output_format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "cli/standard_output.h"
#include "text/cp1252_text.h"
#include "text/text_trim.h"

namespace tavo {

namespace {

size_t Utf8Width(const std::string& s) {
  size_t n = 0;
  // UTF-8 continuation bytes (10xxxxxx) are not counted: the two bytes C3 A4 of an a-umlaut add 1.
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

}  // namespace

ValueOption FormatOption(OutputFormat& format) {
  // The lambda keeps a reference, so format must outlive the returned option.
  return {"--format", [&format](const std::string& v) {
            if (v == "table") format = OutputFormat::Table;
            else if (v == "json") format = OutputFormat::Json;
            else return false;
            return true;
          }};
}

Json JsonNumber(const std::optional<double>& value) {
  // JSON has no NaN or infinity, so these become null like a missing value.
  if (!value || !std::isfinite(*value)) return nullptr;
  return *value;
}

Json JsonText(const std::string& cp1252) { return Cp1252ToUtf8(cp1252); }

bool WriteJsonLine(const Json& document) {
  // Invalid bytes cannot come from the Windows-1252 conversion; replace rather than throw anyway.
  return WriteStandardOutput(document.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n");
}

std::string AlignedTable(const std::vector<std::string>& header, const std::vector<std::vector<std::string>>& rows) {
  std::vector<size_t> width(header.size(), 0);
  for (size_t c = 0; c < header.size(); ++c) width[c] = Utf8Width(header[c]);
  // Cells beyond the header's columns neither widen the table nor get printed.
  for (const auto& row : rows)
    for (size_t c = 0; c < row.size() && c < width.size(); ++c) width[c] = std::max(width[c], Utf8Width(row[c]));
  std::string out;
  auto line = [&](const std::vector<std::string>& cells) {
    std::string text;
    for (size_t c = 0; c < cells.size() && c < width.size(); ++c) {
      if (c > 0) text += "  ";
      text += cells[c];
      // The width is at least that of each printed cell, so the subtraction cannot wrap below
      // zero. In a column 6 wide, "12.5" gets 2 blanks, then the 2 of the column gap.
      if (c + 1 < cells.size()) text.append(width[c] - Utf8Width(cells[c]), ' ');
    }
    out += std::string(TrimRight(text)) + "\n";
  };
  line(header);
  for (const auto& row : rows) line(row);
  return out;
}

std::string TableNumber(double value) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.6g", value);
  return buf;
}

}  // namespace tavo

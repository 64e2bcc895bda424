/*
 * Builds one JSON document from a diagram and its read result: settings, blocks, sources,
 * connections and the reader's problems. Blocks and sources come from two separate passes over the
 * same grid, column by column, and empty cells are left out, so each entry carries its own cell.
 * The names of the kinds come from the two functions passed in.
 */
#include "cli/diagram_json.h"

#include "text/text_trim.h"

namespace tavo {

namespace {

// A cell is written as a pair, column first: column 3, row 5 becomes [3,5].
Json Cell(int col, int row) { return Json::array({col, row}); }

}  // namespace

Json DiagramJson(const std::string& file, const Diagram& g, const DwkReadResult& read,
                 const char* (*blockKindName)(int), const char* (*signalKindName)(int)) {
  Json settings = {{"name", JsonText(g.DiagramName)},
                   {"end_time", g.EndTime},
                   {"step", g.IterationInterval},
                   {"sample_interval", g.SampleInterval},
                   {"time_axis", g.TimeAxisRange},
                   {"y_factor", g.YFactor},
                   {"frequency_input", Cell(g.FreqInputCell.col, g.FreqInputCell.row)},
                   {"frequency_output", Cell(g.FreqOutputCell.col, g.FreqOutputCell.row)}};
  Json blocks = Json::array(), sources = Json::array(), connections = Json::array(), problems = Json::array();
  for (int col = 1; col <= kColumns; ++col) {
    for (int row = 1; row <= kRows; ++row) {
      const ElementCell& c = Element(g, col, row);
      if (c.kind == KindNone) continue;
      Json b = {{"cell", Cell(col, row)},
                {"kind", c.kind},
                {"kind_name", blockKindName(c.kind)},
                {"parameters", {c.param1, c.param2, c.param3}},
                {"mirrored", c.sumRight != 0},
                {"label", JsonText(std::string(TrimRight(c.label)))},
                {"plotted", c.plotSelected != 0}};
      // The style is added only for a plotted block, so readers of the JSON must not expect the
      // key everywhere.
      if (c.plotSelected)
        b["plot_style"] = {{"line_style", c.plotLineStyle}, {"thickness", c.plotThickness}, {"colour", c.plotColor}};
      blocks.push_back(b);
    }
  }
  for (int col = 1; col <= kColumns; ++col) {
    for (int row = 1; row <= kRows; ++row) {
      const SignalCell& s = Signal(g, col, row);
      if (s.kind == SignalNone) continue;
      Json source = {{"cell", Cell(col, row)},
                     {"kind", s.kind},
                     {"kind_name", signalKindName(s.kind)},
                     {"parameters", {s.param1, s.param2, s.param3}}};
      int32_t n = 0;
      // The parameter of a step source is a number that selects a table entry. It is converted to
      // an integer and checked against 1 to kStepAmplitudes before it serves as index; otherwise
      // the key is left out.
      if (s.kind == SignalStep && NearestInt32(s.param1, n) && n >= 1 && n <= kStepAmplitudes)
        source["step_amplitude"] = g.StepAmplitudeTable[n];
      sources.push_back(source);
    }
  }
  // Connections are numbered from 1, so the last one is at ConnectionCount itself.
  for (int i = 1; i <= g.ConnectionCount; ++i) {
    const Connection& k = g.connections[i];
    Json corners = Json::array();
    // The corner list ends at the first column 0 or when it is full; the bound is tested first so
    // that a full list is not read past its end.
    for (int c = 0; c < kMaxCorners && k.corners[c].col != 0; ++c) corners.push_back(Cell(k.corners[c].col, k.corners[c].row));
    connections.push_back({{"from", Cell(k.fromCol, k.fromRow)},
                           {"to", Cell(k.toCol, k.toRow)},
                           {"sign", k.sign < 0 ? "-" : "+"},
                           {"corners", corners}});
  }
  // Holds only the problems the reader listed; problem_count below gives the total, which can be
  // larger.
  for (const DwkReadResult::Problem& p : read.problems) problems.push_back({{"line", p.line}, {"text", JsonText(p.text)}});
  return {{"version", kJsonVersion}, {"file", file},       {"settings", settings},
          {"blocks", blocks},        {"sources", sources}, {"connections", connections},
          {"problems", problems},    {"problem_count", read.problemCount()}, {"clean", read.clean()}};
}

}  // namespace tavo

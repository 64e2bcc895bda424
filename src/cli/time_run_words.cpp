/*
 * Reads the words for a timed run and applies them to a loaded diagram. The option callbacks only
 * fill a TimeRunWords, which they hold by reference, so it must outlive the table;
 * ApplyTimeRunWords later changes the diagram and the simulation state. RefuseTooManySteps reads
 * the end time and step from the diagram, so it belongs after that.
 */
#include "cli/time_run_words.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "cli/exit_status.h"
#include "simulation/element_rules.h"
#include "simulation/simulation_state.h"

namespace tavo {

bool ParseRealText(const std::string& text, double& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  out = std::strtod(text.c_str(), &end);
  // The whole text must be used up, so "1.5x" fails, and a number too large for a double fails as
  // an infinity.
  return end != nullptr && *end == '\0' && std::isfinite(out);
}

bool ParseCellListText(const std::string& text, std::vector<CellRef>& cells) {
  size_t pos = 0;
  // <= rather than < gives a trailing semicolon an empty last part: "2,3;" passes "2,3" and then
  // "" to ParseCellText.
  while (pos <= text.size()) {
    size_t semi = text.find(';', pos);
    if (semi == std::string::npos) semi = text.size();
    CellRef c;
    if (!ParseCellText(text.substr(pos, semi - pos), c)) return false;
    cells.push_back(c);
    pos = semi + 1;
  }
  return !cells.empty();
}

std::vector<ValueOption> TimeRunOptions(TimeRunWords& w) {
  return {
      {"--blocks",
       [&w](const std::string& v) {
         OutputWords& out = w.outputs;
         // A repeated --blocks replaces the earlier cells instead of adding to them.
         out.cells.clear();
         if (v == "chosen") {
           out.blocks = OutputWords::Blocks::Chosen;
           return true;
         }
         if (v == "all") {
           out.blocks = OutputWords::Blocks::All;
           return true;
         }
         out.blocks = OutputWords::Blocks::Cells;
         return ParseCellListText(v, out.cells);
       }},
      {"--end",
       [&w](const std::string& v) {
         w.haveEnd = true;
         return ParseRealText(v, w.end);
       }},
      {"--dt",
       [&w](const std::string& v) {
         w.haveDt = true;
         return ParseRealText(v, w.dt) && w.dt > 0;
       }},
      {"--external",
       [&w](const std::string& v) {
         w.haveExternal = true;
         w.external = v;
         return !v.empty();
       }},
  };
}

int RefuseTooManySteps(const std::string& command, const Diagram& g) {
  if (!(g.IterationInterval > 0) || g.EndTime / g.IterationInterval <= kMaxRunSteps) return -1;
  char text[200];
  std::snprintf(text, sizeof text,
                "Der Lauf br\xE4uchte %.3g Schritte (Endzeitpunkt %.15g, Schrittweite %.15g); h\xF6" "chstens %.0f "
                "Schritte werden gerechnet!",
                std::floor(g.EndTime / g.IterationInterval) + 1, g.EndTime, g.IterationInterval, kMaxRunSteps);
  SayFor(command, text);
  return kExitProblem;
}

int ApplyTimeRunWords(const TimeRunWords& w, const std::string& command, Diagram& g, SimulationState& sim) {
  if (w.haveEnd) g.EndTime = w.end;
  if (w.haveDt) g.IterationInterval = w.dt;
  // Tested after the assignment, so an end time that came with the diagram is checked too.
  if (!std::isfinite(g.EndTime)) {
    SayFor(command, "Der Endzeitpunkt ist keine endliche Zahl!");
    return kExitUsage;
  }
  if (w.haveExternal) {
    sim.externalFileName = w.external;
    sim.externalNamePreset = true;
  }
  for (const CellRef& c : w.outputs.cells) {
    // ValidCell stands first so that Element is not asked for a cell outside the grid.
    if (!ValidCell(c.col, c.row) || !IsSimulatedKind(Element(g, c.col, c.row).kind)) {
      SayFor(command, "Kein Block in Spalte " + std::to_string(c.col) + ", Zeile " + std::to_string(c.row) + "!");
      return kExitUsage;
    }
  }
  return -1;
}

}  // namespace tavo

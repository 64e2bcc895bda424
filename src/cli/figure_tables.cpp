/*
 * Turns finished JSON documents into the German text tables for step figures and stability
 * margins, calculating nothing itself. Both functions collect a header and rows of UTF-8 text and
 * leave the layout to AlignedTable. A document without its result array stands for a file that was
 * not calculated; it gives at most a short row, and the loop goes on. With fileColumn set, header
 * and rows must gain the file name together, or the columns shift.
 */
#include "cli/figure_tables.h"

#include "cli/output_format.h"

namespace tavo {

namespace {

std::string Cell(const Json& v, const char* missing) {
  return v.is_number() ? TableNumber(v.get<double>()) : std::string(missing);
}

std::string FileName(const Json& d) { return d.value("file", std::string()); }

}  // namespace

std::string StepSummaryTable(const std::vector<Json>& documents, bool fileColumn) {
  std::vector<std::string> header = {"Block", "Bezeichnung", "Anfangswert", "Endwert", "Anstiegszeit/s",
                                     "Spitzenwert", "Spitzenzeit/s", "\xC3\x9C" "berschwingen/%",
                                     "Ausregelzeit/s", "Unterschwingen/%"};
  if (fileColumn) header.insert(header.begin(), "Datei");
  std::vector<std::vector<std::string>> rows;
  for (const Json& d : documents) {
    if (!d.contains("blocks")) {
      // Without the file column the row could not name its file, so such a document is left out.
      if (fileColumn) rows.push_back({FileName(d), "-", "nicht gerechnet (siehe Meldungen)"});
      continue;
    }
    for (const Json& b : d["blocks"]) {
      const bool noChange = b.value("no_change", false);
      // Words a missing figure by its cause: with no_change there is no step to measure against. A
      // settling time missing for another reason has its own text further down.
      const char* gap = noChange ? "keine \xC3\x84nderung" : "kein Durchgang";
      std::vector<std::string> row = {
          std::to_string(b["cell"][0].get<int>()) + "," + std::to_string(b["cell"][1].get<int>()),
          b.value("label", std::string()),
          Cell(b["initial"], "-"),
          Cell(b["final"], "-"),
          Cell(b["rise_time"], gap),
          Cell(b["peak"], "-"),
          Cell(b["peak_time"], "-"),
          Cell(b["overshoot_percent"], gap),
          Cell(b["settling_time"], noChange ? gap : "nicht eingeschwungen"),
          Cell(b["undershoot"], gap)};
      if (fileColumn) row.insert(row.begin(), FileName(d));
      rows.push_back(row);
    }
  }
  return AlignedTable(header, rows);
}

std::string MarginsTable(const std::vector<Json>& documents, bool fileColumn) {
  std::vector<std::string> header;
  if (fileColumn) header.push_back("Datei");
  // One header serves all rows, so the unit comes from the first document alone and callers must
  // pass documents that share it. An empty list or a missing unit gives Hz.
  const bool radians = !documents.empty() && documents.front().value("unit", std::string()) == "rad";
  const std::string unit = radians ? "1/s" : "Hz";
  for (const std::string& h : std::vector<std::string>{"Durchtritt/" + unit, "Phasenrand/\xC2\xB0", "Phasen-Durchgang/" + unit,
                        "Amplitudenrand/dB"})
    header.push_back(h);
  std::vector<std::vector<std::string>> rows;
  for (const Json& d : documents) {
    std::vector<std::string> row;
    if (fileColumn) row.push_back(FileName(d));
    if (!d.contains("phase_crossovers")) {
      row.push_back("nicht gerechnet");
      rows.push_back(row);
      continue;
    }
    row.push_back(Cell(d["gain_crossover"], "keiner"));
    row.push_back(Cell(d["phase_margin_deg"], "unendlich"));
    // Several crossovers share one cell, separated by a space; an empty array becomes "keiner".
    std::string crossings;
    for (const Json& w : d["phase_crossovers"]) crossings += (crossings.empty() ? "" : " ") + TableNumber(w.get<double>());
    row.push_back(crossings.empty() ? "keiner" : crossings);
    row.push_back(Cell(d["gain_margin_db"], "unendlich"));
    rows.push_back(row);
  }
  return AlignedTable(header, rows);
}

}  // namespace tavo

/*
 * Lets the user edit the parameters of the block or source at CurrentCell. The cell's kind selects
 * a catalogue entry, whose labels and targets decide which fields appear and which parameter each
 * one edits; OpenParams passes the request to the host's window. The callers write the result back
 * without asking whether it was confirmed, which works because a cancelled window returns the
 * opening values.
 */
#include "editor/param_dialog.h"

#include "diagram/element_catalogue.h"
#include "ui/app_context.h"

namespace tavo {

ParamWindowResult OpenParams(App& app, const std::string& title, const std::string& label1, double value1,
                             const std::optional<std::string>& label2, double value2,
                             const std::optional<std::string>& label3, double value3,
                             const std::string& designation) {
  ParamWindowRequest r;
  r.title = title;
  r.labels = {label1, label2.value_or(""), label3.value_or("")};
  r.values = {value1, value2, value3};
  // Presence decides, not the text: an optional that holds an empty string still shows its field.
  // A hidden field gets no text, but its value stays in the request.
  r.fieldVisible = {true, label2.has_value(), label3.has_value()};
  for (int i = 0; i < 3; ++i) r.shown[i] = r.fieldVisible[i] ? ParamNumberText(r.values[i]) : std::string();
  r.designation = designation.substr(0, kMaxNameLength);
  r.numberKeyUp = ParamFieldKeyUp;
  // Without a host there is no window, so the opening values come back as after a cancel.
  if (!app.dev.host) return {r.values, r.designation, false};
  ParamWindowResult result = app.dev.host->runParamWindow(r);
  // Cut again because the text may have grown in the window.
  result.designation = result.designation.substr(0, kMaxNameLength);
  return result;
}

namespace {

// A null label in the catalogue means that the field is absent; building a std::string from null
// would be undefined.
std::optional<std::string> Label(const char* text) {
  if (!text) return std::nullopt;
  return std::string(text);
}

// Anything other than 1 or 2 selects p3, so callers must sort out target 0 first.
double& Param(double& p1, double& p2, double& p3, int target) { return target == 1 ? p1 : target == 2 ? p2 : p3; }

// Opens the window for an entry over the three parameters and writes the shown fields back.
ParamWindowResult EditByEntry(App& app, const CatalogueEntry& e, const std::string& title, double& p1, double& p2,
                              double& p3, const std::string& designation) {
  // Maps window fields to parameters, with 0 for none. With target1 = 2 and no further labels, the
  // first field shows p2 and its result returns to p2, while p1 and p3 stay untouched.
  const std::array<int, 3> targets = {e.target1, e.label2 ? e.target2 : 0, e.label3 ? e.target3 : 0};
  std::array<double, 3> values{};
  for (int i = 0; i < 3; ++i) values[i] = targets[i] ? Param(p1, p2, p3, targets[i]) : 0.0;
  ParamWindowResult r = OpenParams(app, title, e.label1, values[0], Label(e.label2), values[1], Label(e.label3),
                                   values[2], designation);
  for (int i = 0; i < 3; ++i)
    if (targets[i]) Param(p1, p2, p3, targets[i]) = r.values[i];
  return r;
}

}  // namespace

void ShowElementDialog(App& app) {
  const CellRef c = app.diagram.CurrentCell;
  if (!ValidCell(c.col, c.row)) return;
  ElementCell& cell = Element(app.diagram, c.col, c.row);
  const CatalogueEntry* e = ElementCatalogue(cell.kind);
  if (!e) return;
  ParamWindowResult r = EditByEntry(app, *e, e->title, cell.param1, cell.param2, cell.param3, cell.label);
  // Also runs after a cancel, with the designation the window was opened with.
  cell.label = r.designation;
}

void ShowSourceDialog(App& app) {
  const CellRef c = app.diagram.CurrentCell;
  if (!ValidCell(c.col, c.row)) return;
  SignalCell& cell = Signal(app.diagram, c.col, c.row);
  const CatalogueEntry* e = SourceCatalogue(cell.kind);
  if (!e) return;
  if (cell.kind == SignalStep) {
    int32_t n = 0;
    // A step number that names no table entry has no amplitude to edit.
    if (!NearestInt32(cell.param1, n) || n < 1 || n > kStepAmplitudes) return;
    // The table is indexed by the step number itself, from 1 to kStepAmplitudes. The reference
    // lets the result go straight into the entry, and param2 receives a copy.
    double& amplitude = app.diagram.StepAmplitudeTable[n];
    ParamWindowResult r = OpenParams(app, e->title + std::to_string(n), e->label1, amplitude, std::nullopt, 0,
                                     std::nullopt, 0, "");
    amplitude = r.values[0];
    cell.param2 = r.values[0];
    // Stores the whole number that picked the entry, so param1 and the table index agree exactly.
    cell.param1 = n;
    return;
  }
  EditByEntry(app, *e, e->title, cell.param1, cell.param2, cell.param3, "");
}

}  // namespace tavo

/*
 * Loads and saves diagrams and tells whether the one in memory has changed since. A change is
 * found by writing the diagram to text and comparing that with app.files.savedText, which each
 * successful load or save here renews, so no edit has to set a flag.
 */
#include "ui/diagram_files.h"

#include "device/host.h"
#include "device/screen_device.h"
#include "diagram/dwk_file.h"
#include "diagram/dwk_format.h"
#include "text/cp1252_text.h"
#include "ui/app_context.h"

namespace tavo {
namespace {

std::string SavedText(const Diagram& g) {
  Diagram copy = g;  // the writer cuts the name in memory
  std::string text;
  WriteDiagram(copy, text);
  return text;
}

// The file's name without its folder and extension, at most as long as a diagram name.
std::string DiagramNameOf(const std::string& path) {
  std::string name = FileBaseName(path);
  // Only the last extension goes: "plan.v2.dwk" gives "plan.v2". A dot in first place stays, as
  // the name would otherwise be empty.
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name.substr(0, 30);
}

}  // namespace

void RememberDiagramAsSaved(App& app) { app.files.savedText = SavedText(app.diagram); }

bool DiagramChanged(const App& app) { return SavedText(app.diagram) != app.files.savedText; }

bool MayDiscardDiagram(App& app) {
  if (!DiagramChanged(app)) return true;
  return !app.dev.host || app.dev.host->askYesNo(kDiscardQuestion);
}

void ReportSaveFailure(App& app, const std::string& path, const std::string& reason) {
  ErrorPopup(app.dev, " Die Datei " + FileBaseName(path) + " konnte nicht gespeichert werden! " +
                          Utf8ToCp1252(reason) + " ");
}

bool ReadDiagram(App& app, const std::string& path) {
  DwkReadResult result;
  if (!ReadDiagramFile(path, app.diagram, result)) return false;
  // Reached only after a successful read, so a file that cannot be opened leaves this state
  // matching the diagram still held.
  app.files.loadedWithProblems = result.clean() ? std::string() : path;
  app.files.unnamed = false;
  RememberDiagramAsSaved(app);
  if (!result.clean()) ErrorPopup(app.dev, ReadProblemMessage(result));
  return true;
}

bool SaveDiagram(App& app, const std::string& path) {
  std::string error;
  const std::string kept = app.diagram.DiagramName;
  if (app.files.unnamed && !DiagramNameOf(path).empty()) app.diagram.DiagramName = DiagramNameOf(path);
  if (WriteDiagramFile(app.diagram, path, error)) {
    app.files.unnamed = false;
    RememberDiagramAsSaved(app);
    return true;
  }
  // A failed save leaves the diagram under its old name. unnamed stays set too, so the next
  // attempt takes the name from the path given then.
  app.diagram.DiagramName = kept;
  ReportSaveFailure(app, path, error);
  return false;
}

bool LoadDiagramFile(App& app, const std::string& path) {
  if (!ReadDiagram(app, path)) {
    // The caption names the diagram shown, so it stays as it was.
    ErrorPopup(app.dev, OpenFailureMessage(path));
    return false;
  }
  if (app.dev.host) app.dev.host->setCaption(DiagramCaption(path));
  return true;
}

// False also when the one argument could not be loaded, which LoadDiagramFile has then already
// reported.
bool LoadDiagramFromCommandLine(App& app) {
  Host* host = app.dev.host;
  if (!host || host->argumentCount() != 1) return false;
  return LoadDiagramFile(app, host->argument(0));
}

}  // namespace tavo

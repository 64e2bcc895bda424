#include "ui/diagram_files.h"

#include "device/screen_device.h"
#include "diagram/dwk_file.h"
#include "text/cp1252_text.h"
#include "ui/app_context.h"

namespace tavo {

void ReportSaveFailure(App& app, const std::string& path, const std::string& reason) {
  ErrorPopup(app.dev, " Die Datei " + FileBaseName(path) + " konnte nicht gespeichert werden! " +
                          Utf8ToCp1252(reason) + " ");
}

bool ReadDiagram(App& app, const std::string& path) {
  DwkReadResult result;
  if (!ReadDiagramFile(path, app.diagram, result)) return false;
  app.files.loadedWithProblems = result.clean() ? std::string() : path;
  if (!result.clean()) ErrorPopup(app.dev, ReadProblemMessage(result));
  return true;
}

bool SaveDiagram(App& app, const std::string& path) {
  std::string error;
  if (WriteDiagramFile(app.diagram, path, error)) return true;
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

bool LoadDiagramFromCommandLine(App& app) {
  Host* host = app.dev.host;
  if (!host || host->argumentCount() != 1) return false;
  return LoadDiagramFile(app, host->argument(0));
}

}  // namespace tavo

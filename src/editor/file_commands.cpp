#include "editor/file_commands.h"

#include <unistd.h>

#include <string>

#include "device/host.h"
#include "device/screen_device.h"
#include "text/output_file.h"
#include "ui/app_context.h"
#include "view/main_frame.h"
#include "ui/diagram_files.h"
#include "ui/file_window.h"
#include "ui/pointer.h"
#include "view/diagram_view.h"

namespace tavo {
namespace {

const char* const kDiagramFilter = "Blockschaltbild (*.dwk)|*.dwk";

}  // namespace

void LoadCommand(App& app) {
  Host* host = app.dev.host;
  if (!host) return;
  FileWindowRequest r = ConfiguredRequest(FileWindowMode::Load, "Blockschaltbild laden", kDiagramFilter);
  r.nameVisible = false;
  r.saveVisible = false;
  const std::string path = host->runFileWindow(r);
  if (path.empty()) return;
  // A file that cannot be read replaces nothing, so it needs no question; the load reports it. A
  // pipe is not opened for the question, which would wait for its writer.
  std::string reason;
  const int fd = OpenRegularFile(path, reason);
  if (fd >= 0) ::close(fd);
  if (fd >= 0 && !MayDiscardDiagram(app)) return;
  if (LoadDiagramFile(app, path)) ShowLoadedDiagram(app);
}

void SaveCommand(App& app) {
  Host* host = app.dev.host;
  if (!host) return;
  FileWindowRequest r = ConfiguredRequest(FileWindowMode::Save, "Blockschaltbild speichern", kDiagramFilter);
  r.nameVisible = r.saveVisible = r.cancelVisible = true;
  std::string unused;
  r.save = [&app, &unused](std::string& text) { return FileWindowSave(app, FileWindowMode::Save, text, unused); };
  host->runFileWindow(r);
}

void DirectoryCommand(App& app) {
  Host* host = app.dev.host;
  if (!host) return;
  ZoomFit(app);
  FileWindowRequest r;  // no mode, not configured: as the last use left it
  host->runFileWindow(r);
  Device& d = app.dev;
  HidePointer(app);
  SetViewPort(d, 0, 0, MaxX(d), MaxY(d), false);
  ClearViewPort(d);
  DrawWholeScreen(app);
  ShowPointer(app, app.mouse.x, app.mouse.y);
}

}  // namespace tavo

#include "cli/pictures/picture_commands.h"

#include <QGuiApplication>

#include <clocale>
#include <cstdlib>

#include "cli/exit_status.h"
#include "cli/pictures/freq_pictures.h"
#include "cli/pictures/plot_command.h"
#include "cli/pictures/render_command.h"
#include "cli/pictures/surface_picture.h"
#include "device/runtime_folder.h"

namespace tavo {

int RunPictureCommand(const std::string& command, int argc, char** argv, const std::vector<std::string>& rest) {
  // The device measures and draws text with Qt Gui; no display is needed.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  EnsureRuntimeFolder();
  QGuiApplication qt(argc, argv);
  // Qt adopts the user's locale; numbers keep the point as decimal separator.
  std::setlocale(LC_NUMERIC, "C");
  if (command == "plot") return RunPlotCommand(rest);
  if (command == "freq") return RunFreqPictureCommand(rest);
  if (command == "surface") return RunSurfacePictureCommand(rest);
  if (command == "render") return RunRenderCommand(rest);
  return kExitUsage;
}

}  // namespace tavo

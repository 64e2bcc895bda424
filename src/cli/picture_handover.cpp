/*
 * Swaps the running process for the tavo-pictures program in the same folder, so code after execv
 * runs only when the start failed.
 */
#include "cli/picture_handover.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/exit_status.h"
#include "cli/own_program.h"

namespace tavo {

int HandOverToPictures(char** argv) {
  std::string path = OwnProgramPath();
  if (path.empty()) {
    std::fprintf(stderr, "tavo-cli: Das eigene Programm ist nicht zu finden (%s)\n", std::strerror(errno));
    return kExitUsage;
  }
  path = path.substr(0, path.find_last_of('/') + 1) + "tavo-pictures";
  // execv discards whatever stdio still holds in its buffer, so pending output is flushed first.
  std::fflush(stdout);
  ::execv(path.c_str(), argv);
  std::fprintf(stderr, "tavo-cli: %s kann nicht gestartet werden (%s)\n", path.c_str(), std::strerror(errno));
  return kExitUsage;
}

}  // namespace tavo

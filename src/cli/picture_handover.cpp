#include "cli/picture_handover.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/exit_status.h"

namespace tavo {

int HandOverToPictures(char** argv) {
  // The program is found beside the running one, never through PATH.
  char self[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) {
    std::fprintf(stderr, "tavo-cli: Das eigene Programm ist nicht zu finden (%s)\n", std::strerror(errno));
    return kExitUsage;
  }
  std::string path(self, static_cast<size_t>(n));
  path = path.substr(0, path.find_last_of('/') + 1) + "tavo-pictures";
  std::fflush(stdout);
  ::execv(path.c_str(), argv);
  std::fprintf(stderr, "tavo-cli: %s kann nicht gestartet werden (%s)\n", path.c_str(), std::strerror(errno));
  return kExitUsage;
}

}  // namespace tavo

/*
 * Finds the running executable through Linux's /proc/self/exe link, using readlink's length
 * because it adds no terminator.
 */
#include "cli/own_program.h"

#include <unistd.h>

#include <climits>

namespace tavo {

std::string OwnProgramPath() {
  char self[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  return n > 0 ? std::string(self, static_cast<size_t>(n)) : std::string();
}

}  // namespace tavo

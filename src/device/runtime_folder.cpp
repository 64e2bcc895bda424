#include "device/runtime_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace tavo {

void EnsureRuntimeFolder() {
  if (std::getenv("XDG_RUNTIME_DIR")) return;
  const std::string path = "/tmp/runtime-" + std::to_string(::getuid());
  ::mkdir(path.c_str(), 0700);
  struct stat st {};
  // Only a folder of our own that nobody else can enter will do; otherwise Qt picks its own.
  if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return;
  if ((st.st_mode & 0777) != 0700 && ::chmod(path.c_str(), 0700) != 0) return;
  ::setenv("XDG_RUNTIME_DIR", path.c_str(), 0);
}

}  // namespace tavo

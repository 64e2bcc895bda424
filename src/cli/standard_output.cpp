/*
 * Guards the standard streams at start-up, then keeps the first write error in one process-wide
 * variable until the final call turns it into a message and an exit status.
 */
#include "cli/standard_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cli/exit_status.h"

namespace tavo {

namespace {

// The first reason a write to stdout failed; stdout is process-wide, and so is its failure.
int firstWriteError = 0;

void Remember(int error) {
  // Zero means no failure yet, so an error without an errno is stored as EIO.
  if (firstWriteError == 0) firstWriteError = error != 0 ? error : EIO;
}

}  // namespace

void ReserveStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // open returns the lowest free descriptor, usually fd itself; dup2 is needed only when it
    // differs.
    int null = ::open("/dev/null", O_RDONLY);
    if (null >= 0 && null != fd) {
      ::dup2(null, fd);
      ::close(null);
    }
  }
}

bool WriteStandardOutput(std::string_view bytes) {
  if (bytes.empty()) return true;
  errno = 0;
  if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size()) return true;
  Remember(errno);
  return false;
}

int FinishStandardOutput(int status) {
  errno = 0;
  if (std::fflush(stdout) != 0) Remember(errno);
  // Catches failures that stdio recorded earlier, even if the flush succeeds.
  if (std::ferror(stdout)) Remember(errno);
  errno = 0;
  if (std::fclose(stdout) != 0) Remember(errno);
  if (firstWriteError == 0) return status;
  std::fprintf(stderr, "tavo-cli: Die Ausgabe kann nicht geschrieben werden: %s\n", std::strerror(firstWriteError));
  return kExitUsage;
}

}  // namespace tavo

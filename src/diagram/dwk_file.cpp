// Files for the .dwk reader and writer: whole-file reads and atomic saves.
#include "diagram/dwk_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>


namespace tavo {

namespace {

// Far above the largest diagram the model can hold (a few hundred lines); a bigger file is no
// diagram, and reading it whole would only fill the memory.
constexpr off_t kMaxDiagramFileBytes = 16 << 20;

// Reads a regular file whole. A pipe or a device is refused without waiting for it (opening a pipe
// with no writer would block). On failure reason holds the system's error text.
bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& reason) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    reason = std::strerror(errno);
    return false;
  }
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0;
  if (!ok) {
    reason = std::strerror(errno);
  } else if (S_ISDIR(st.st_mode)) {
    reason = std::strerror(EISDIR);
    ok = false;
  } else if (!S_ISREG(st.st_mode)) {
    reason = "keine gew\xC3\xB6hnliche Datei";
    ok = false;
  } else if (st.st_size > kMaxDiagramFileBytes) {
    reason = "gr\xC3\xB6\xC3\x9F" "er als " + std::to_string(kMaxDiagramFileBytes >> 20) + " MB";
    ok = false;
  }
  bytes.clear();
  char buf[65536];
  while (ok) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      reason = std::strerror(errno);
      ok = false;
    } else if (n == 0) {
      break;
    } else if (bytes.size() + static_cast<size_t>(n) > static_cast<size_t>(kMaxDiagramFileBytes)) {
      reason = "gr\xC3\xB6\xC3\x9F" "er als " + std::to_string(kMaxDiagramFileBytes >> 20) + " MB";  // it grew
      ok = false;
    } else {
      bytes.append(buf, static_cast<size_t>(n));
    }
  }
  ::close(fd);
  if (!ok) bytes.clear();
  return ok;
}

}  // namespace

std::string FileBaseName(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string OpenFailureMessage(const std::string& path) {
  // \xF6 is o-umlaut.
  return " Die Datei " + FileBaseName(path) + " kann nicht ge\xF6" "ffnet werden! ";
}

bool ReadDiagramFile(const std::string& path, Diagram& g, DwkReadResult& result, std::string* reason) {
  std::string bytes, why;
  if (!ReadWholeFile(path, bytes, why)) {
    result = DwkReadResult{};
    if (reason) *reason = why;
    return false;
  }
  ParseDiagram(bytes, g, result);
  return true;
}

namespace {

// The file a save lands in: a symbolic link is followed to the file it names, so the link stays a
// link (as editors keep it). Empty when the links go round in circles.
std::string SaveTarget(const std::string& path) {
  namespace fs = std::filesystem;
  fs::path p(path);
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(p, ec))) return p.string();
    fs::path next = fs::read_symlink(p, ec);
    if (ec) return p.string();
    p = next.is_absolute() ? next : p.parent_path() / next;
  }
  return {};
}

}  // namespace

bool WriteDiagramFile(Diagram& g, const std::string& path, std::string& error) {
  namespace fs = std::filesystem;
  std::string bytes;
  WriteDiagram(g, bytes);

  const std::string resolved = SaveTarget(path);
  if (resolved.empty()) {
    error = path + ": zu viele symbolische Verweise hintereinander";
    return false;
  }
  fs::path target(resolved);
  fs::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  std::error_code ec;
  const fs::file_status existing = fs::symlink_status(target, ec);
  if (fs::is_directory(existing)) {
    error = path + " ist ein Verzeichnis";
    return false;
  }
  // A pipe or a device would be replaced by a plain file; refuse rather than destroy it.
  if (fs::exists(existing) && !fs::is_regular_file(existing)) {
    error = path + " ist keine gew\xC3\xB6hnliche Datei";
    return false;
  }
  std::string temp = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  int fd = mkstemp(temp.data());
  if (fd < 0) {
    error = "In " + folder.string() + " kann keine Datei angelegt werden: " + std::strerror(errno);
    return false;
  }
  // The new file gets the old one's permissions, or those a newly created file would get.
  struct stat st {};
  mode_t mode;
  if (::stat(resolved.c_str(), &st) == 0) {
    mode = st.st_mode & 07777;
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  bool ok = ::fchmod(fd, mode) == 0;
  size_t done = 0;
  while (ok && done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  ok = ok && done == bytes.size() && ::fsync(fd) == 0;
  int saved = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    saved = errno;
  }
  if (ok && std::rename(temp.c_str(), resolved.c_str()) != 0) {
    ok = false;
    saved = errno;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    error = path + " kann nicht geschrieben werden: " + std::strerror(saved);
    return false;
  }
  return true;
}

std::string DiagramCaption(const std::string& path) {
  return "tAVoDOS        Aktuelles Blockschaltbild: " + FileBaseName(path);
}

}  // namespace tavo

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

bool ReadWholeFile(const std::string& path, std::string& bytes) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return false;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  bytes.clear();
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
  bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

}  // namespace

std::string FileBaseName(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool ReadDiagramFile(const std::string& path, Diagram& g, DwkReadResult& result) {
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) {
    result = DwkReadResult{};
    return false;
  }
  ParseDiagram(bytes, g, result);
  return true;
}

bool WriteDiagramFile(Diagram& g, const std::string& path, std::string& error) {
  namespace fs = std::filesystem;
  std::string bytes;
  WriteDiagram(g, bytes);

  fs::path target(path);
  fs::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  std::error_code ec;
  if (fs::is_directory(target, ec)) {
    error = path + " is a folder";
    return false;
  }
  std::string temp = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  int fd = mkstemp(temp.data());
  if (fd < 0) {
    error = "cannot create a file in " + folder.string() + ": " + std::strerror(errno);
    return false;
  }
  // The new file gets the old one's permissions, or those a newly created file would get.
  struct stat st {};
  mode_t mode;
  if (::stat(path.c_str(), &st) == 0) {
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
  if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
    ok = false;
    saved = errno;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    error = "cannot write " + path + ": " + std::strerror(saved);
    return false;
  }
  return true;
}

std::string DiagramCaption(const std::string& path) {
  return "tAVoDOS        Aktuelles Blockschaltbild: " + FileBaseName(path);
}

}  // namespace tavo

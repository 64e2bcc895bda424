/*
 * Writes a file through a temporary one beside the target, which takes over the target's name only
 * in commit, and reads regular files by offset. After open, bytes gather in a buffer that
 * flushPending empties into the temporary file; discard removes that file unless it was committed.
 * The first write error is kept in failure_: later appends then do nothing, and commit reports it
 * and gives up. The reading functions work with pread, so they neither use nor move the
 * descriptor's own position.
 */
#include "text/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace tavo {

namespace {

namespace fs = std::filesystem;

const char* const kNotRegular = " ist keine gew\xC3\xB6hnliche Datei";

// The file a write lands in: a symbolic link is followed to the file it names, so the link stays a
// link (as editors keep it). Empty when the links go round in circles.
std::string WriteTarget(const std::string& path) {
  fs::path p(path);
  // The limit ends a circle of links. A path that does not exist is no link, so a dangling link
  // yields the name it points to.
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(p, ec))) return p.string();
    fs::path next = fs::read_symlink(p, ec);
    if (ec) return p.string();
    // A relative link counts from the folder that holds it: a/link naming b.txt leads to a/b.txt.
    p = next.is_absolute() ? next : p.parent_path() / next;
  }
  return {};
}

// The mode a file newly created here would get; umask can only be read by setting it.
mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  // With a mask of 022 this gives 0644.
  return 0666 & ~mask;
}

// write may take only part of the data, so the loop goes on with the rest and repeats a call
// broken off by a signal. A result of 0 counts as a full disk, which keeps the loop from spinning.
bool WriteFully(int fd, const char* data, size_t size, int& error) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = n < 0 ? errno : ENOSPC;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

std::string TooLarge(size_t maxBytes) {
  // The literal is split before "er" because the hex escape would otherwise take in the e.
  return maxBytes >= (1u << 20) ? "gr\xC3\xB6\xC3\x9F" "er als " + std::to_string(maxBytes >> 20) + " MB"
                                : "gr\xC3\xB6\xC3\x9F" "er als " + std::to_string(maxBytes) + " Byte";
}

}  // namespace

OutputFile::OutputFile() : stream_(this) { setp(buffer_, buffer_ + sizeof buffer_); }

OutputFile::~OutputFile() {
  discard();
  closeHandle();
}

void OutputFile::closeHandle() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

// Once committed, the file and its descriptor are left alone and only the buffer is emptied.
void OutputFile::discard() {
  if (fd_ >= 0 && !committed_) {
    ::unlink(temporary_.c_str());
    closeHandle();
  }
  setp(buffer_, buffer_ + sizeof buffer_);
}

bool OutputFile::open(const std::string& path, FileUse use) {
  discard();
  // Needed after discard, which leaves the descriptor of a committed file open.
  closeHandle();
  path_ = path;
  use_ = use;
  committed_ = false;
  failure_ = 0;
  error_.clear();
  stream_.clear();
  target_ = WriteTarget(path);
  if (target_.empty()) {
    error_ = path + ": zu viele symbolische Verweise hintereinander";
    return false;
  }
  fs::path target(target_);
  fs::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  std::error_code ec;
  const fs::file_status existing = fs::symlink_status(target, ec);
  existed_ = fs::exists(existing);
  if (fs::is_directory(existing)) {
    error_ = path + " ist ein Verzeichnis";
    return false;
  }
  // A pipe or a device would be replaced by a plain file; refuse rather than destroy it.
  if (existed_ && !fs::is_regular_file(existing)) {
    error_ = path + kNotRegular;
    return false;
  }
  // The same folder keeps the later rename within one file system. mkostemp replaces the X's in
  // place, so temporary_ then holds the real name.
  temporary_ = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  fd_ = ::mkostemp(temporary_.data(), O_CLOEXEC);
  if (fd_ < 0) {
    error_ = "In " + folder.string() + " kann keine Datei angelegt werden: " + std::strerror(errno);
    return false;
  }
  // The new file gets the old one's permissions, or those a newly created file would get.
  struct stat st {};
  // mkostemp creates the file for its owner alone, so the mode must be set explicitly.
  const mode_t mode = ::stat(target_.c_str(), &st) == 0 ? (st.st_mode & 07777) : NewFileMode();
  if (::fchmod(fd_, mode) != 0) fail(errno);
  return true;
}

// Keeps the first error, since later ones are often its consequences, and sets badbit so that
// users of the stream notice it too.
void OutputFile::fail(int error) {
  if (failure_ == 0) failure_ = error ? error : EIO;
  stream_.setstate(std::ios::badbit);
}

bool OutputFile::flushPending() {
  // Counted before setp, which resets the pointers but leaves the bytes in place for the write
  // below. Bytes of a failed write are not tried again.
  const size_t pending = static_cast<size_t>(pptr() - pbase());
  setp(buffer_, buffer_ + sizeof buffer_);
  if (pending == 0 || failure_ != 0 || fd_ < 0) return failure_ == 0 && fd_ >= 0;
  int error = 0;
  if (!WriteFully(fd_, buffer_, pending, error)) fail(error);
  return failure_ == 0;
}

// The flush makes room for c. Called with eof it only flushes, and not_eof turns that into a
// success value.
int OutputFile::overflow(int c) {
  if (!flushPending()) return traits_type::eof();
  if (c != traits_type::eof()) {
    *pptr() = static_cast<char>(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

std::streamsize OutputFile::xsputn(const char* s, std::streamsize n) {
  append(std::string_view(s, static_cast<size_t>(n)));
  return failure_ == 0 ? n : 0;
}

void OutputFile::append(std::string_view bytes) {
  if (!writing() || failure_ != 0) return;
  if (bytes.size() <= static_cast<size_t>(epptr() - pptr())) {
    std::memcpy(pptr(), bytes.data(), bytes.size());
    pbump(static_cast<int>(bytes.size()));
    return;
  }
  // What is pending must go out first to keep the bytes in order. A block smaller than the buffer
  // is then buffered, a larger one written directly.
  if (!flushPending()) return;
  if (bytes.size() < sizeof buffer_) {
    std::memcpy(pptr(), bytes.data(), bytes.size());
    pbump(static_cast<int>(bytes.size()));
    return;
  }
  int error = 0;
  if (!WriteFully(fd_, bytes.data(), bytes.size(), error)) fail(error);
}

bool OutputFile::writeAt(uint64_t offset, const void* data, size_t size) {
  // The flush puts buffered bytes into the file before any of them can be overwritten. pwrite
  // leaves the file position alone, so appending continues where it was.
  if (fd_ < 0 || !flushPending()) return false;
  int error = 0;
  if (rewriteFlushed(offset, data, size, error)) return true;
  fail(error);
  return false;
}

bool OutputFile::readAt(uint64_t offset, void* data, size_t size) {
  if (fd_ < 0 || (writing() && !flushPending())) return false;
  int error = 0;
  return readFlushed(offset, data, size, error);
}

bool OutputFile::rewriteFlushed(uint64_t offset, const void* data, size_t size, int& error) const {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::pwrite(fd_, p, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = n < 0 ? errno : ENOSPC;
      return false;
    }
    p += n;
    offset += static_cast<uint64_t>(n);
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool OutputFile::readFlushed(uint64_t offset, void* data, size_t size, int& error) const {
  char* p = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t n = ::pread(fd_, p, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // The file ended before size bytes were read; a partial read counts as a failure.
      error = n < 0 ? errno : EIO;
      return false;
    }
    p += n;
    offset += static_cast<uint64_t>(n);
    size -= static_cast<size_t>(n);
  }
  return true;
}

uint64_t OutputFile::size() {
  if (fd_ < 0) return 0;
  if (writing()) flushPending();
  struct stat st {};
  return ::fstat(fd_, &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

// The order matters: all bytes are flushed, for FileUse::Keep also forced to disk, and only then
// does the rename replace the target in one step. Until then the old file is untouched. A repeated
// call after success does nothing.
bool OutputFile::commit() {
  if (fd_ < 0) {
    // A message left by open says more and is kept.
    if (error_.empty()) error_ = path_ + " kann nicht geschrieben werden: " + std::strerror(EBADF);
    return false;
  }
  if (committed_) return true;
  flushPending();
  if (failure_ == 0 && use_ == FileUse::Keep && ::fsync(fd_) != 0) fail(errno);
  if (failure_ == 0 && std::rename(temporary_.c_str(), target_.c_str()) != 0) fail(errno);
  if (failure_ != 0) {
    error_ = path_ + " kann nicht geschrieben werden: " + std::strerror(failure_);
    if (existed_) error_ += "; die bisherige Datei bleibt unver\xC3\xA4ndert";
    // This closes the descriptor, so another commit ends in the first branch and keeps this
    // message.
    discard();
    return false;
  }
  committed_ = true;
  return true;
}

HandleInput::HandleInput(int fd) : std::istream(static_cast<std::streambuf*>(this)), fd_(fd) {
  // An empty get area sends the first read to underflow.
  setg(buffer_, buffer_, buffer_);
}

// next_ is the file offset just behind the buffered block. A read error ends the input just as the
// end of the file does.
int HandleInput::underflow() {
  if (gptr() < egptr()) return std::char_traits<char>::to_int_type(*gptr());
  for (;;) {
    const ssize_t n = ::pread(fd_, buffer_, sizeof buffer_, static_cast<off_t>(next_));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::char_traits<char>::eof();
    next_ += static_cast<uint64_t>(n);
    setg(buffer_, buffer_, buffer_ + n);
    return std::char_traits<char>::to_int_type(*gptr());
  }
}

// Dropping the buffer is enough, as the next read starts at next_; a position past the end shows
// only then.
std::streampos HandleInput::seekpos(std::streampos position, std::ios::openmode) {
  if (position < 0) return std::streampos(std::streamoff(-1));
  next_ = static_cast<uint64_t>(static_cast<std::streamoff>(position));
  setg(buffer_, buffer_, buffer_);
  return position;
}

std::streampos HandleInput::seekoff(std::streamoff offset, std::ios::seekdir direction, std::ios::openmode which) {
  // Unread bytes are subtracted: with next_ at 4096 and 1000 bytes unread, the position is 3096.
  const std::streamoff here = static_cast<std::streamoff>(next_) - (egptr() - gptr());
  if (direction == std::ios::beg) return seekpos(std::streampos(offset), which);
  if (direction == std::ios::cur)
    return offset == 0 ? std::streampos(here) : seekpos(std::streampos(here + offset), which);
  return std::streampos(std::streamoff(-1));
}

bool WriteWholeFile(const std::string& path, std::string_view bytes, std::string& error, FileUse use) {
  OutputFile out;
  if (out.open(path, use)) {
    out.append(bytes);
    if (out.commit()) return true;
  }
  // When commit is not reached or fails, the temporary file is gone by the time out is destroyed.
  error = out.error();
  return false;
}

int OpenRegularFile(const std::string& path, std::string& reason) {
  // O_NONBLOCK keeps the open from waiting on a pipe without a writer. The type is then checked on
  // the descriptor, so what was checked is what gets read. The caller must close a returned
  // descriptor.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    reason = std::strerror(errno);
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    reason = std::strerror(errno);
  } else if (S_ISDIR(st.st_mode)) {
    reason = std::strerror(EISDIR);
  } else if (!S_ISREG(st.st_mode)) {
    reason = "keine gew\xC3\xB6hnliche Datei";
  } else {
    return fd;
  }
  ::close(fd);
  return -1;
}

// Reads from offset 0 whatever the descriptor's position and leaves it open. The size is checked
// up front and again for each block; on failure bytes is empty.
bool ReadHandleWhole(int fd, size_t maxBytes, std::string& bytes, std::string& reason) {
  bytes.clear();
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) {
    reason = std::strerror(fd < 0 ? EBADF : errno);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    reason = "keine gew\xC3\xB6hnliche Datei";
    return false;
  }
  if (static_cast<uint64_t>(st.st_size) > maxBytes) {
    reason = TooLarge(maxBytes);
    return false;
  }
  bytes.reserve(static_cast<size_t>(st.st_size));
  char buf[65536];
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(fd, buf, sizeof buf, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      reason = std::strerror(errno);
      bytes.clear();
      return false;
    }
    if (n == 0) return true;
    if (bytes.size() + static_cast<size_t>(n) > maxBytes) {
      reason = TooLarge(maxBytes);  // it grew while being read
      bytes.clear();
      return false;
    }
    bytes.append(buf, static_cast<size_t>(n));
    at += n;
  }
}

bool ReadRegularFile(const std::string& path, size_t maxBytes, std::string& bytes, std::string& reason) {
  bytes.clear();
  const int fd = OpenRegularFile(path, reason);
  if (fd < 0) return false;
  const bool ok = ReadHandleWhole(fd, maxBytes, bytes, reason);
  ::close(fd);
  return ok;
}

}  // namespace tavo

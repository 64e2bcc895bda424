// Files written whole or not at all: the one way the program writes a file.
//
// The bytes go to a unique temporary file in the target's folder, which is renamed over the target
// only when every byte has been written, flushed and checked. So nobody ever reads a half-written
// file, two runs in one folder never mix their bytes (the folder ends with the complete file of one
// of them), and a write that fails leaves the old target as it was.
//
//   open      resolves the target: a symbolic link is followed to the file it names; a target that
//             exists and is no regular file (a folder, a pipe, a device) is refused
//   append    buffered writes, also through stream(); the first failure is kept for commit
//   writeAt   rewrites bytes already written, readAt reads them back (before and after commit)
//   commit    flush, sync (not for scratch files), check, rename over the target; the handle
//             stays open, so the run reads back its own bytes even after another run has replaced
//             the name
//   discard   and the destructor of an output never committed: the temporary file is removed
//
// Messages (error()) are German, UTF-8 like the system's error texts they quote.
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

namespace tavo {

// Scratch files (the hand-over files between the program's own steps) are not synced to the disk:
// losing them in a power cut loses nothing.
enum class FileUse { Keep, Scratch };

class OutputFile : private std::streambuf {
 public:
  OutputFile();
  ~OutputFile() override;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // False with error() when the target is refused or the temporary file cannot be made. An open
  // output is discarded first.
  bool open(const std::string& path, FileUse use = FileUse::Keep);
  // Open and not yet committed or discarded.
  bool writing() const { return fd_ >= 0 && !committed_; }

  void append(std::string_view bytes);
  void append(const void* data, size_t size) { append(std::string_view(static_cast<const char*>(data), size)); }
  std::ostream& stream() { return stream_; }
  // False once a write has failed (the failure is reported again by commit).
  bool good() const { return failure_ == 0 && writing(); }
  // Writes the buffered bytes now, so that a failure shows before another file is committed.
  bool flush() { return writing() && flushPending(); }

  // At a byte offset of what was written (pending bytes are written first).
  bool writeAt(uint64_t offset, const void* data, size_t size);
  bool readAt(uint64_t offset, void* data, size_t size);
  // The same for several threads at once on bytes already written and flushed: nothing of the
  // output changes but the file's bytes, and a failure is not kept, its errno goes to error.
  bool rewriteFlushed(uint64_t offset, const void* data, size_t size, int& error) const;
  bool readFlushed(uint64_t offset, void* data, size_t size, int& error) const;
  // Keeps such a failure for commit, as if the output's own write had met it.
  void keepFailure(int error) { fail(error); }
  // The bytes written so far, after the pending ones.
  uint64_t size();

  bool commit();
  void discard();

  // The open file (also after commit), -1 when there is none.
  int handle() const { return fd_; }
  const std::string& path() const { return path_; }
  const std::string& error() const { return error_; }

 private:
  int overflow(int c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  bool flushPending();
  void fail(int error);
  void closeHandle();

  std::string path_;       // as asked, for messages
  std::string target_;     // where the file lands
  std::string temporary_;  // the unique name while it is written
  bool existed_ = false;   // a target was there before
  FileUse use_ = FileUse::Keep;
  int fd_ = -1;
  bool committed_ = false;
  int failure_ = 0;  // the first errno of a failed write
  std::string error_;
  char buffer_[1 << 16];
  std::ostream stream_;
};

// An input stream over an open handle (which the caller keeps), from the file's start; seekg to 0
// starts again. For reading back a file this run wrote without reading it whole into memory.
class HandleInput : private std::streambuf, public std::istream {
 public:
  explicit HandleInput(int fd);

 private:
  int underflow() override;
  std::streampos seekpos(std::streampos position, std::ios::openmode which) override;
  std::streampos seekoff(std::streamoff offset, std::ios::seekdir direction, std::ios::openmode which) override;

  int fd_;
  uint64_t next_ = 0;  // file offset after the buffer
  char buffer_[1 << 16];
};

// The whole file at once through an OutputFile; false with the message in error.
bool WriteWholeFile(const std::string& path, std::string_view bytes, std::string& error,
                    FileUse use = FileUse::Keep);

// Reads a regular file whole from an open handle, from its start: at most maxBytes, more is
// refused. False with the reason (German, UTF-8).
bool ReadHandleWhole(int fd, size_t maxBytes, std::string& bytes, std::string& reason);

// Opens a file for reading without waiting for it: a pipe or a device is refused (opening a pipe
// with no writer would block, a device may never end). -1 with the reason otherwise.
int OpenRegularFile(const std::string& path, std::string& reason);

// Reads a regular file whole; larger than maxBytes is refused.
bool ReadRegularFile(const std::string& path, size_t maxBytes, std::string& bytes, std::string& reason);

}  // namespace tavo

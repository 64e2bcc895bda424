// Files, folders and child processes for tests.
#pragma once

#include <sys/resource.h>

#include <filesystem>
#include <string>
#include <vector>

namespace tavo {

std::string ReadFileBytes(const std::filesystem::path& path);
void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes);

// A fresh folder for the running test, named after it and the process, removed at the end.
struct TestFolder {
  explicit TestFolder(const std::string& prefix);
  ~TestFolder();
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;
  std::filesystem::path path;
};

// A folder made for the scope and entered as the working folder; the scope's end goes back to the
// folder it came from and removes it, also when an assertion returns from the test early.
struct InWorkingFolder {
  explicit InWorkingFolder(std::filesystem::path folder);
  ~InWorkingFolder();
  InWorkingFolder(const InWorkingFolder&) = delete;
  InWorkingFolder& operator=(const InWorkingFolder&) = delete;
  std::filesystem::path path, kept;
};

// The file size limit of this process lowered for one scope: a write past it fails with EFBIG, as
// on a full disk, without a device or a mounted file system.
struct FileSizeLimit {
  explicit FileSizeLimit(rlim_t bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  rlimit kept{};
  void (*oldHandler)(int) = nullptr;
};

// One folder for the whole test process, under the system's temporary folder, removed when the
// process ends: for files that several tests share.
const std::filesystem::path& ProcessScratchFolder();

struct ProgramRun {
  int status = -1;  // exit code, or 128 + signal
  std::string out, err;
};

// Runs a program with its standard output and error captured in files of the given folder.
ProgramRun RunProgram(const std::string& binary, const std::vector<std::string>& args,
                      const std::filesystem::path& scratch);

// As RunProgram, with folder as the program's working folder and scratch; the test's own working
// folder stays as it is.
ProgramRun RunProgramIn(const std::string& binary, const std::vector<std::string>& args,
                        const std::filesystem::path& folder);

// Where a program's standard output goes instead of a file: a path such as /dev/full, or closed.
struct OutputTarget {
  bool closed = false;
  std::string path;
};
// As RunProgram, with standard output sent to target and variables (NAME=VALUE) added to the
// environment; out stays empty.
ProgramRun RunProgramWith(const std::string& binary, const std::vector<std::string>& args,
                          const std::filesystem::path& scratch, const OutputTarget& target,
                          const std::vector<std::string>& environment = {});

// A program started in a working folder of its own choosing and waited for later, so that several
// run side by side. Its standard output and error go to files; an alarm ends it after
// alarmSeconds, so a run that hangs fails the test instead of stopping it.
struct ProgramStart {
  std::string binary;
  std::vector<std::string> args;
  std::filesystem::path folder;   // the working folder
  std::filesystem::path out, err;  // where its standard output and error go
  long fileSizeLimit = 0;          // > 0: a write past this many bytes fails, as on a full disk
  unsigned alarmSeconds = 120;
};
// The process id, or -1 (with a test failure) when it cannot be started.
int StartProgram(const ProgramStart& start);
// The exit code, or 128 + signal.
int WaitProgram(int pid);

}  // namespace tavo

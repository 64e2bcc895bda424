/*
 * Gives tests whole-file reading and writing, scoped changes that destructors undo, and two ways
 * to run child programs. Spawn serves the three RunProgram variants: it redirects the output,
 * waits, and returns the status with the captured text. StartProgram returns right after the fork
 * and leaves the waiting to WaitProgram, so every process id it yields should be passed there
 * once. Both ways report a signal as 128 plus its number.
 */
#include "support/test_files.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include <gtest/gtest.h>

#include <fstream>
#include <utility>
#include <sstream>

extern char** environ;

namespace tavo {

namespace fs = std::filesystem;

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
  ::getrlimit(RLIMIT_FSIZE, &kept);
  // Ignored before the limit drops, since the default action of SIGXFSZ would end the test process
  // at the first oversized write.
  oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit lower = kept;
  // Only the soft limit changes; the untouched hard limit is what allows the destructor to raise
  // it again without privileges.
  lower.rlim_cur = bytes;
  ::setrlimit(RLIMIT_FSIZE, &lower);
}

FileSizeLimit::~FileSizeLimit() {
  ::setrlimit(RLIMIT_FSIZE, &kept);
  std::signal(SIGXFSZ, oldHandler);
}

// A file that can't be opened gives an empty string, just as an empty file does.
std::string ReadFileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFileBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

TestFolder::TestFolder(const std::string& prefix) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info ? info->name() : "none";
  // Parameterised test names contain slashes, which would create nested folders: "Works/0" becomes
  // "Works_0".
  for (char& c : name)
    if (c == '/') c = '_';
  path = fs::temp_directory_path() / (prefix + "_" + std::to_string(::getpid()) + "_" + name);
  // Clears what an earlier process with the same id may have left behind.
  fs::remove_all(path);
  fs::create_directories(path);
}

TestFolder::~TestFolder() {
  std::error_code ec;
  // Gives the owner full access again in case the test took it away, as removal needs it. The
  // error code overloads keep the destructor from throwing.
  fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path, ec);
}

InWorkingFolder::InWorkingFolder(fs::path folder) : path(std::move(folder)), kept(fs::current_path()) {
  fs::create_directories(path);
  fs::current_path(path);
}

InWorkingFolder::~InWorkingFolder() {
  std::error_code ec;
  // Going back comes first: a relative path then names the same folder as at construction, and the
  // folder is no longer in use when removed.
  fs::current_path(kept, ec);
  fs::remove_all(path, ec);
}

const fs::path& ProcessScratchFolder() {
  struct Folder {
    fs::path path = fs::temp_directory_path() / ("tavo_tests_" + std::to_string(::getpid()));
    Folder() { fs::create_directories(path); }
    ~Folder() {
      std::error_code ec;
      fs::remove_all(path, ec);
    }
  };
  // Created on the first call and destroyed at normal process exit. Children made by StartProgram
  // leave through execv or _exit, so they never run this destructor.
  static Folder folder;
  return folder.path;
}

namespace {

ProgramRun Spawn(const std::string& binary, const std::vector<std::string>& args, const fs::path& scratch,
                 const OutputTarget* target, const std::vector<std::string>& environment,
                 const fs::path* workFolder = nullptr) {
  std::vector<std::string> words{binary};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers refer to the strings in words, which must not be changed or resized until the
  // spawn is done.
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  std::vector<std::string> variables(environment);
  for (char** e = environ; *e; ++e) variables.push_back(*e);  // the first of a name wins
  std::vector<char*> envp;
  for (std::string& v : variables) envp.push_back(v.data());
  envp.push_back(nullptr);
  const fs::path outFile = scratch / "stdout.txt", errFile = scratch / "stderr.txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Without a target, output goes to the scratch file; otherwise descriptor 1 is closed or opened
  // on an existing path, which is not created.
  if (!target)
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  else if (target->closed)
    posix_spawn_file_actions_addclose(&actions, 1);
  else
    posix_spawn_file_actions_addopen(&actions, 1, target->path.c_str(), O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // File actions run in the order added, so the output files are opened before the folder changes.
  if (workFolder) posix_spawn_file_actions_addchdir_np(&actions, workFolder->c_str());
  pid_t pid = 0;
  ProgramRun r;
  int rc = posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  EXPECT_EQ(rc, 0) << binary;
  // The status stays -1, which no finished program can produce.
  if (rc != 0) return r;
  int status = 0;
  waitpid(pid, &status, 0);
  // An exit code is passed on as it is; a child ended by signal 11 gives 139.
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  if (!target) r.out = ReadFileBytes(outFile);
  r.err = ReadFileBytes(errFile);
  return r;
}

}  // namespace

int StartProgram(const ProgramStart& start) {
  // Everything the child needs is made before the fork: after it only async-signal-safe calls.
  std::vector<std::string> words{start.binary};
  words.insert(words.end(), start.args.begin(), start.args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const std::string folder = start.folder.string(), out = start.out.string(), err = start.err.string();
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Relative out, err and binary paths are resolved after this change, so they count from
    // start.folder. Exit code 126 means the set-up failed, 127 that execv did.
    if (::chdir(folder.c_str()) != 0) ::_exit(126);
    const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (o < 0 || e < 0 || ::dup2(o, 1) < 0 || ::dup2(e, 2) < 0) ::_exit(126);
    if (start.fileSizeLimit > 0) {
      ::signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead of ending the process
      rlimit limit{};
      ::getrlimit(RLIMIT_FSIZE, &limit);
      // The lowered limit, the ignored signal and the pending alarm all survive execv and so apply
      // to the started program.
      limit.rlim_cur = static_cast<rlim_t>(start.fileSizeLimit);
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ::alarm(start.alarmSeconds);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  EXPECT_GT(pid, 0) << start.binary;
  return pid;
}

int WaitProgram(int pid) {
  // Catches the -1 of a failed start; waitpid would take it to mean any child and could collect
  // another run's status.
  if (pid <= 0) return -1;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

ProgramRun RunProgram(const std::string& binary, const std::vector<std::string>& args, const fs::path& scratch) {
  return Spawn(binary, args, scratch, nullptr, {});
}

ProgramRun RunProgramIn(const std::string& binary, const std::vector<std::string>& args, const fs::path& folder) {
  // Made absolute because the child changes into this folder while the parent reads the output
  // files from its own.
  const fs::path absolute = fs::absolute(folder);
  return Spawn(binary, args, absolute, nullptr, {}, &absolute);
}

ProgramRun RunProgramWith(const std::string& binary, const std::vector<std::string>& args, const fs::path& scratch,
                          const OutputTarget& target, const std::vector<std::string>& environment) {
  return Spawn(binary, args, scratch, &target, environment);
}

}  // namespace tavo

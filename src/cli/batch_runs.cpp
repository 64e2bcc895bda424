/*
 * Runs one command over many diagram files by starting this same program once per file and
 * gathering what each child prints. The words are split into files, options and the batch's own
 * settings; worker threads then draw file indices from a shared counter, run a child for each and
 * store its result under a mutex. The calling thread alone prints, waiting for the results in file
 * order, so a slow first file holds back the output of the later ones but not their work.
 */
#include "cli/batch_runs.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include "cli/command_words.h"
#include "cli/exit_status.h"
#include "cli/figure_tables.h"
#include "cli/output_format.h"
#include "cli/own_program.h"
#include "cli/standard_output.h"

extern char** environ;

namespace tavo {

namespace {

enum class BatchKind { None, Check, Summary, Margins };

// The options of each batch command that take a value (their values are never files).
bool TakesValue(BatchKind kind, const std::string& w) {
  if (w == "--format" || w == "-j") return true;
  if (kind == BatchKind::Summary)
    return w == "--blocks" || w == "--end" || w == "--dt" || w == "--external" || w == "--settle" || w == "--every";
  if (kind == BatchKind::Margins)
    return w == "--in" || w == "--out" || w == "--from" || w == "--to" || w == "--points" || w == "--unit" ||
           w == "--png";
  return false;
}

bool Has(const std::vector<std::string>& args, const char* word) {
  for (const std::string& a : args)
    if (a == word) return true;
  return false;
}

// Without its flag, simulate or freq gives None, and the call is then no batch however many files
// it names.
BatchKind KindOf(const std::string& command, const std::vector<std::string>& args) {
  if (command == "check") return BatchKind::Check;
  if (command == "simulate" && Has(args, "--summary")) return BatchKind::Summary;
  if (command == "freq" && Has(args, "--margins")) return BatchKind::Margins;
  return BatchKind::None;
}

struct BatchWords {
  std::vector<std::string> files, options;
  std::string jobs;  // empty: all cores
  OutputFormat format = OutputFormat::Table;
  // Kept as a flag instead of reported at once, because IsBatchCall splits the words too and must
  // stay silent; RunBatch gives the message.
  bool formatUsable = true;
};

// -j and --format are taken out together with their values, since the worker adds a --format of
// its own to each child's words. Everything else stays in its original order in options or files.
BatchWords SplitWords(BatchKind kind, const std::vector<std::string>& args) {
  BatchWords w;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (TakesValue(kind, a) && i + 1 < args.size()) {
      const std::string& v = args[++i];
      if (a == "-j") {
        w.jobs = v;
      } else if (a == "--format") {
        w.formatUsable = FormatOption(w.format).take(v);
      } else {
        w.options.push_back(a);
        w.options.push_back(v);
      }
    } else if (a.size() > 1 && a[0] == '-') {
      // The size test lets a lone "-" through to the files.
      w.options.push_back(a);
    } else {
      w.files.push_back(a);
    }
  }
  return w;
}

struct ChildRun {
  // Stands when a pipe or the start of the child fails, so such a file counts like one that could
  // not be read.
  int status = kExitUsage;
  std::string out, err;
};

// Runs argv with stdout and stderr captured; both pipes are read together so neither can fill up.
ChildRun RunChild(const std::string& program, const std::vector<std::string>& words) {
  ChildRun r;
  int outPipe[2], errPipe[2];
  // Workers spawn at the same time. Without close-on-exec a child could inherit the write end of
  // another child's pipe, and that pipe would not report its end until both had exited. The copies
  // made by dup2 do not carry the flag, so the child keeps its stdout and stderr.
  if (::pipe2(outPipe, O_CLOEXEC) != 0) return r;
  if (::pipe2(errPipe, O_CLOEXEC) != 0) {
    ::close(outPipe[0]);
    ::close(outPipe[1]);
    return r;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
  std::vector<char*> argv;
  // The pointers refer into words, which outlives the spawn call.
  for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  // The parent's own write ends must be closed next, also after a successful start: while one is
  // open, read never reports the end and the loop below would not finish.
  posix_spawn_file_actions_destroy(&actions);
  ::close(outPipe[1]);
  ::close(errPipe[1]);
  // posix_spawn returns the error number, so the reason comes from its result and not from errno.
  if (spawned != 0) {
    r.err = "tavo-cli: " + program + " kann nicht gestartet werden (" + std::strerror(spawned) + ")\n";
    ::close(outPipe[0]);
    ::close(errPipe[0]);
    return r;
  }
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  std::string* into[2] = {&r.out, &r.err};
  int open = 2;
  char buf[65536];
  while (open > 0) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      // A closed write end may be reported as POLLHUP without POLLIN; read must still be called
      // then, to fetch the rest or see the end.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        into[i]->append(buf, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        ::close(fds[i].fd);
        // poll skips negative descriptors, and the clean-up after the loop uses the same mark to
        // avoid closing twice.
        fds[i].fd = -1;
        --open;
      }
    }
  }
  // Finds something to close only when poll failed and left the loop early.
  for (pollfd& f : fds)
    if (f.fd >= 0) ::close(f.fd);
  int wstatus = 0;
  // Reaps the child so that no zombie stays, and tries again when a signal interrupts the wait.
  while (::waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {}
  // A child ended by a signal gets the shell's convention, 128 plus the signal number: signal 11
  // gives 139. RunBatch counts that as kExitUsage in the total.
  r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + (WIFSIGNALED(wstatus) ? WTERMSIG(wstatus) : 0);
  return r;
}

// A final newline adds no empty line, but empty lines in between are kept: "a\n\nb\n" gives "a",
// "" and "b".
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// The file's JSON result: the child's document, or a stand-in naming the file, with the exit status
// and the messages added.
Json FileResult(const std::string& file, const ChildRun& run) {
  // The false turns parse exceptions off; unreadable output yields a discarded value, which is no
  // object and so gets replaced below.
  Json doc = Json::parse(run.out, nullptr, false);
  if (!doc.is_object()) doc = {{"version", kJsonVersion}, {"file", file}};
  doc["file"] = file;
  doc["exit_status"] = run.status;
  Json messages = Json::array();
  for (const std::string& l : Lines(run.err)) messages.push_back(l);
  doc["messages"] = messages;
  return doc;
}

// The child's messages with its file in front, so a grader sees which file each one is about; a
// line that already starts with the file (a reader's "FILE:LINE: text") stays as it is.
std::string NamedMessages(const std::string& file, const std::string& err) {
  std::string text;
  for (const std::string& l : Lines(err)) text += (l.rfind(file + ":", 0) == 0 ? "" : file + ": ") + l + "\n";
  return text;
}

}  // namespace

// A call for help goes to the single command even with several files. -j makes a batch of a single
// file too.
bool IsBatchCall(const std::string& command, const std::vector<std::string>& args) {
  const BatchKind kind = KindOf(command, args);
  if (kind == BatchKind::None || Has(args, "--help") || Has(args, "-h")) return false;
  const BatchWords w = SplitWords(kind, args);
  return w.files.size() > 1 || Has(args, "-j");
}

int RunBatch(const std::string& command, const std::vector<std::string>& args) {
  const BatchKind kind = KindOf(command, args);
  const BatchWords w = SplitWords(kind, args);
  // May be 0 when the number of cores is unknown; it is raised to 1 below.
  long jobs = static_cast<long>(std::thread::hardware_concurrency());
  if (!w.jobs.empty()) {
    auto [p, ec] = std::from_chars(w.jobs.data(), w.jobs.data() + w.jobs.size(), jobs);
    // The whole word must be the number: "4x" stops before its end and is refused, as are 0 and
    // 1025.
    if (ec != std::errc() || p != w.jobs.data() + w.jobs.size() || jobs < 1 || jobs > 1024) {
      SayFor(command, "ung\xFCltiger Wert f\xFCr -j: '" + w.jobs + "' (1 bis 1024)");
      return kExitUsage;
    }
  }
  if (jobs < 1) jobs = 1;
  if (!w.formatUsable) {
    SayFor(command, "ung\xFCltiger Wert f\xFCr --format (table oder json)");
    return kExitUsage;
  }
  if (w.files.empty()) {
    SayFor(command, "keine Datei angegeben (tavo-cli " + command + " --help)");
    return kExitUsage;
  }
  const std::string self = OwnProgramPath();
  if (self.empty()) {
    SayFor(command, "Das eigene Programm ist nicht zu finden");
    return kExitUsage;
  }
  // A check shown as lines keeps its lines; the other tables are made from the children's JSON.
  const bool childLines = kind == BatchKind::Check && w.format == OutputFormat::Table;

  const size_t count = w.files.size();
  // Slot i belongs to file i, so the order in which children finish does not matter.
  std::vector<ChildRun> runs(count);
  // vector<bool> packs its flags into shared words, so even different indices may only be written
  // under the mutex.
  std::vector<bool> done(count, false);
  std::mutex mutex;
  std::condition_variable finished;
  std::atomic<size_t> next{0};
  auto worker = [&] {
    // The atomic increment hands each index to exactly one worker; a worker ends when it draws one
    // past the last file.
    for (size_t i; (i = next++) < count;) {
      std::vector<std::string> words = {self, command};
      words.insert(words.end(), w.options.begin(), w.options.end());
      words.push_back("--format");
      words.push_back(childLines ? "table" : "json");
      // A file named like an option stays a file.
      if (w.files[i].size() > 1 && w.files[i][0] == '-') words.push_back("./" + w.files[i]);
      else words.push_back(w.files[i]);
      // Runs outside the lock; otherwise the children would run one after another.
      ChildRun run = RunChild(self, words);
      std::lock_guard<std::mutex> lock(mutex);
      runs[i] = std::move(run);
      done[i] = true;
      finished.notify_all();
    }
  };
  std::vector<std::thread> threads;
  // Never more threads than files: -j 8 with 3 files starts 3.
  for (long t = 0; t < jobs && static_cast<size_t>(t) < count; ++t) threads.emplace_back(worker);

  int status = kExitOk;
  std::vector<Json> documents;
  for (size_t i = 0; i < count; ++i) {
    ChildRun run;
    {
      std::unique_lock<std::mutex> lock(mutex);
      // The predicate also covers a result that was stored before this wait began.
      finished.wait(lock, [&] { return done[i]; });
      run = std::move(runs[i]);
    }
    // The worst file decides: 1 for a file with problems, 2 for one that cannot be read.
    status = std::max(status, run.status == kExitProblem ? kExitProblem : run.status == kExitOk ? kExitOk : kExitUsage);
    std::fputs(NamedMessages(w.files[i], run.err).c_str(), stderr);
    if (childLines) {
      std::string text;
      for (const std::string& l : Lines(run.out)) text += w.files[i] + ": " + l + "\n";
      WriteStandardOutput(text);
    } else if (w.format == OutputFormat::Json) {
      WriteJsonLine(FileResult(w.files[i], run));
    } else {
      Json doc = FileResult(w.files[i], run);
      doc["file"] = w.files[i];
      documents.push_back(doc);
    }
  }
  // The threads use local variables by reference, so they must be joined before this function
  // returns.
  for (std::thread& t : threads) t.join();
  if (w.format == OutputFormat::Table && kind == BatchKind::Summary) WriteStandardOutput(StepSummaryTable(documents, true));
  if (w.format == OutputFormat::Table && kind == BatchKind::Margins) WriteStandardOutput(MarginsTable(documents, true));
  return status;
}

}  // namespace tavo

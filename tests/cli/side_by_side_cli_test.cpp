// tavo-cli as a grading script and a shared lab machine use it: many runs at once in one folder,
// hostile files under the fixed names, and a disk that fills up. Every run is ended by an alarm,
// so a run that would hang fails instead.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/test_files.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;

const std::string kCli = TAVO_BINARY_DIR "/tavo-cli";

std::string Example(const std::string& name) { return TAVO_SOURCE_DIR "/examples/" + name; }

struct Job {
  std::vector<std::string> args;
  std::string out;  // the file that receives standard output, in the folder
};

// Runs the jobs in folder, width of them at a time, and returns their exit codes.
std::vector<int> RunSideBySide(const fs::path& folder, const std::vector<Job>& jobs, size_t width) {
  std::vector<int> status(jobs.size(), -1);
  for (size_t first = 0; first < jobs.size(); first += width) {
    std::vector<int> pids;
    for (size_t k = first; k < std::min(jobs.size(), first + width); ++k) {
      ProgramStart start;
      start.binary = kCli;
      start.args = jobs[k].args;
      start.folder = folder;
      start.out = folder / jobs[k].out;
      start.err = folder / (jobs[k].out + ".err");
      pids.push_back(StartProgram(start));
    }
    for (size_t k = 0; k < pids.size(); ++k) status[first + k] = WaitProgram(pids[k]);
  }
  return status;
}

// The job run alone in a fresh folder: its exit code and the named output file's bytes.
std::string RunAlone(const Job& job, const std::string& output, int& status) {
  TestFolder alone("tavo_alone");
  status = RunSideBySide(alone.path, {job}, 1)[0];
  return ReadFileBytes(alone.path / output);
}

// Files left behind under a temporary name (a dot, the target's name, six characters).
std::vector<std::string> TemporaryFiles(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    if (!name.empty() && name[0] == '.') names.push_back(name);
  }
  return names;
}

// Two commands, each with its own answer, 200 times as a pair started together in one folder:
// every answer must be the one the command gives alone.
void ExpectPairsGiveTheirOwnAnswers(const std::vector<std::string>& a, const std::vector<std::string>& b,
                                    const std::string& aOutput, const std::string& bOutput, int pairs) {
  auto named = [](std::vector<std::string> words, const std::string& output, const std::string& name) {
    for (std::string& w : words)
      if (w == output) w = name;
    return words;
  };
  int status = 0;
  const std::string aAlone = RunAlone({a, aOutput == "stdout" ? "stdout" : "a.out"}, aOutput, status);
  ASSERT_EQ(status, 0);
  const std::string bAlone = RunAlone({b, bOutput == "stdout" ? "stdout" : "b.out"}, bOutput, status);
  ASSERT_EQ(status, 0);
  ASSERT_FALSE(aAlone.empty());
  ASSERT_NE(aAlone, bAlone) << "the two commands must answer differently";

  TestFolder shared("tavo_side_by_side");
  std::vector<Job> jobs;
  std::vector<std::string> outputs;
  for (int k = 0; k < pairs; ++k) {
    const std::string ka = "a" + std::to_string(k), kb = "b" + std::to_string(k);
    jobs.push_back({named(a, aOutput, ka + ".res"), ka + ".out"});
    outputs.push_back(aOutput == "stdout" ? ka + ".out" : ka + ".res");
    jobs.push_back({named(b, bOutput, kb + ".res"), kb + ".out"});
    outputs.push_back(bOutput == "stdout" ? kb + ".out" : kb + ".res");
  }
  const std::vector<int> codes = RunSideBySide(shared.path, jobs, 16);
  int wrong = 0, failed = 0;
  for (size_t k = 0; k < jobs.size(); ++k) {
    if (codes[k] != 0) {
      ++failed;
      ADD_FAILURE() << "run " << k << " ended with " << codes[k] << ": "
                    << ReadFileBytes(shared.path / (jobs[k].out + ".err"));
      continue;
    }
    if (ReadFileBytes(shared.path / outputs[k]) != (k % 2 == 0 ? aAlone : bAlone)) ++wrong;
  }
  EXPECT_EQ(wrong, 0) << "answers of the other run";
  EXPECT_EQ(failed, 0);
  EXPECT_TRUE(TemporaryFiles(shared.path).empty());
}

TEST(SideBySide, FreqPairsInOneFolderEachGetTheirOwnAnswer) {
  const std::string diagram = Example("pi_regelkreis.dwk");
  ExpectPairsGiveTheirOwnAnswers({"freq", diagram, "--points", "40", "--out", "7,3"},
                                 {"freq", diagram, "--points", "40", "--out", "5,3"}, "stdout", "stdout", 200);
}

TEST(SideBySide, SurfaceSegmentPairsInOneFolderNeitherCrashNorMix) {
  const std::string diagram = Example("pi_regelkreis.dwk");
  ExpectPairsGiveTheirOwnAnswers({"surface", diagram, "--n", "12", "--segments", "seg"},
                                 {"surface", diagram, "--n", "13", "--out", "5,3", "--segments", "seg"}, "seg",
                                 "seg", 200);
}

TEST(SideBySide, PlotScriptPairsInOneFolderConvertTheirOwnRecording) {
  ExpectPairsGiveTheirOwnAnswers({"plot", Example("pi_regelkreis.dwk"), "--end", "2", "--script", "run.scr"},
                                 {"plot", Example("pt2_schwingung.dwk"), "--end", "2", "--script", "run.scr"},
                                 "run.scr", "run.scr", 200);
}

TEST(SideBySide, XargsOverTwoHundredDiagramsInOneFolder) {
  const std::vector<std::string> examples = {"pi_regelkreis.dwk",     "pt2_schwingung.dwk", "offener_kreis.dwk",
                                             "totzeit_regelkreis.dwk", "bandpass_sinus.dwk", "abtast_regelkreis.dwk",
                                             "pt1_sprungantwort.dwk"};
  std::vector<std::string> alone;
  for (const std::string& e : examples) {
    int status = 0;
    alone.push_back(RunAlone({{"surface", Example(e), "--n", "9", "--segments", "seg"}, "out"}, "seg", status));
    ASSERT_EQ(status, 0) << e;
    ASSERT_FALSE(alone.back().empty()) << e;
  }
  TestFolder shared("tavo_xargs");
  std::string list;
  for (int k = 0; k < 200; ++k) {
    const std::string name = "d" + std::to_string(k) + ".dwk";
    fs::copy_file(Example(examples[k % examples.size()]), shared.path / name);
    list += name + "\n";
  }
  WriteFileBytes(shared.path / "list.txt", list);
  ProgramStart start;
  start.binary = "/usr/bin/xargs";
  start.args = {"-a", "list.txt", "-P", "8", "-I", "{}", kCli, "surface", "{}", "--n", "9", "--segments", "{}.seg"};
  start.folder = shared.path;
  start.out = shared.path / "xargs.out";
  start.err = shared.path / "xargs.err";
  start.alarmSeconds = 280;
  ASSERT_EQ(WaitProgram(StartProgram(start)), 0) << ReadFileBytes(start.err);
  int wrong = 0;
  for (int k = 0; k < 200; ++k)
    if (ReadFileBytes(shared.path / ("d" + std::to_string(k) + ".dwk.seg")) != alone[k % examples.size()]) ++wrong;
  EXPECT_EQ(wrong, 0);
  EXPECT_TRUE(TemporaryFiles(shared.path).empty());
}

// A pipe under a fixed name is refused at once, with the write error; nothing waits for a reader.
TEST(SideBySide, PipesUnderTheFixedNamesAreRefusedWithoutWaiting) {
  struct Case {
    const char* pipe;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"frequ.dat", {"freq", Example("pi_regelkreis.dwk"), "--points", "20"}},
      {"frequ.dat", {"surface", Example("pi_regelkreis.dwk"), "--n", "5"}},
      {"3DDATEN.DPL", {"surface", Example("pi_regelkreis.dwk"), "--n", "5"}},
      {"3D_dat.txt", {"surface", Example("pi_regelkreis.dwk"), "--n", "5"}},
      {"TVCRTSCR.tmp", {"plot", Example("pi_regelkreis.dwk"), "--end", "1", "--script", "x.scr"}},
      {"Dyndat.tmp", {"plot", Example("pi_regelkreis.dwk"), "--end", "1", "--script", "x.scr"}},
  };
  for (const Case& c : cases) {
    TestFolder folder("tavo_fixed_pipe");
    ASSERT_EQ(::mkfifo((folder.path / c.pipe).c_str(), 0600), 0);
    const int status = RunSideBySide(folder.path, {{c.args, "out"}}, 1)[0];
    const std::string err = ReadFileBytes(folder.path / "out.err");
    EXPECT_EQ(status, 2) << c.pipe << " " << c.args[0] << ": " << err;
    EXPECT_NE(err.find(std::string(c.pipe) + " ist keine gew\xC3\xB6hnliche Datei"), std::string::npos) << err;
    EXPECT_TRUE(fs::is_fifo(folder.path / c.pipe));
    EXPECT_FALSE(fs::exists(folder.path / "x.scr")) << "a recording that could not begin converts nothing";
  }
}

struct FailedWrite {
  std::vector<std::string> args;
  std::string target;  // exists before the run
  long limit;          // file size limit of the run
};

const FailedWrite kFailedWrites[] = {
    {{"freq", Example("pi_regelkreis.dwk"), "--points", "40", "--png", "p"}, "p-locus.png", 4096},
    {{"surface", Example("pi_regelkreis.dwk"), "--n", "5", "-o", "s.png"}, "s.png", 4096},
    {{"surface", Example("pi_regelkreis.dwk"), "--n", "25", "--segments", "s.seg"}, "s.seg", 4096},
    {{"plot", Example("pi_regelkreis.dwk"), "--end", "1", "-o", "t.png"}, "t.png", 4096},
    {{"plot", Example("pi_regelkreis.dwk"), "--end", "2", "--script", "t.scr"}, "t.scr", 4096},
    {{"resave", Example("pi_regelkreis.dwk"), "copy.dwk"}, "copy.dwk", 256},
};

// Precondition of a case: alone, without a limit, the run writes more than the limit.
void ExpectLargerThanTheLimit(const FailedWrite& c) {
  int status = 0;
  const std::string whole = RunAlone({c.args, "out"}, c.target, status);
  ASSERT_EQ(status, 0) << c.target;
  ASSERT_GT(static_cast<long>(whole.size()), c.limit) << c.target << ": the case would not fail";
}

void ExpectOldTargetKept(const fs::path& folder, const fs::path& errFile, const FailedWrite& c, int status) {
  const std::string err = ReadFileBytes(errFile);
  EXPECT_EQ(status, 2) << c.target << ": " << err;
  EXPECT_NE(err.find("kann nicht geschrieben werden"), std::string::npos) << c.target << ": " << err;
  EXPECT_EQ(ReadFileBytes(folder / c.target), "old") << c.target;
  EXPECT_TRUE(TemporaryFiles(folder).empty()) << c.target;
}

TEST(FailedWrites, EndWithStatusTwoAndKeepTheOldTarget) {
  for (const FailedWrite& c : kFailedWrites) {
    ExpectLargerThanTheLimit(c);
    TestFolder folder("tavo_failed_write");
    WriteFileBytes(folder.path / c.target, "old");
    ProgramStart start;
    start.binary = kCli;
    start.args = c.args;
    start.folder = folder.path;
    start.out = folder.path / "out";
    start.err = folder.path / "out.err";
    start.fileSizeLimit = c.limit;
    ExpectOldTargetKept(folder.path, start.err, c, WaitProgram(StartProgram(start)));
  }
}

// The same on a file system that is really full: a small tmpfs, which only root can mount.
TEST(FailedWrites, OnAFullFileSystemEndWithStatusTwoAndKeepTheOldTarget) {
  TestFolder folder("tavo_full_disk");
  const fs::path mountPoint = folder.path / "small";
  fs::create_directory(mountPoint);
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
  if (::mount("tavo-test", mountPoint.c_str(), "tmpfs", 0, "size=16k") != 0)
    GTEST_SKIP() << "a tmpfs cannot be mounted here: " << std::strerror(errno);
  struct Unmount {
    fs::path at;
    ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
  } unmount{mountPoint};
  for (const FailedWrite& c : kFailedWrites) {
    if (c.limit < 4096) continue;  // a diagram fits into the small file system
    for (const auto& e : fs::directory_iterator(mountPoint)) fs::remove_all(e.path());
    WriteFileBytes(mountPoint / c.target, "old");
    // Full but for one page, which frequ.dat fits into.
    struct statvfs space {};
    ASSERT_EQ(::statvfs(mountPoint.c_str(), &space), 0);
    const size_t free = static_cast<size_t>(space.f_bavail) * space.f_frsize;
    if (free > 4096) WriteFileBytes(mountPoint / "filler", std::string(free - 4096, 'x'));
    ProgramStart start;
    start.binary = kCli;
    start.args = c.args;
    start.folder = mountPoint;
    start.out = folder.path / "out";  // the messages must not need room on the full disk
    start.err = folder.path / "out.err";
    const int status = WaitProgram(StartProgram(start));
    fs::remove(mountPoint / "filler");
    ExpectOldTargetKept(mountPoint, folder.path / "out.err", c, status);
  }
}

}  // namespace
}  // namespace tavo

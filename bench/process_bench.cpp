// tavo-cli as a whole process, as a user runs it: the frequency response of the PI example loop,
// and its surface at n = 100 and at the largest grid n = 5000 with the segments and the picture
// (about 3.2 GB of files, in a scratch folder under the temporary directory). Wall time, and the
// largest resident size of the command as a counter.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

const std::string kCli = std::string(TAVO_BINARY_DIR) + "/tavo-cli";
const std::string kLoop = std::string(TAVO_SOURCE_DIR) + "/examples/pi_regelkreis.dwk";

struct ScratchFolder {
  fs::path path = fs::temp_directory_path() / ("tavo_process_bench_" + std::to_string(::getpid()));
  ScratchFolder() { fs::create_directories(path); }
  ~ScratchFolder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

// Runs the command in the folder with its output to /dev/null; the exit status and the rusage.
int Run(const fs::path& folder, std::vector<std::string> args, rusage& usage) {
  args.insert(args.begin(), kCli);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const fs::path before = fs::current_path();
  fs::current_path(folder);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, kCli.c_str(), &actions, nullptr, argv.data(), environ);
  fs::current_path(before);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  if (::wait4(pid, &status, 0, &usage) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void RunCommand(benchmark::State& state, const std::vector<std::string>& args) {
  ScratchFolder folder;
  long maxKb = 0;
  for (auto _ : state) {
    rusage usage{};
    if (Run(folder.path, args, usage) != 0) return state.SkipWithError("tavo-cli failed");
    maxKb = std::max(maxKb, usage.ru_maxrss);
  }
  state.counters["max_rss_MB"] = static_cast<double>(maxKb) / 1024.0;
}

void BM_FreqProcess(benchmark::State& state) { RunCommand(state, {"freq", kLoop, "--in", "1,3", "--out", "7,3"}); }
BENCHMARK(BM_FreqProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SurfaceProcess(benchmark::State& state) {
  RunCommand(state, {"surface", kLoop, "--in", "1,3", "--out", "7,3", "--n", std::to_string(state.range(0))});
}
BENCHMARK(BM_SurfaceProcess)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

// The largest grid with its first picture as segments and as PNG.
void BM_LargestSurfaceProcess(benchmark::State& state) {
  RunCommand(state, {"surface", kLoop, "--in", "1,3", "--out", "7,3", "--n", "5000", "--segments", "lines.txt", "-o",
                     "surface.png"});
}
BENCHMARK(BM_LargestSurfaceProcess)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

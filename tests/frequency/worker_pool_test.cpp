// The worker pool: every chunk exactly once, worker numbers that no two threads hold in one job,
// jobs from several threads at once and from inside a job, and helpers kept between jobs.
#include "frequency/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace tavo {
namespace {

struct JobRecord {
  std::vector<std::atomic<int32_t>> runs;
  std::mutex mutex;
  std::vector<std::set<std::thread::id>> threadsOfWorker;
  std::atomic<bool> workerOutOfRange{false};
  JobRecord(int32_t chunks, int32_t threads)
      : runs(static_cast<size_t>(chunks)), threadsOfWorker(static_cast<size_t>(std::max(threads, 1))) {}
  void Run(int32_t chunk, int32_t worker) {
    runs[static_cast<size_t>(chunk)].fetch_add(1);
    if (worker < 0 || worker >= static_cast<int32_t>(threadsOfWorker.size())) {
      workerOutOfRange = true;
      return;
    }
    std::lock_guard<std::mutex> lock(mutex);
    threadsOfWorker[static_cast<size_t>(worker)].insert(std::this_thread::get_id());
  }
};

void ExpectWholeJob(JobRecord& job, const std::string& what) {
  for (size_t c = 0; c < job.runs.size(); ++c) ASSERT_EQ(job.runs[c].load(), 1) << what << " chunk " << c;
  EXPECT_FALSE(job.workerOutOfRange) << what;
  for (size_t w = 0; w < job.threadsOfWorker.size(); ++w)
    EXPECT_LE(job.threadsOfWorker[w].size(), 1u) << what << " worker " << w;
  // Worker 0 is the caller.
  for (const std::thread::id& id : job.threadsOfWorker[0]) EXPECT_EQ(id, std::this_thread::get_id()) << what;
}

TEST(WorkerPool, EveryChunkOnceWithWorkerNumbersOfOneThreadEach) {
  const struct {
    int32_t chunks, threads;
  } cases[] = {{0, 4}, {1, 4}, {2, 2}, {7, 1}, {7, 0}, {3, 16}, {100, 4}, {1000, 9}, {257, 15}, {64, 64}};
  for (const auto& c : cases) {
    for (int repeat = 0; repeat < 20; ++repeat) {
      JobRecord job(c.chunks, c.threads);
      ShareChunks(c.chunks, c.threads, [&](int32_t chunk, int32_t worker) { job.Run(chunk, worker); });
      ExpectWholeJob(job, std::to_string(c.chunks) + " chunks on " + std::to_string(c.threads));
      if (HasFatalFailure()) return;
    }
  }
}

TEST(WorkerPool, OneThreadRunsTheChunksInOrderOnTheCaller) {
  std::vector<int32_t> order;
  ShareChunks(5, 1, [&](int32_t chunk, int32_t worker) {
    EXPECT_EQ(worker, 0);
    order.push_back(chunk);
  });
  EXPECT_EQ(order, (std::vector<int32_t>{0, 1, 2, 3, 4}));
}

// The helpers stay for the next job: many jobs start no further threads.
TEST(WorkerPool, HelpersAreKeptBetweenJobs) {
  ShareChunks(8, 8, [](int32_t, int32_t) {});
  const int32_t threads = WorkerPoolThreads();
  EXPECT_GE(threads, 7);
  for (int k = 0; k < 200; ++k) ShareChunks(8, 8, [](int32_t, int32_t) {});
  EXPECT_EQ(WorkerPoolThreads(), threads);
}

// Several callers at once: one has the helpers, the others run their chunks alone; all finish
// whole.
TEST(WorkerPool, JobsFromSeveralThreadsAtOnce) {
  constexpr int kCallers = 6, kJobs = 50;
  std::atomic<int> failures{0};
  std::vector<std::thread> callers;
  for (int t = 0; t < kCallers; ++t)
    callers.emplace_back([&] {
      for (int j = 0; j < kJobs; ++j) {
        std::vector<std::atomic<int32_t>> runs(97);
        ShareChunks(97, 5, [&](int32_t chunk, int32_t) { runs[static_cast<size_t>(chunk)].fetch_add(1); });
        for (auto& r : runs)
          if (r.load() != 1) ++failures;
      }
    });
  for (std::thread& c : callers) c.join();
  EXPECT_EQ(failures.load(), 0);
}

// A chunk that shares work of its own gets it done on its thread instead of waiting for the pool.
TEST(WorkerPool, JobInsideAJob) {
  std::vector<std::atomic<int32_t>> runs(20 * 30);
  ShareChunks(20, 6, [&](int32_t outer, int32_t) {
    ShareChunks(30, 6, [&](int32_t inner, int32_t) { runs[static_cast<size_t>(outer * 30 + inner)].fetch_add(1); });
  });
  for (size_t k = 0; k < runs.size(); ++k) ASSERT_EQ(runs[k].load(), 1) << k;
}

}  // namespace
}  // namespace tavo

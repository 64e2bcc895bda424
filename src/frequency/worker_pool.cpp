#include "frequency/worker_pool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace tavo {

namespace {

// After a job a helper watches for the next one this long before it parks: jobs often come in
// runs (the rounds of a grid, sweeps one after the other), and waking a parked thread takes some
// ten microseconds of the waker's time and more of the thread's. The caller watches for its
// helpers' last chunks as long before it waits for them.
constexpr std::chrono::microseconds kWatchTime{200};

void Relax() {
#if defined(__x86_64__) || defined(__i386__)
  _mm_pause();
#else
  std::this_thread::yield();
#endif
}

// Spins until done() or the watch time has passed; true when done.
template <class Done>
bool Watch(Done done) {
  const auto until = std::chrono::steady_clock::now() + kWatchTime;
  for (uint32_t k = 1;; ++k) {
    if (done()) return true;
    Relax();
    if (k % 64 == 0 && std::chrono::steady_clock::now() >= until) return false;
  }
}

// A job's entry word: the helpers that joined in the low 16 bits, the helpers it takes in the next
// 15 (helper h takes part when h is not above it), and whether it still takes any in the top bit;
// one word, so a helper reads a consistent picture of the job it joins.
constexpr uint32_t kClosed = 1u << 31;
constexpr uint32_t kJoinedMask = 0xffff;
constexpr int kSlotsShift = 16;
uint32_t SlotsOf(uint32_t entry) { return (entry & ~kClosed) >> kSlotsShift; }

class WorkerPool {
 public:
  WorkerPool() : maxHelpers_(static_cast<int32_t>(std::max(1u, std::thread::hardware_concurrency())) - 1) {}

  ~WorkerPool() {
    stopping_.store(true);
    for (auto& h : helpers_) Wake(*h);
    for (auto& h : helpers_) h->thread.join();
  }

  // False when another job holds the helpers.
  bool TryRun(int32_t chunks, int32_t threads, const ChunkFn& body) {
    std::unique_lock<std::mutex> job(jobMutex_, std::try_to_lock);
    if (!job.owns_lock()) return false;
    // More helpers than cores would only take turns on them.
    int32_t helpers = std::min(threads - 1, maxHelpers_);
    try {
      // A new thread counts the jobs so far as seen.
      while (static_cast<int32_t>(helpers_.size()) < helpers) {
        auto h = std::make_unique<Helper>();
        const int32_t number = static_cast<int32_t>(helpers_.size()) + 1;
        h->thread = std::thread([this, number, seen = generation_.load(), at = h.get()] { Serve(*at, number, seen); });
        helpers_.push_back(std::move(h));
        started_.store(static_cast<int32_t>(helpers_.size()));
      }
    } catch (const std::system_error&) {
      helpers = static_cast<int32_t>(helpers_.size());  // the system gives no more threads
    }
    if (helpers < 1) return false;
    body_ = &body;
    chunks_ = chunks;
    next_.store(0, std::memory_order_relaxed);
    finished_.store(0, std::memory_order_relaxed);
    // Publishes the fields above to the helpers that join.
    entry_.store(static_cast<uint32_t>(helpers) << kSlotsShift, std::memory_order_release);
    generation_.fetch_add(1);
    // One wake-up from here; the first helper wakes the others.
    Wake(*helpers_[0]);
    Take(body, 0);
    // Helpers that have not joined yet stay out; those that have are let finish their chunk.
    const uint32_t joined = entry_.fetch_or(kClosed) & kJoinedMask;
    auto allFinished = [&] { return finished_.load() == joined; };
    if (!Watch(allFinished)) {
      std::unique_lock<std::mutex> lock(doneMutex_);
      waiting_.store(true);
      done_.wait(lock, allFinished);
      waiting_.store(false);
    }
    return true;
  }

  int32_t Threads() const { return started_.load(); }

 private:
  struct Helper {
    std::thread thread;
    std::mutex mutex;
    std::condition_variable wake;
    bool parked = false;  // under mutex
  };

  void Wake(Helper& h) {
    bool parked;
    {
      std::lock_guard<std::mutex> lock(h.mutex);
      parked = h.parked;
    }
    if (parked) h.wake.notify_one();
  }

  void Take(const ChunkFn& body, int32_t worker) {
    for (int32_t c; (c = next_.fetch_add(1, std::memory_order_relaxed)) < chunks_;) body(c, worker);
  }

  // Joins the open job if it takes helper number; false when it is closed, full or not for it.
  bool Join(int32_t number) {
    uint32_t e = entry_.load(std::memory_order_acquire);
    while (!(e & kClosed) && (e & kJoinedMask) < SlotsOf(e) && static_cast<uint32_t>(number) <= SlotsOf(e))
      if (entry_.compare_exchange_weak(e, e + 1, std::memory_order_acq_rel)) return true;
    return false;
  }

  void Serve(Helper& self, int32_t number, uint64_t seen) {
    // A job that has begun after seen and takes this helper (jobs for fewer helpers are passed
    // over without ending the watch), or the end of the pool.
    auto called = [&] {
      if (stopping_.load()) return true;
      const uint64_t g = generation_.load();
      if (g == seen) return false;
      const uint32_t e = entry_.load();
      if (!(e & kClosed) && static_cast<uint32_t>(number) <= SlotsOf(e)) return true;
      seen = g;
      return false;
    };
    for (;;) {
      if (!Watch(called)) {
        std::unique_lock<std::mutex> lock(self.mutex);
        self.parked = true;
        self.wake.wait(lock, called);
        self.parked = false;
      }
      if (stopping_.load()) return;
      seen = generation_.load();
      if (!Join(number)) continue;
      if (number == 1)
        for (uint32_t k = 1; k < SlotsOf(entry_.load()) && k < helpers_.size(); ++k) Wake(*helpers_[k]);
      Take(*body_, number);
      finished_.fetch_add(1);
      if (waiting_.load()) {
        std::lock_guard<std::mutex> lock(doneMutex_);
        done_.notify_all();
      }
    }
  }

  const int32_t maxHelpers_;
  std::mutex jobMutex_;  // one job at a time; the helpers list grows under it
  std::vector<std::unique_ptr<Helper>> helpers_;
  std::atomic<int32_t> started_{0};  // helpers_.size(), for readers outside a job
  std::atomic<bool> stopping_{false}, waiting_{false};
  std::atomic<uint64_t> generation_{0};  // counts the jobs
  // The job, written before its entry word opens it.
  const ChunkFn* body_ = nullptr;
  int32_t chunks_ = 0;
  std::atomic<uint32_t> entry_{kClosed};
  std::atomic<int32_t> next_{0};       // the next chunk to take
  std::atomic<uint32_t> finished_{0};  // helpers done with the job
  std::mutex doneMutex_;
  std::condition_variable done_;
};

WorkerPool& SharedPool() {
  static WorkerPool pool;
  return pool;
}

}  // namespace

void ShareChunks(int32_t chunks, int32_t threads, const ChunkFn& body) {
  if (threads > 1 && chunks > 1 && SharedPool().TryRun(chunks, std::min(threads, chunks), body)) return;
  for (int32_t c = 0; c < chunks; ++c) body(c, 0);
}

int32_t WorkerPoolThreads() { return SharedPool().Threads(); }

}  // namespace tavo

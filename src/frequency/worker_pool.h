// Helper threads for the sweep and the surface grid, started once per process on first use and
// parked between jobs, so a job of a millisecond pays for waking them and not for starting them.
//
// A job is a number of chunks; the caller takes chunks itself and the helpers that wake in time
// take the others, in order, whoever is free first. The caller returns when every chunk is done.
// Whatever the helpers do, the caller alone would finish the job: a helper that wakes after the
// last chunk was taken stays out of it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace tavo {

// chunk: 0 .. chunks - 1; worker: 0 on the caller's thread, 1 .. threads - 1 on helper threads
// (each helper thread keeps its number for the job, never shared with another thread at the same
// time), so storage per worker can be picked by it.
using ChunkFn = std::function<void(int32_t chunk, int32_t worker)>;

// Runs body for every chunk on up to threads threads, the caller among them. With threads <= 1,
// one chunk, or while another job holds the helpers (another thread, or a body that shares work
// itself), the caller runs all chunks alone, in order.
void ShareChunks(int32_t chunks, int32_t threads, const ChunkFn& body);

// Helper threads started so far (they stay until the process ends).
int32_t WorkerPoolThreads();

// The calling thread's own Storage, made at its first use and kept for its next job: a helper
// thread's solver storage, picked when worker is not 0.
template <class Storage>
Storage& ThreadOwnStorage() {
  thread_local std::unique_ptr<Storage> own;
  if (!own) own = std::make_unique<Storage>();
  return *own;
}

}  // namespace tavo

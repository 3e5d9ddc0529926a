// A small fixed pool of worker threads that runs numbered jobs: the tile
// executor hands it one job per tile. The calling thread works too, so a
// pool of n threads keeps n - 1 threads of its own. Jobs are plain function
// pointers with a context: they run per tile, with no allocation.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace velora::metal {

class WorkerPool {
public:
    using Job = void (*)(void* context, std::size_t index);

    // `threads` working threads in all, the caller included; 0 takes the
    // hardware's thread count (at least 1).
    explicit WorkerPool(unsigned threads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    unsigned threads() const { return static_cast<unsigned>(workers_.size()) + 1; }

    // Runs job(context, i) once for every i in [0, count) and returns when
    // all have finished. Which thread runs which index is left to chance, so
    // jobs must not share what they write. The first exception a job raises
    // is raised again here once every job has stopped; the remaining indices
    // are then skipped. Not reentrant: one run at a time.
    void run(std::size_t count, Job job, void* context);

private:
    void loop();
    void work();

    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable start_;
    std::condition_variable done_;
    std::uint64_t generation_ = 0;
    unsigned busy_ = 0;
    bool stopping_ = false;

    Job job_ = nullptr;
    void* context_ = nullptr;
    std::size_t count_ = 0;
    std::atomic<std::size_t> next_{0};
    std::atomic<bool> failed_{false};
    std::exception_ptr error_;
};

}  // namespace velora::metal

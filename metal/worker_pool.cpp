/*
 * Deals out a run's indices through one shared atomic counter, so a thread that finishes early
 * simply takes the next. run() fills in the job fields, bumps generation_ under the mutex to
 * release the workers, and joins in itself. It returns or rethrows only after busy_ has dropped to
 * zero.
 */
#include "metal/worker_pool.h"

namespace velora::metal {

WorkerPool::WorkerPool(unsigned threads) {
    if (threads == 0) threads = std::thread::hardware_concurrency();
    if (threads == 0) threads = 1;
    workers_.reserve(threads - 1);
    for (unsigned i = 1; i < threads; ++i) workers_.emplace_back([this] { loop(); });
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    start_.notify_all();
    for (std::thread& t : workers_) t.join();
}

void WorkerPool::work() {
    for (;;) {
        if (failed_.load(std::memory_order_relaxed)) return;
        // Each thread leaves by drawing one index too many: two threads on 3 jobs leave the
        // counter at 5.
        const std::size_t i = next_.fetch_add(1, std::memory_order_relaxed);
        if (i >= count_) return;
        try {
            job_(context_, i);
        } catch (...) {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!error_) error_ = std::current_exception();
            failed_.store(true, std::memory_order_relaxed);
        }
    }
}

void WorkerPool::loop() {
    std::uint64_t seen = 0;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // Comparing generations lets a worker that was not yet waiting at the notify still
            // find the new run.
            start_.wait(lock, [&] { return stopping_ || generation_ != seen; });
            if (stopping_) return;
            seen = generation_;
        }
        work();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            --busy_;
        }
        done_.notify_one();
    }
}

void WorkerPool::run(std::size_t count, Job job, void* context) {
    if (count == 0) return;
    // Written without the lock while the workers are idle; the locked generation bump below
    // publishes these fields to them.
    job_ = job;
    context_ = context;
    count_ = count;
    next_.store(0, std::memory_order_relaxed);
    failed_.store(false, std::memory_order_relaxed);
    error_ = nullptr;
    if (!workers_.empty() && count > 1) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Counts even workers that wake too late for an index, so none still reads the job
            // fields after run() returns.
            busy_ = static_cast<unsigned>(workers_.size());
            ++generation_;
        }
        start_.notify_all();
        work();
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [&] { return busy_ == 0; });
    } else {
        work();
    }
    if (error_) {
        std::exception_ptr e = error_;
        error_ = nullptr;
        std::rethrow_exception(e);
    }
}

}  // namespace velora::metal

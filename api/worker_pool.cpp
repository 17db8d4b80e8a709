// Worker threads of a coefficient set.
#include "worker_pool.h"

#include <system_error>

#if defined(__linux__)
#include <sched.h>

#include <cerrno>
#endif

namespace ionoplan::detail {

unsigned usable_cpu_count() noexcept {
#if defined(__linux__)
    // A fixed cpu_set_t holds 1024 CPUs; a larger machine needs the
    // dynamically sized set, grown until the kernel's mask fits.
    for (int cpus = CPU_SETSIZE; cpus <= (1 << 20); cpus *= 2) {
        cpu_set_t* set = CPU_ALLOC(static_cast<std::size_t>(cpus));
        if (set == nullptr) break;
        const std::size_t size = CPU_ALLOC_SIZE(static_cast<std::size_t>(cpus));
        CPU_ZERO_S(size, set);
        const int status = sched_getaffinity(0, size, set);
        const int count = status == 0 ? CPU_COUNT_S(size, set) : 0;
        CPU_FREE(set);
        if (status == 0) {
            if (count > 0) return static_cast<unsigned>(count);
            break;
        }
        if (errno != EINVAL) break;
    }
#endif
    const unsigned hardware = std::thread::hardware_concurrency();
    return hardware > 0 ? hardware : 1;
}

WorkerPool::WorkerPool(unsigned threads) : threads_asked_(threads > 1 ? threads : 1) {
    const unsigned workers = threads > 1 ? threads - 1 : 0;
    workers_.reserve(workers);
    // A thread that cannot be started (no memory for its stack, a limit on
    // processes) ends the starting: the pool runs with the workers it has.
    try {
        for (unsigned k = 0; k < workers; ++k) workers_.emplace_back([this] { work_loop(); });
    } catch (const std::system_error&) {
    }
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    start_.notify_all();
    for (std::thread& worker : workers_) worker.join();
}

void WorkerPool::run(JobFunction job, void* context) {
    std::lock_guard<std::mutex> one_job(run_mutex_);
    if (!workers_.empty()) {
        std::lock_guard<std::mutex> lock(mutex_);
        job_ = job;
        context_ = context;
        finished_ = 0;
        ++generation_;
    }
    start_.notify_all();
    job(context);
    if (workers_.empty()) return;
    // Every worker runs every job, so the context lives until all have
    // returned from it.
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return finished_ == workers_.size(); });
    job_ = nullptr;
    context_ = nullptr;
}

void WorkerPool::work_loop() {
    uint64_t seen = 0;
    for (;;) {
        JobFunction job;
        void* context;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            start_.wait(lock, [&] { return stopping_ || generation_ != seen; });
            if (stopping_) return;
            seen = generation_;
            job = job_;
            context = context_;
        }
        job(context);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ++finished_;
        }
        done_.notify_one();
    }
}

}  // namespace ionoplan::detail

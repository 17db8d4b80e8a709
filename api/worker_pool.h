// The worker threads of a coefficient set, started once with the set. A job
// is a plain function run by every worker and by the calling thread at once;
// it takes its pieces of work from a shared counter, so each thread runs as
// many pieces as it gets to. Running a job allocates nothing.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace ionoplan::detail {

// The CPUs this process may run on (its affinity mask, so `taskset` and
// cgroup cpusets count), at least 1; where the system cannot say, the
// machine's hardware threads.
unsigned usable_cpu_count() noexcept;

class WorkerPool {
public:
    using JobFunction = void (*)(void* context) noexcept;

    // threads: the threads that run a job, the calling thread included (at
    // least 1); threads - 1 workers are started, or as many as can be (a
    // thread that cannot be created ends the starting, without a failure).
    explicit WorkerPool(unsigned threads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    unsigned thread_count() const noexcept { return static_cast<unsigned>(workers_.size()) + 1; }
    unsigned threads_asked() const noexcept { return threads_asked_; }

    // Runs job(context) on every worker and on the calling thread, and
    // returns when all of them have returned. One job at a time: a second
    // caller waits for the first job to end.
    void run(JobFunction job, void* context);

private:
    void work_loop();

    unsigned threads_asked_;
    std::vector<std::thread> workers_;
    std::mutex run_mutex_;  // one job at a time
    std::mutex mutex_;      // the fields below
    std::condition_variable start_;
    std::condition_variable done_;
    uint64_t generation_ = 0;
    unsigned finished_ = 0;
    bool stopping_ = false;
    JobFunction job_ = nullptr;
    void* context_ = nullptr;
};

}  // namespace ionoplan::detail

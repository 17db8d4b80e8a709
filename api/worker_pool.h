// The worker threads of a coefficient set, started once with the set. A job
// is a plain function run by the calling thread and by every worker that
// comes to it in time; it takes its pieces of work from a shared counter, so
// each thread runs as many pieces as it gets to, and once the caller's own
// run of it has returned no piece is left. Running a job allocates nothing.
//
// A worker that comes to a job only after the caller's run has returned (on
// a machine whose CPUs are all busy a thread may get its CPU a millisecond
// late) does not run it: the call waits only for the workers that are at
// work, not for threads that would find nothing to do.
//
// Waking a sleeping thread costs tens of microseconds on a virtual machine
// (the host has to run a halted virtual CPU again), a good part of a grid
// month spread over 8 threads; so a thread that has finished a job, and the
// caller waiting for the workers, first watch for the next event for a
// short while (SPIN_MICROSECONDS) before they sleep, as long as the pool has
// no more threads than the process has CPUs.
#pragma once

#include <atomic>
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

    // How long a thread that waits watches before it sleeps, microseconds:
    // longer than a wake-up, shorter than anything a caller would notice
    // as a busy CPU.
    static constexpr unsigned SPIN_MICROSECONDS = 100;

    // threads: the threads that run a job, the calling thread included (at
    // least 1); threads - 1 workers are started, or as many as can be (a
    // thread that cannot be created ends the starting, without a failure).
    explicit WorkerPool(unsigned threads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    unsigned thread_count() const noexcept { return static_cast<unsigned>(workers_.size()) + 1; }
    unsigned threads_asked() const noexcept { return threads_asked_; }

    // Runs job(context) on the calling thread and on every worker that
    // starts it before the caller's run has returned, and returns when all
    // of them have returned. One job at a time: a second caller waits for
    // the first job to end.
    void run(JobFunction job, void* context);

private:
    void work_loop();
    // Returns the value of `word` once it is not `seen`.
    uint32_t wait_while(const std::atomic<uint32_t>& word, uint32_t seen) const noexcept;

    unsigned threads_asked_;
    bool spin_ = false;  // whether waiting threads watch before they sleep
    std::vector<std::thread> workers_;
    std::mutex run_mutex_;  // one job at a time
    // The job, written before generation_ is raised and read by the workers
    // after they have seen it raised.
    JobFunction job_ = nullptr;
    void* context_ = nullptr;
    // Read by a worker on every raise of generation_, also by one that
    // comes late to a job and so may be reading while the pool stops.
    std::atomic<bool> stopping_{false};
    // Each on a cache line of its own: the workers watch the first, count
    // themselves in on the second (a write there does not disturb the line
    // the others are watching) and out on the third.
    alignas(64) std::atomic<uint32_t> generation_{0};  // raised once a job, and for the stop
    // The current job's generation (high 32 bits), whether it is closed to
    // workers that come now (CLOSED) and how many have started it (the rest).
    alignas(64) std::atomic<uint64_t> entry_{0};
    alignas(64) std::atomic<uint32_t> finished_{0};  // workers done with the current job
};

}  // namespace ionoplan::detail

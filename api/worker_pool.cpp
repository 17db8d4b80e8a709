// Worker threads of a coefficient set.
#include "worker_pool.h"

#include <chrono>
#include <system_error>

#if defined(__linux__)
#include <sched.h>

#include <cerrno>
#endif

namespace ionoplan::detail {

namespace {

// The bits of a job's entry word below its generation: CLOSED once the job
// takes no more workers, and the count of the workers that started it.
constexpr uint64_t CLOSED = uint64_t{1} << 31;
constexpr uint64_t STARTED = CLOSED - 1;

// A hint to the CPU that this is a wait loop (it lets a sibling hardware
// thread run and saves power); nothing where there is no such instruction.
inline void cpu_relax() noexcept {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    __asm__ __volatile__("yield");
#endif
}

}  // namespace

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
    // More threads than CPUs: a watching thread would hold a CPU another
    // of them needs.
    spin_ = threads_asked_ <= usable_cpu_count();
    workers_.reserve(workers);
    // A thread that cannot be started (no memory for its stack, a limit on
    // processes) ends the starting: the pool runs with the workers it has.
    try {
        for (unsigned k = 0; k < workers; ++k) workers_.emplace_back([this] { work_loop(); });
    } catch (const std::system_error&) {
    }
}

WorkerPool::~WorkerPool() {
    stopping_.store(true, std::memory_order_relaxed);
    generation_.fetch_add(1, std::memory_order_release);
    generation_.notify_all();
    for (std::thread& worker : workers_) worker.join();
}

uint32_t WorkerPool::wait_while(const std::atomic<uint32_t>& word, uint32_t seen) const noexcept {
    uint32_t value = word.load(std::memory_order_acquire);
    if (value != seen || !spin_) {
        // Not watched: straight to sleep.
    } else {
        // The clock is read once every 64 looks (a look is a few
        // nanoseconds, the clock some twenty).
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(SPIN_MICROSECONDS);
        for (unsigned look = 1; (value = word.load(std::memory_order_acquire)) == seen; ++look) {
            cpu_relax();
            if (look % 64 == 0 && std::chrono::steady_clock::now() >= until) break;
        }
    }
    while (value == seen) {
        word.wait(seen, std::memory_order_acquire);
        value = word.load(std::memory_order_acquire);
    }
    return value;
}

void WorkerPool::run(JobFunction job, void* context) {
    std::lock_guard<std::mutex> one_job(run_mutex_);
    if (workers_.empty()) {
        job(context);
        return;
    }
    job_ = job;
    context_ = context;
    finished_.store(0, std::memory_order_relaxed);
    const uint32_t generation = generation_.load(std::memory_order_relaxed) + 1;
    entry_.store(uint64_t{generation} << 32, std::memory_order_release);
    generation_.store(generation, std::memory_order_release);
    generation_.notify_all();
    job(context);
    // The work is all taken: close the job to the workers still to come,
    // and wait for those that started it (the context lives until they have
    // returned from it).
    const uint32_t started = static_cast<uint32_t>(entry_.fetch_or(CLOSED, std::memory_order_acq_rel) & STARTED);
    for (uint32_t finished = finished_.load(std::memory_order_acquire); finished != started;) {
        finished = wait_while(finished_, finished);
    }
}

void WorkerPool::work_loop() {
    uint32_t seen = 0;
    for (;;) {
        seen = wait_while(generation_, seen);
        if (stopping_.load(std::memory_order_relaxed)) return;
        // Start the job seen, unless it is closed (or already followed by
        // another, which the next wait finds).
        uint64_t entry = entry_.load(std::memory_order_acquire);
        bool started = false;
        while ((entry >> 32) == seen && (entry & CLOSED) == 0) {
            if (entry_.compare_exchange_weak(entry, entry + 1, std::memory_order_acq_rel, std::memory_order_acquire)) {
                started = true;
                break;
            }
        }
        if (!started) continue;
        job_(context_);
        finished_.fetch_add(1, std::memory_order_release);
        finished_.notify_one();
    }
}

}  // namespace ionoplan::detail

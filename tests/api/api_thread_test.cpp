// The library from many threads at once: one set shared by every thread
// (its months first used by all of them together), a set of each thread's
// own, points, places and grids side by side. Every value must equal the
// value computed alone. Built also under ThreadSanitizer (make tsan).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#if defined(__linux__)
#include <sched.h>
#endif
#include <thread>
#include <vector>

#include "ionoplan/ionoplan.h"
#include "tests/maps/kvd_fixture.h"

using namespace ionoplan;

namespace {

constexpr int THREADS = 4;
const int CHARACTERISTICS[] = {1, 2, 3, 5, 7, 15, 17};

struct Request {
    int characteristic;
    int month;
    float r12;
};

std::vector<Request> requests() {
    std::vector<Request> list;
    for (int characteristic : CHARACTERISTICS) {
        for (int month : {1, 7}) list.push_back({characteristic, month, month == 1 ? 40.0f : 170.0f});
    }
    return list;
}

const std::vector<float> UT = {0.0f, 6.5f, 13.0f};
const std::vector<float> LAT = {-80.0f, -20.0f, 0.0f, 33.0f, 71.0f};
const std::vector<float> LON = {-120.0f, -5.0f, 60.0f, 200.0f};

// Median, lower and upper of a grid, one after the other.
std::vector<float> grid_of(const ionoplan::CoefficientSet& set, const Request& r) {
    const ionoplan::GridAxes axes{UT, LAT, LON};
    std::vector<float> all(3 * axes.size());
    const std::span<float> whole(all);
    const bool deciles = ionoplan::characteristic(r.characteristic).with_deciles;
    set.evaluate_grid(ionoplan::CharacteristicId{r.characteristic}, r.month, ionoplan::index_from_r12(r.r12), axes,
                      {whole.subspan(0, axes.size()), deciles ? whole.subspan(axes.size(), axes.size()) : std::span<float>{},
                       deciles ? whole.subspan(2 * axes.size(), axes.size()) : std::span<float>{}});
    return all;
}

// The same values point by point.
std::vector<float> points_of(const ionoplan::CoefficientSet& set, const Request& r) {
    const std::size_t size = UT.size() * LAT.size() * LON.size();
    std::vector<float> all(3 * size);
    const ionoplan::MonthlyMap map = set.map(ionoplan::CharacteristicId{r.characteristic}, r.month, ionoplan::index_from_r12(r.r12));
    std::size_t at = 0;
    for (float ut : UT) {
        for (float lat : LAT) {
            for (float lon : LON) {
                const ionoplan::Value v = (at % 2 == 0) ? map.evaluate(ut, lat, lon) : map.place(lat, lon).at(ut);
                all[at] = v.median;
                if (v.has_deciles) {
                    all[size + at] = v.lower;
                    all[2 * size + at] = v.upper;
                }
                ++at;
            }
        }
    }
    return all;
}

bool same_bits(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

class Threads : public kvd_test::CoefficientDirectory {};

TEST_F(Threads, ValuesFromManyThreadsEqualTheValuesAlone) {
    for (int month : {1, 7}) write(month, kvd_test::pattern_file().bytes());
    const std::vector<Request> list = requests();
    std::vector<std::vector<float>> alone;
    {
        const ionoplan::CoefficientSet reference(dir_, 1);
        for (const Request& r : list) alone.push_back(grid_of(reference, r));
    }

    const ionoplan::CoefficientSet shared(dir_, 3);  // months read by the threads together
    std::vector<int> mismatches(THREADS, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
        threads.emplace_back([&, t] {
            const ionoplan::CoefficientSet own(dir_, 2);
            for (int round = 0; round < 3; ++round) {
                for (std::size_t k = 0; k < list.size(); ++k) {
                    const Request& r = list[(k + static_cast<std::size_t>(t)) % list.size()];
                    const std::vector<float>& want = alone[(k + static_cast<std::size_t>(t)) % list.size()];
                    if (!same_bits(grid_of(shared, r), want)) ++mismatches[t];
                    if (!same_bits(points_of(shared, r), want)) ++mismatches[t];
                    if (!same_bits(grid_of(own, r), want)) ++mismatches[t];
                }
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < THREADS; ++t) EXPECT_EQ(mismatches[t], 0) << "thread " << t;
}

// Pools whose waiting threads first watch for work (2 threads) and pools of
// more threads than the process has CPUs, whose waiting threads sleep at
// once: grids one after the other, some right after the last, some after a
// pause longer than the watch, each the one-thread values.
TEST_F(Threads, WatchingAndSleepingPoolsGiveTheValuesAlone) {
    for (int month : {1, 7}) write(month, kvd_test::pattern_file().bytes());
    const std::vector<Request> list = requests();
    std::vector<std::vector<float>> alone;
    {
        const ionoplan::CoefficientSet reference(dir_, 1);
        for (const Request& r : list) alone.push_back(grid_of(reference, r));
    }
    const unsigned more_than_cpus = std::min(std::thread::hardware_concurrency() + 2, CoefficientSet::MAX_THREADS);
    for (unsigned threads : {2u, more_than_cpus}) {
        const ionoplan::CoefficientSet set(dir_, threads);
        for (int round = 0; round < 3; ++round) {
            if (round == 2) std::this_thread::sleep_for(std::chrono::milliseconds(2));
            for (std::size_t k = 0; k < list.size(); ++k) {
                EXPECT_TRUE(same_bits(grid_of(set, list[k]), alone[k])) << threads << " threads, round " << round << ", request " << k;
            }
        }
    }
}

// Errors thrown in several threads at once leave the set usable.
TEST_F(Threads, FailuresFromManyThreadsLeaveTheSetUsable) {
    write(1, kvd_test::pattern_file().bytes());
    const ionoplan::CoefficientSet set(dir_, 2);
    std::vector<int> failures(THREADS, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 20; ++round) {
                try {
                    set.evaluate(ionoplan::CharacteristicId::fof2, 2, 0.0f, 0.0f, 0.0f, ionoplan::index_from_r12(10.0f));  // no file for February
                } catch (const ionoplan::Error&) {
                    ++failures[t];
                }
                (void)set.evaluate(ionoplan::CharacteristicId::fof2, 1, 0.0f, 0.0f, 0.0f, ionoplan::index_from_r12(static_cast<float>(round)));
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < THREADS; ++t) EXPECT_EQ(failures[t], 20);
}

#if defined(__linux__)
// "Every core" means the cores the process may run on: under a narrowed
// affinity mask (as `taskset -c` gives) the set starts one thread for each
// CPU left in it, not one for each CPU of the machine.
TEST_F(Threads, EveryCoreCountsTheCpusTheProcessMayRunOn) {
    cpu_set_t original;
    ASSERT_EQ(sched_getaffinity(0, sizeof original, &original), 0);
    const int available = CPU_COUNT(&original);
    for (int wanted : {1, 2, 3}) {
        if (wanted > available) break;
        cpu_set_t narrowed;
        CPU_ZERO(&narrowed);
        int taken = 0;
        for (int cpu = 0; cpu < CPU_SETSIZE && taken < wanted; ++cpu) {
            if (CPU_ISSET(cpu, &original)) {
                CPU_SET(cpu, &narrowed);
                ++taken;
            }
        }
        ASSERT_EQ(sched_setaffinity(0, sizeof narrowed, &narrowed), 0);
        const ionoplan::CoefficientSet set(dir_, 0);
        EXPECT_EQ(set.thread_count(), static_cast<unsigned>(wanted)) << wanted << " CPUs in the mask";
        ASSERT_EQ(sched_setaffinity(0, sizeof original, &original), 0);
    }
}
#endif

// threads is 0..1024: more is refused as an argument (a set of 2^31
// threads used to end in std::bad_alloc); 1024 itself is taken.
TEST(ThreadCount, MoreThan1024IsAnArgumentError) {
    try {
        CoefficientSet set("", CoefficientSet::MAX_THREADS + 1);
        ADD_FAILURE() << "1025 threads were taken";
    } catch (const Error& error) {
        EXPECT_EQ(error.kind(), ErrorKind::Argument);
        EXPECT_NE(std::string(error.what()).find("threads must be 0..1024"), std::string::npos) << error.what();
    }
    const CoefficientSet most("", CoefficientSet::MAX_THREADS);
    EXPECT_LE(most.threads(), most.threads_asked());
    EXPECT_EQ(most.threads_asked(), CoefficientSet::MAX_THREADS);
}

}  // namespace

// Evaluation allocates nothing once the month is loaded, the map prepared and
// the worker threads started: every operator new of this program is counted
// around the calls.
#include <gtest/gtest.h>

#include <vector>

#include "bench/allocation_counter.h"
#include "ionoplan/ionoplan.h"
#include "tests/maps/kvd_fixture.h"

using namespace ionoplan;

namespace {

class Allocation : public kvd_test::CoefficientDirectory {};

TEST_F(Allocation, EvaluationAllocatesNothing) {
    write(1, kvd_test::pattern_file().bytes());
    const ionoplan::CoefficientSet set(dir_, 3);
    const ionoplan::SolarIndex index = ionoplan::index_from_r12(90.0f);
    const std::vector<float> ut = {0.0f, 12.0f};
    const std::vector<float> lat = {-30.0f, 0.0f, 45.0f};
    const std::vector<float> lon = {-10.0f, 100.0f};
    const ionoplan::GridAxes axes{ut, lat, lon};
    std::vector<float> median(axes.size()), lower(axes.size()), upper(axes.size());
    for (int characteristic : {2, 3, 5, 15, 17}) {
        const ionoplan::MonthlyMap map = set.map(ionoplan::CharacteristicId{characteristic}, 1, index);
        (void)set.evaluate(ionoplan::CharacteristicId{characteristic}, 1, 6.0f, 10.0f, 20.0f, index);  // prepared and kept by the set
        const uint64_t before = allocation_count.load();
        float sum = 0.0f;
        for (int k = 0; k < 10; ++k) {
            sum += map.evaluate(static_cast<float>(k), 10.0f, 20.0f).median;
            const ionoplan::PlaceSeries place = map.place(-5.0f, 33.0f);
            sum += place.at(static_cast<float>(k)).median;
            sum += set.evaluate(ionoplan::CharacteristicId{characteristic}, 1, 6.0f, 10.0f, 20.0f, index).median;
            map.evaluate_grid(axes, {median, lower, upper});
        }
        EXPECT_EQ(allocation_count.load() - before, 0u) << "characteristic " << characteristic << " (" << sum << ")";
    }
}

// A circuit on maps prepared before: the path, the circuit, an hour and a
// day (short, by control points, and the long-path method) allocate nothing.
TEST_F(Allocation, CircuitEvaluationAllocatesNothing) {
    write(1, kvd_test::pattern_file().bytes());
    const ionoplan::CoefficientSet set(dir_, 1);
    const ionoplan::CircuitMonth month(set, 1, ionoplan::index_from_r12(90.0f));
    ionoplan::CircuitHour hours[24];
    const uint64_t before = allocation_count.load();
    float sum = 0.0f;
    for (bool long_path : {false, true}) {
        const ionoplan::Path path({51.5f, -0.1f}, {40.7f, -74.0f}, long_path);
        const ionoplan::Circuit circuit(month, path);
        sum += circuit.evaluate(13.5f).bmuf;
        circuit.evaluate_day(hours);
        sum += hours[7].opmuf;
    }
    EXPECT_EQ(allocation_count.load() - before, 0u) << sum;
}

// A batch of circuits, its store made before: a day and a list of times of
// paths of every kind allocate nothing.
TEST_F(Allocation, CircuitBatchAllocatesNothing) {
    write(1, kvd_test::pattern_file().bytes());
    const ionoplan::CoefficientSet set(dir_, 1);
    const ionoplan::CircuitMonth month(set, 1, ionoplan::index_from_r12(90.0f));
    ionoplan::CircuitBatch batch(month);
    const ionoplan::Path paths[] = {{{51.5f, -0.1f}, {40.7f, -74.0f}},
                                    {{51.5f, -0.1f}, {40.7f, -74.0f}, true},
                                    {{40.0f, 0.0f}, {40.0f, 35.0f}},
                                    {{50.0f, 0.0f}, {50.0f, 21.0f}}};
    ionoplan::CircuitHour hours[4 * 24];
    const float uts[] = {3.5f, 20.0f};
    const uint64_t before = allocation_count.load();
    batch.evaluate_day(paths, hours);
    float sum = hours[30].bmuf;
    batch.evaluate(paths, uts, {hours, 8});
    sum += hours[5].opmuf;
    EXPECT_EQ(allocation_count.load() - before, 0u) << sum;
}

}  // namespace

/*
 * Turns a quantity into numbers on a grid by asking the library for one characteristic or, for the
 * MUF, for two whose product it takes. check_maps prepares the same characteristics without
 * evaluating a grid, so a caller can meet file errors before it starts computing.
 */
#include "ionmap/values.h"

#include <cstddef>


namespace ionoplan::ionmap {

namespace {

constexpr ionoplan::CharacteristicId MEDIAN_FOF2 = ionoplan::CharacteristicId::fof2;
constexpr ionoplan::CharacteristicId M3000F2 = ionoplan::CharacteristicId::m3000f2;

}  // namespace

bool needs_files(const Quantity& quantity) {
    // The MUF is made from two maps, so the answer is known without looking at its characteristic
    // number.
    if (quantity.muf) return true;
    return ionoplan::characteristic(quantity.characteristic).method == ionoplan::Method::Map;
}

void check_maps(const ionoplan::CoefficientSet& set, const Quantity& quantity, int month,
                const ionoplan::SolarIndex& index) {
    // Both factors are prepared, since a failure in either would stop grid_values later.
    if (quantity.muf) {
        (void)set.map(MEDIAN_FOF2, month, index);
        (void)set.map(M3000F2, month, index);
        return;
    }
    (void)set.map(ionoplan::CharacteristicId{quantity.characteristic}, month, index);
}

float quantity_sunspot_number(const Quantity& quantity, const ionoplan::SolarIndex& index) {
    // The MUF takes its sunspot limit from foF2, the factor grid_values describes as limited.
    const int number = quantity.muf ? ionoplan::number(MEDIAN_FOF2) : quantity.characteristic;
    return ionoplan::effective_sunspot_number(ionoplan::characteristic(number), index.r12);
}

std::vector<float> grid_values(const ionoplan::CoefficientSet& set, const Quantity& quantity, int month,
                               const ionoplan::SolarIndex& index, const ionoplan::GridAxes& axes) {
    std::vector<float> values(axes.size());
    if (quantity.muf) {
        // The basic MUF for a 3,000 km hop: foF2 (at its sunspot limit) times
        // M(3000)F2 as its map gives it, before the rounding to 0.05.
        set.map(MEDIAN_FOF2, month, index).evaluate_grid(axes, {values, {}, {}});
        std::vector<float> factor(axes.size());
        set.map(M3000F2, month, index, ionoplan::AfterSeries::Unrounded).evaluate_grid(axes, {factor, {}, {}});
        // Multiplied point by point, which works because both grids were filled over the same
        // axes: 8.0 MHz times 3.1 gives 24.8 MHz.
        for (std::size_t k = 0; k < values.size(); ++k) values[k] = values[k] * factor[k];
        return values;
    }
    const ionoplan::MonthlyMap map = set.map(ionoplan::CharacteristicId{quantity.characteristic}, month, index);
    if (quantity.part == Part::Median) {
        map.evaluate_grid(axes, {values, {}, {}});
        return values;
    }
    // Both deciles are asked for: the library takes a decile buffer alone
    // only together with the other.
    std::vector<float> median(axes.size()), other(axes.size());
    // The buffers go in as median, lower, upper. The wanted decile is written straight into
    // values, and the other two are dropped.
    if (quantity.part == Part::Lower) {
        map.evaluate_grid(axes, {median, values, other});
    } else {
        map.evaluate_grid(axes, {median, other, values});
    }
    return values;
}

}  // namespace ionoplan::ionmap

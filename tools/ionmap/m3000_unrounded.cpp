/*
 * Evaluates the M(3000)F2 map at each latitude, longitude and hour of the axes by driving the
 * model's routines, which pass their results to one another through shared state. The month's map
 * is prepared first, then the functions and harmonic sums of one place, then the time series of
 * that place for each hour. That order is fixed, and one lock covers the whole run so that two
 * callers cannot mix their maps.
 */
#include "m3000_unrounded.h"

#include <mutex>

#include "coefficient_file.h"
#include "maps.h"
#include "records.h"

namespace ionmap {

namespace {
std::mutex model_lock;  // the model's routines share one loaded map
constexpr int M3000F2 = 3;
}  // namespace

std::vector<float> m3000_unrounded_grid(const ionoplan::CoefficientSet& set, int month,
                                        const ionoplan::SolarIndex& index, const ionoplan::GridAxes& axes) {
    const ionoplan::Characteristic& m3000 = ionoplan::characteristic(M3000F2);
    (void)set.map(M3000F2, month, index);  // the file and record are checked by the library first
    std::lock_guard<std::mutex> lock(model_lock);
    set_coefficient_directory(set.folder().string());
    const int32_t characteristic = M3000F2;
    const int32_t month32 = month;
    const float sunspot_number = ionoplan::effective_sunspot_number(m3000, index.r12);
    run_state.month = month32;
    run_state.sunspot_number = sunspot_number;
    prepare_month_map(characteristic, month32, sunspot_number);
    const int32_t max_order = m3000.max_order;
    std::vector<float> values(axes.size());
    const std::size_t lats = axes.lat_deg.size();
    const std::size_t lons = axes.lon_deg.size();
    for (std::size_t i = 0; i < lats; ++i) {
        for (std::size_t k = 0; k < lons; ++k) {
            // Degrees to radians with the model's own factor, as the library does.
            const float lat_rad = axes.lat_deg[i] * model_constants.DEG_TO_RAD;
            const float lon_rad = axes.lon_deg[k] * model_constants.DEG_TO_RAD;
            compute_geographic_functions(lat_rad, lon_rad, max_order);
            compute_harmonic_sums();
            for (std::size_t t = 0; t < axes.ut_h.size(); ++t) {
                // Places are the outer loops so that the sums are formed once a place, yet the
                // hour is the slowest index stored: with 2 latitudes and 3 longitudes, t=1, i=1,
                // k=2 lands in element (1*2+1)*3+2 = 11.
                values[(t * lats + i) * lons + k] = evaluate_time_series(axes.ut_h[t]);
            }
        }
    }
    return values;
}

}  // namespace ionmap

// Temporary single-threaded stand-in of the library implementation, on the
// model's plain routines, so that ionmap can be developed before the real
// implementation is merged. Deleted when it is.
#include <cmath>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>

#include "coefficient_file.h"
#include "deciles.h"
#include "ionoplan/ionoplan.h"
#include "maps.h"
#include "records.h"
#include "run_failure.h"
#include "solar.h"
#include "solar_layers.h"

namespace ionoplan {

namespace {
// A type private to this file, so the catch in MonthlyMap::evaluate takes only failures raised
// through the hook and lets other exceptions pass.
struct HookFailure {
    std::string message;
};
// Installed as the model's failure hook: the throw leaves the failing model routine at once and
// lands in MonthlyMap::evaluate, which turns the message into an Error.
void throwing_hook(const std::string& message) { throw HookFailure{message}; }
// The model routines take their input from shared globals such as run_state and solar_state, so
// only one evaluation may run at a time.
std::mutex model_lock;

// The numbers have gaps (8, 10, 12 to 14 and 16 are absent), so a row must be found by its number,
// never by position. Rows 1 and 2 describe the same map and differ in the deciles. The foE and
// foF1 rows are computed without a map and have zeros in the map columns.
const Characteristic TABLE[] = {
    {1, "foF2 (MHz)    ", "median foF2", "MHz", Method::Map, 4, 8, 0, 100, true, false, false, PrintForm::F6_1},
    {2, "foF2 (MHz)    ", "median foF2 with its deciles", "MHz", Method::Map, 4, 8, 0, 100, true, false, true, PrintForm::F6_1},
    {3, "M(3000)F2     ", "M(3000)F2", "", Method::Map, 5, 6, 0, 100, false, true, false, PrintForm::F6_2},
    {4, "              ", "map of record 7", "", Method::Map, 7, 4, 10, 150, false, false, false, PrintForm::I6_NEAREST},
    {5, "H'F(2) Km     ", "h'F2", "km", Method::Map, 8, 4, 10, 150, false, false, false, PrintForm::I6_NEAREST},
    {6, " H'F,F2 Km    ", "h'F,F2", "km", Method::Map, 9, 4, 10, 150, false, false, false, PrintForm::I6_NEAREST},
    {7, "foES MED (MHz)", "median foEs", "MHz", Method::Map, 2, 4, 10, 150, false, false, false, PrintForm::F6_1},
    {9, "LD foES (MHz) ", "lower decile of foEs", "MHz", Method::Map, 3, 4, 10, 150, false, false, false, PrintForm::F6_1},
    {11, "UD foES (MHz) ", "upper decile of foEs", "MHz", Method::Map, 1, 4, 10, 150, false, false, false, PrintForm::F6_1},
    {15, "foE (MHz)     ", "foE", "MHz", Method::Foe, 0, 0, 0, 0, false, false, false, PrintForm::F6_1},
    {17, "foF1 (MHz)    ", "foF1", "MHz", Method::Fof1, 0, 0, 0, 0, false, false, false, PrintForm::F6_1},
};

Error error_of(const std::string& message) {
    // "program: operation file: condition" -> split loosely.
    std::string rest = message;
    const std::string prefix = program_name() + ": ";
    // The program name is removed only where it opens the message. "ionmap: opening X: no such
    // file", from a program of that name, becomes the condition "opening X: no such file".
    if (rest.rfind(prefix, 0) == 0) rest = rest.substr(prefix.size());
    const auto colon = rest.find(": ");
    return Error("evaluating", "", colon == std::string::npos ? rest : rest);
}
}  // namespace

// The base class is initialised before the members, so the full message is put together before the
// strings are moved away. With no file the message is "operation: condition".
Error::Error(std::string operation, std::string file, std::string condition)
    : std::runtime_error(operation + (file.empty() ? "" : " " + file) + ": " + condition),
      operation_(std::move(operation)), file_(std::move(file)), condition_(std::move(condition)) {}

std::span<const Characteristic> characteristics() noexcept { return TABLE; }
// Returns null for a number that is not in the table, for callers that want to test it;
// characteristic() throws instead. The pointer stays valid for the whole run because the table is
// static.
const Characteristic* find_characteristic(int number) noexcept {
    for (const auto& c : TABLE) if (c.number == number) return &c;
    return nullptr;
}
const Characteristic& characteristic(int number) {
    const auto* c = find_characteristic(number);
    if (c == nullptr) throw Error("looking up characteristic", "", std::to_string(number) + " is not given");
    return *c;
}
// Below the limit r12 comes back unchanged, which lets a caller see by comparison whether the
// limit was applied.
float effective_sunspot_number(const Characteristic& c, float r12) noexcept {
    return c.sunspot_limited ? std::min(r12, FOF2_SUNSPOT_LIMIT) : r12;
}
// The leading :: picks the model's routine in the global namespace. Without it the function would
// call itself without end.
float flux_from_r12(float r12) noexcept { return ::flux_from_r12(r12); }
float r12_from_flux(float flux) noexcept { return ::r12_from_flux(flux); }
// Zero means "not given". A nonzero R12 wins even if a flux is there too, then a nonzero flux is
// used, and with both zero the result is R12 0 with its matching flux.
SolarIndex settle_solar_index(float r12, float flux) {
    // Tested first because NaN compares unequal to zero and would otherwise pass as a given value.
    if (!std::isfinite(r12) || !std::isfinite(flux)) throw Error("settling the solar index", "", "not a finite number");
    if (r12 != 0.0f) return {r12, ::flux_from_r12(r12), IndexKind::R12};
    if (flux != 0.0f) {
        // Refused before the conversion, so r12_from_flux is not called with a flux below this
        // bound.
        if (flux < -85.06f) throw Error("settling the solar index", "", "FLUX below -85.06");
        return {::r12_from_flux(flux), flux, IndexKind::Flux};
    }
    return {0.0f, ::flux_from_r12(0.0f), IndexKind::R12};
}
SolarIndex index_from_r12(float r12) { return settle_solar_index(r12, 0.0f); }
SolarIndex index_from_flux(float flux) {
    auto s = settle_solar_index(0.0f, flux);
    // A flux of 0 counts as not given above and comes back marked as R12. The mark is set again so
    // that titles and provenance still say a flux was supplied.
    s.given = IndexKind::Flux;
    return s;
}

namespace detail {
// Held through a shared pointer by the set and by each map made from it, so a map can outlive its
// set.
struct SetState {
    std::filesystem::path folder;
};
// Keeps both the index as settled and the sunspot number after the characteristic's limit; the
// maps are evaluated with the second. The characteristic pointer leads into the static table, so
// nobody has to free it.
struct PreparedCharacteristic {
    const Characteristic* characteristic;
    int month;
    SolarIndex index;
    float sunspot;
};
}  // namespace detail

MonthlyMap::MonthlyMap(std::shared_ptr<const detail::SetState> set, std::shared_ptr<const detail::PreparedCharacteristic> map)
    : set_(std::move(set)), map_(std::move(map)) {}
const Characteristic& MonthlyMap::characteristic() const noexcept { return *map_->characteristic; }
int MonthlyMap::month() const noexcept { return map_->month; }
const SolarIndex& MonthlyMap::index() const noexcept { return map_->index; }
float MonthlyMap::sunspot_number() const noexcept { return map_->sunspot; }

Value MonthlyMap::evaluate(float ut_h, float lat_deg, float lon_deg) const {
    // Held until the return, since the hook, the folder and the run state set below are all
    // shared.
    std::lock_guard<std::mutex> lock(model_lock);
    set_failure_hook(throwing_hook);
    set_coefficient_directory(set_->folder.string());
    const auto& c = *map_->characteristic;
    // Number 2 is the map of number 1 with deciles added, so the model is asked for 1 and the
    // deciles follow further down.
    const int32_t number = c.number == 2 ? 1 : c.number;
    // Set anew on each call, because another map may have left its own month, hour or index here
    // since the last one.
    run_state.month = map_->month;
    run_state.sunspot_number = map_->sunspot;
    run_state.ut = ut_h;
    solar_state.flux = map_->index.flux;
    const float lat_rad = lat_deg * model_constants.DEG_TO_RAD;
    const float lon_rad = lon_deg * model_constants.DEG_TO_RAD;
    Value v;
    try {
        if (c.method == Method::Map) {
            prepare_month_map(number, run_state.month, run_state.sunspot_number);
            v.median = evaluate_map_characteristic(number, lat_rad, lon_rad, ut_h, run_state.sunspot_number);
        } else {
            float lat_work = lat_rad;
            compute_solar_layer(number, lat_work, lon_rad, v.median);
        }
    } catch (const HookFailure& f) {
        // The hook is removed on the failing path as well as on the normal one, so it does not
        // stay installed after this call.
        set_failure_hook(nullptr);
        throw error_of(f.message);
    }
    set_failure_hook(nullptr);
    // The deciles are the median times a ratio for the place. With a median of 8.0 and ratios of
    // 0.8 and 1.2 they are 6.4 and 9.6.
    if (c.with_deciles) {
        float up = 0, lo = 0;
        look_up_fof2_decile_ratios(lat_rad, lon_rad, up, lo);
        v.lower = v.median * lo;
        v.upper = v.median * up;
        v.has_deciles = true;
    }
    return v;
}

void MonthlyMap::evaluate_grid(const GridAxes& axes, const GridOutput& out) const {
    // Only the median buffer is measured. A decile buffer may be empty, meaning not wanted; one
    // that is not empty must have room for all points.
    if (out.median.size() != axes.size()) throw Error("evaluating a grid", "", "buffer of the wrong size");
    // Longitude runs fastest and UT slowest, and k must follow that order because callers index by
    // it. With 10 latitudes and 20 longitudes the second hour starts at 200.
    std::size_t k = 0;
    for (float ut : axes.ut_h)
        for (float lat : axes.lat_deg)
            for (float lon : axes.lon_deg) {
                const Value v = evaluate(ut, lat, lon);
                out.median[k] = v.median;
                if (!out.lower.empty()) out.lower[k] = v.lower;
                if (!out.upper.empty()) out.upper[k] = v.upper;
                ++k;
            }
}

CoefficientSet::CoefficientSet(const std::filesystem::path& folder, unsigned) : state_(std::make_shared<detail::SetState>()) {
    // Only the folder itself is tested here; a missing month file shows when that month is loaded
    // or mapped.
    if (!std::filesystem::is_directory(folder)) throw Error("opening coefficient set", folder.string(), "not a folder");
    state_->folder = folder;
}
CoefficientSet::~CoefficientSet() = default;
CoefficientSet::CoefficientSet(CoefficientSet&&) noexcept = default;
CoefficientSet& CoefficientSet::operator=(CoefficientSet&&) noexcept = default;
const std::filesystem::path& CoefficientSet::folder() const noexcept { return state_->folder; }
// The month must be 1 to 12, since it indexes the abbreviations directly and is not tested here;
// map() makes that test before its evaluation.
std::filesystem::path CoefficientSet::month_file(int month) const {
    return state_->folder / (std::string("DISKB") + MONTH_ABBREVIATION[month - 1] + ".KVD");
}
unsigned CoefficientSet::thread_count() const noexcept { return 1; }
void CoefficientSet::load_month(int month) const {
    if (!std::filesystem::exists(month_file(month))) throw Error("opening coefficient file", month_file(month).string(), "no such file");
}
MonthlyMap CoefficientSet::map(int number, int month, const SolarIndex& index) const {
    const auto& c = characteristic(number);
    if (month < 1 || month > 12) throw Error("preparing a map", "", "month " + std::to_string(month) + " is not 1..12");
    // The index is stored unchanged and the limited sunspot number beside it, so the map can
    // report both.
    auto p = std::make_shared<detail::PreparedCharacteristic>(detail::PreparedCharacteristic{&c, month, index, effective_sunspot_number(c, index.r12)});
    MonthlyMap m(state_, p);
    if (c.method == Method::Map) (void)m.evaluate(0.0f, 0.0f, 0.0f);  // surfaces file errors now
    return m;
}
// Prepares the map again on each call. For many points it is cheaper to keep the MonthlyMap and
// evaluate that.
Value CoefficientSet::evaluate(int number, int month, float ut_h, float lat_deg, float lon_deg, const SolarIndex& index) const {
    return map(number, month, index).evaluate(ut_h, lat_deg, lon_deg);
}
void CoefficientSet::evaluate_grid(int number, int month, const SolarIndex& index, const GridAxes& axes, const GridOutput& out) const {
    map(number, month, index).evaluate_grid(axes, out);
}

}  // namespace ionoplan

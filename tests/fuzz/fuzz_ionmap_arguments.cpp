// Fuzz target: the arguments of ionmap that carry more than one value, read
// as the program reads them. The input is up to five lines: CHAR, a --decile
// word, a --month list, a --ut list, a --region. Each either reads, with the
// values inside their ranges, or is refused as a wrong command line; nothing
// else may escape, and a region gives grid nodes within it.
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "ionmap/request.h"
#include "tests/fuzz/fuzz_support.h"

using namespace ionoplan;

namespace {
constexpr std::size_t MAX_INPUT_BYTES = 4096;

std::vector<std::string> lines_of(std::string_view text) {
    std::vector<std::string> lines;
    while (!text.empty() && lines.size() < 5) {
        const std::size_t end = text.find('\n');
        lines.emplace_back(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    lines.resize(5);
    return lines;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > MAX_INPUT_BYTES) return 0;
    const std::vector<std::string> line = lines_of(std::string_view(reinterpret_cast<const char*>(data), size));
    try {
        const ionmap::Quantity quantity = ionmap::parse_quantity(line[0], line[1]);
        fuzz::require(!quantity.var_name.empty() && !quantity.unit.empty(), "a quantity without a name or unit", line[0]);
    } catch (const ionmap::UsageError&) {
    }
    try {
        const std::vector<int> months = ionmap::parse_months(line[2]);
        for (int month : months) fuzz::require(month >= 1 && month <= 12, "a month outside 1..12", line[2]);
        std::vector<int> sorted = months;
        std::sort(sorted.begin(), sorted.end());
        fuzz::require(std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end(), "a month given twice", line[2]);
        if (!months.empty()) (void)ionmap::listed_name("map.png", months.front(), std::nullopt);
    } catch (const ionmap::UsageError&) {
    }
    try {
        const std::vector<float> hours = ionmap::parse_hours(line[3]);
        for (float hour : hours) fuzz::require(hour >= 0.0f && hour <= 24.0f, "a UT outside 0..24", line[3]);
        if (!hours.empty()) {
            const std::string name = ionmap::listed_name("map.png", std::nullopt, hours.front()).string();
            fuzz::require(name.rfind("map-ut", 0) == 0 && name.size() < 32, "a listed name out of shape", name);
        }
    } catch (const ionmap::UsageError&) {
    }
    try {
        const ionmap::Region r = ionmap::parse_region(line[4]);
        fuzz::require(r.west < r.east && r.east - r.west <= 360.0 && r.south < r.north && r.south >= -90.0 && r.north <= 90.0,
                      "a region out of its bounds", line[4]);
        const double step = std::fmax((r.east - r.west) / 50.0, (r.north - r.south) / 50.0);
        for (float lon : ionmap::axis_nodes(r.west, r.east, step)) {
            fuzz::require(lon >= static_cast<float>(r.west) && lon <= static_cast<float>(r.east), "a node outside the region", line[4]);
        }
    } catch (const ionmap::UsageError&) {
    }
    return 0;
}

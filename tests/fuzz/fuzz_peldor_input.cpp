// Fuzz target: the peldor input data file, read in the order the run reads
// it: place group (place, hour count, hours), solar-index group, request
// record and its characteristic check, then the continuation code choosing
// the next group, until the run ends, a request is rejected or a failure
// ends it. Each accepted request is computed for its twelve months
// (synthetic coefficient files) and its pages written to a discarding
// report, so that the values read reach the model and the page writer.
#include <cmath>
#include <memory>
#include <string>

#include "devices.h"
#include "dialogue.h"
#include "fuzz_support.h"
#include "coefficient_file.h"
#include "hour_month.h"
#include "map_request.h"
#include "records.h"

namespace {

constexpr std::size_t MAX_INPUT_BYTES = 64 * 1024;

// A report output that keeps nothing but counts what it was given.
class DiscardChannel : public OutputChannel {
public:
    bool write(std::string_view bytes) override {
        written += bytes.size();
        return true;
    }
    bool flush() override { return true; }
    bool close() override { return true; }
    std::size_t written = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > MAX_INPUT_BYTES) return 0;
    static DiscardChannel* discard = nullptr;
    static RecordDevice* report = [] {
        fuzz::install_hooks("peldor");
        set_coefficient_directory(fuzz::synthetic_coefficient_dir());
        auto channel = std::make_unique<DiscardChannel>();
        discard = channel.get();
        return new RecordDevice(DeviceKind::DiskFile, std::move(channel), "REPORT.TXT");
    }();
    const std::string path = fuzz::write_work_file("PELDOR.DAT", data, size);

    RunFiles files;
    std::string error;
    fuzz::require(files.input.open(path, error), "the input file cannot be opened", error);
    static TablePlace place;
    static MonthlyIndex index;
    static MapRequest request;
    static HourMonthTables tables;
    try {
        Continuation next = Continuation::NewGrid;
        for (;;) {
            if (next == Continuation::NewGrid) {
                read_table_place(files, place);
                fuzz::require(place.hour_count <= MAX_TABLE_HOURS, "an accepted hour count above the table rows");
                fuzz::require(std::isfinite(place.lat_rad) && std::isfinite(place.long_rad),
                              "the place angles are not finite");
            }
            if (next == Continuation::NewGrid || next == Continuation::NewMonth) read_monthly_index(files, index);
            read_map_request(files.input, request);
            check_characteristic(files, request, tables);
            fuzz::require(find_characteristic(request.characteristic) != nullptr && request.characteristic != 2,
                          "the checked characteristic is not one the tables compute");
            compute_hour_month_tables(place, index, request, tables);
            const std::size_t before = discard->written;
            write_hour_month_tables(*report, place, index, request, tables);
            fuzz::require(discard->written > before, "a request wrote no page");
            next = continuation_of(request.continuation);
            if (next == Continuation::EndOfRun) return 0;
        }
    } catch (const fuzz::RunEnded& ended) {
        fuzz::require_failure_names(ended, path);
    }
    return 0;
}

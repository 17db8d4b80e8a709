// Fuzz target: the peldor input data file, read group by group by the
// driver's own read_request_block (place group, solar-index group, request
// record and its characteristic check), the continuation code choosing the
// next group, until the run ends, a request is rejected or a failure ends
// it. Each accepted request is computed for its twelve months (synthetic
// coefficient files) and its pages written to a discarding report, so that
// the values read reach the model and the page writer.
#include <cmath>
#include <memory>
#include <string>

#include "model/coefficient_file.h"
#include "model/characteristic_table.h"
#include "peldor/table_driver.h"
#include "peldor/table_input.h"
#include "peldor/table_report.h"
#include "recordio/devices.h"
#include "reportkit/map_request.h"
#include "tests/fuzz/fuzz_support.h"

using namespace ionoplan;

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

// A rejection with a console message names the file; one without (a
// characteristic not in the table) says why on standard error, naming it.
void check_rejection(const ReadOutcome& outcome, const std::string& path) {
    const std::string& text = outcome.message.empty() ? outcome.note : outcome.message;
    fuzz::require(text.find(path) != std::string::npos, "a rejection does not name the file", text);
}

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

    InputDataFile input;
    std::string error;
    fuzz::require(input.open(path, error), "the input file cannot be opened", error);
    static TablePlace place;
    static MonthlyIndex index;
    static MapRequest request;
    static HourMonthTables tables;
    try {
        TableContinuation next = TableContinuation::NewPlace;
        while (next != TableContinuation::EndOfRun) {
            const ReadOutcome outcome = read_request_block(input, next, place, index, request, tables);
            if (!outcome.accepted) {
                check_rejection(outcome, path);
                return 0;
            }
            fuzz::require(place.hour_count <= MAX_TABLE_HOURS, "an accepted hour count above the table rows");
            fuzz::require(std::isfinite(place.lat_rad) && std::isfinite(place.long_rad),
                          "the place angles are not finite");
            fuzz::require(find_characteristic(request.characteristic) != nullptr,
                          "the checked characteristic is not in the table");
            fuzz::require(tables.with_deciles == (request.characteristic == 2),
                          "the decile pages do not follow the requested characteristic");
            compute_hour_month_tables(place, index, request, tables);
            const std::size_t before = discard->written;
            write_hour_month_tables(*report, place, index, request, tables);
            fuzz::require(discard->written > before, "a request wrote no page");
            next = continuation_of<TableContinuation>(request.continuation);
        }
    } catch (const fuzz::RunEnded& ended) {
        fuzz::require_failure_names(ended, path);
    }
    return 0;
}

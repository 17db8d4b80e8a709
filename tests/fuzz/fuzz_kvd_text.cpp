// Fuzz target: the kvdtool text form (kvdtool pack). Text that is refused
// must be refused with a KvdError naming the text; text that is taken must
// pack into a file that scans back to the same records and block division,
// and whose text form reads back to the same records again.
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "kvdlib/framing.h"
#include "kvdlib/kvd_error.h"
#include "kvdlib/text_form.h"

namespace {

constexpr std::size_t MAX_INPUT_BYTES = 256 * 1024;
const std::string TEXT_NAME = "fuzz.kvdtext";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > MAX_INPUT_BYTES) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<kvd::TextRecord> records;
    try {
        records = kvd::parse_text_form(text, TEXT_NAME);
    } catch (const kvd::KvdError& error) {
        fuzz::require(error.file == TEXT_NAME, "a text error does not name the text", error.what());
        fuzz::require(!error.condition.empty(), "a text error without a condition");
        return 0;
    }

    std::vector<kvd::Bytes> datas;
    std::vector<kvd::BlockPlan> plans;
    for (const kvd::TextRecord& record : records) {
        datas.push_back(record.data);
        plans.push_back(record.blocks);
    }
    const kvd::Bytes file = kvd::frame_file(datas, plans);
    const kvd::ScanResult scan = kvd::scan_file(file);
    fuzz::require(scan.problem.empty(), "a packed file does not scan", scan.problem);
    fuzz::require(scan.end_mark && scan.bytes_after_end_mark == 0, "a packed file does not end with the mark");
    fuzz::require(scan.records.size() == records.size(), "a packed file scans to another record count");
    for (std::size_t r = 0; r < records.size(); ++r) {
        fuzz::require(scan.records[r].data == records[r].data, "a packed record scans to other bytes",
                      "record " + std::to_string(r + 1));
        if (!records[r].blocks.empty()) {
            fuzz::require(scan.records[r].blocks == records[r].blocks, "a packed record scans to other blocks",
                          "record " + std::to_string(r + 1));
        }
    }

    const std::string again = kvd::file_text(scan.records, "fuzz.KVD");
    std::vector<kvd::TextRecord> reread;
    try {
        reread = kvd::parse_text_form(again, "fuzz.again");
    } catch (const kvd::KvdError& error) {
        fuzz::require(false, "the text form of a packed file does not read back", error.what());
    }
    fuzz::require(reread.size() == records.size(), "the text form reads back to another record count");
    for (std::size_t r = 0; r < records.size(); ++r) {
        fuzz::require(reread[r].data == records[r].data, "the text form reads back to other bytes",
                      "record " + std::to_string(r + 1));
    }
    return 0;
}

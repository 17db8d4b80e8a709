// Fuzz target: the readers of the public coefficient sets in their ASCII
// forms (ITS COEFFmm.ASC and FOF2CCIR.ASC, ITU-R ccirNN.asc, URSI ursiNN.asc).
// The first input byte chooses the reader (and the month of a COEFFmm.ASC);
// the rest is the text. Refused text must be refused with a KvdError naming
// the file; taken text must give arrays of exactly their published sizes.
#include <string>

#include "fuzz_support.h"
#include "kvdlib/kvd_error.h"
#include "kvdlib/public_sets.h"

namespace {

constexpr std::size_t MAX_INPUT_BYTES = 512 * 1024;

void require_size(const std::vector<float>& values, std::size_t want, const char* what) {
    fuzz::require(values.size() == want, what, "want " + std::to_string(want) + ", got " + std::to_string(values.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size > MAX_INPUT_BYTES) return 0;
    const int choice = data[0] % 4;
    const int month = 1 + (data[0] / 4) % 12;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string name;
    try {
        switch (choice) {
            case 0: {
                name = kvd::its_month_file_name(month);
                const kvd::ItsMonth its = kvd::parse_its_month(text, name, month);
                fuzz::require(its.month == month, "the ITS month differs from the month asked for");
                require_size(its.xeslcf, 5 * 55 * 2, "XESLCF size");
                require_size(its.xesmcf, 7 * 61 * 2, "XESMCF size");
                require_size(its.xesucf, 5 * 55 * 2, "XESUCF size");
                require_size(its.xfm3cf, 9 * 49 * 2, "XFM3CF size");
                require_size(its.xercof, 9 * 22 * 2, "XERCOF size");
                break;
            }
            case 1: {
                name = kvd::ITS_FOF2_FILE_NAME;
                const auto months = kvd::parse_its_fof2(text, name);
                for (const auto& values : months) require_size(values, kvd::FOF2_VALUES, "FOF2CCIR month size");
                break;
            }
            case 2: {
                name = kvd::itu_month_file_name(month);
                const kvd::ItuMonth itu = kvd::parse_itu_month(text, name);
                require_size(itu.fof2, kvd::FOF2_VALUES, "ITU-R foF2 size");
                require_size(itu.m3000, kvd::M3000_VALUES, "ITU-R M(3000)F2 size");
                break;
            }
            default: {
                name = kvd::ursi_month_file_name(month);
                require_size(kvd::parse_ursi_month(text, name), kvd::FOF2_VALUES, "URSI foF2 size");
                break;
            }
        }
    } catch (const kvd::KvdError& error) {
        fuzz::require(error.file == name, "an error does not name the file", error.what());
        fuzz::require(!error.condition.empty(), "an error without a condition");
    }
    return 0;
}

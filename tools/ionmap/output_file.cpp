#include "ionmap/output_file.h"

#include <unistd.h>

#include <system_error>

#include "ionoplan/error.h"

namespace ionoplan::ionmap {

PendingOutput::PendingOutput(std::filesystem::path target) : target_(std::move(target)) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(target_, error);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        throw ionoplan::Error(ionoplan::ErrorKind::Output, "writing", target_.string(), "it exists and is not a plain file (a device, a pipe or a folder)");
    }
    temporary_ = target_;
    temporary_ += "." + std::to_string(static_cast<long>(::getpid())) + ".tmp";
}

PendingOutput::~PendingOutput() {
    if (!committed_) {
        std::error_code ignored;
        std::filesystem::remove(temporary_, ignored);
    }
}

void PendingOutput::commit() {
    std::error_code error;
    std::filesystem::rename(temporary_, target_, error);
    if (error) throw ionoplan::Error(ionoplan::ErrorKind::Output, "writing", target_.string(), "cannot rename the finished file into place: " + error.message());
    committed_ = true;
}

void copy_into(const std::filesystem::path& made, const PendingOutput& output) {
    std::error_code error;
    std::filesystem::copy_file(made, output.temporary(), std::filesystem::copy_options::overwrite_existing, error);
    if (error) throw ionoplan::Error(ionoplan::ErrorKind::Output, "writing", output.target().string(), error.message());
}

}  // namespace ionoplan::ionmap

// Output files written under a temporary name beside the target and renamed
// into place when complete, so that a failed run leaves no partial file
// under the name asked for.
#pragma once

#include <filesystem>
#include <string>

namespace ionoplan::ionmap {

class PendingOutput {
public:
    // Refuses (ionoplan::Error, "writing TARGET") a target that exists and is
    // not a plain file: a device, a pipe or a folder is never replaced.
    explicit PendingOutput(std::filesystem::path target);
    ~PendingOutput();  // removes the temporary file unless committed
    PendingOutput(const PendingOutput&) = delete;
    PendingOutput& operator=(const PendingOutput&) = delete;

    const std::filesystem::path& target() const { return target_; }
    const std::filesystem::path& temporary() const { return temporary_; }

    // Renames the temporary file to the target.
    void commit();

private:
    std::filesystem::path target_;
    std::filesystem::path temporary_;
    bool committed_ = false;
};

// Copies a finished file (made elsewhere, e.g. in GMT's folder) to the
// temporary name of `output`.
void copy_into(const std::filesystem::path& made, const PendingOutput& output);

}  // namespace ionoplan::ionmap

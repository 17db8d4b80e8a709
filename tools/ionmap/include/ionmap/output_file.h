// Output files written as staged files (platform/staged_file.h): nameless
// in the target's folder while they are written, put under their name when
// complete. A failed run leaves no file under the name asked for (an older
// one stays as it was) and keeps what it wrote as NAME.partial; a killed run
// leaves nothing.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/staged_file.h"

namespace ionoplan::ionmap {

class PendingOutput {
public:
    // Refuses (ionoplan::Error, "writing TARGET") a target that exists and is
    // not a plain file: a device, a pipe or a folder is never replaced; and a
    // target whose folder is missing or cannot be written, with the reason.
    // by_name: the writer opens the file by its name and looks at that name
    // (netCDF's HDF5 resolves it), so it writes into a private folder made
    // beside the target (.NAME.<pid>.XXXXXX), copied into the staged file
    // at commit.
    explicit PendingOutput(std::filesystem::path target, bool by_name = false);
    // Unless committed: a failure on its way out (an exception) keeps what
    // was written as NAME.partial (see kept_partial_outputs); otherwise the
    // file is dropped.
    ~PendingOutput();
    PendingOutput(const PendingOutput&) = delete;
    PendingOutput& operator=(const PendingOutput&) = delete;

    const std::filesystem::path& target() const { return target_; }
    // A name by which writers that open by name (netCDF, fopen) reach the
    // file being written.
    std::filesystem::path temporary() const { return private_.empty() ? std::filesystem::path(file_->path()) : private_ / target_.filename(); }
    int fd() const { return file_->fd(); }

    // Puts the finished file under the target's name.
    void commit();

private:
    std::filesystem::path target_;
    std::unique_ptr<ionoplan::StagedFile> file_;
    std::filesystem::path private_;  // the private folder of a by_name writer
    int exceptions_ = 0;
    bool committed_ = false;
};

// The .partial files failed outputs were kept as, for the failure message.
std::vector<std::string>& kept_partial_outputs();

// Copies a finished file (made elsewhere, e.g. in GMT's folder) into
// `output`.
void copy_into(const std::filesystem::path& made, const PendingOutput& output);

// remove_stale_folders
// Given: a folder and a prefix "NAME." of private folders made there as
// NAME.<pid>.XXXXXX. Does: removes those of this user whose process is
// gone (left by a killed run).
void remove_stale_folders(const std::filesystem::path& folder, const std::string& prefix);

}  // namespace ionoplan::ionmap

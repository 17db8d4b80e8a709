/*
 * Turns a failed SHA-256 of a file, which the model code reports as false with a reason, into an
 * ionoplan::Error naming the file.
 */
#include "ionmap/digest.h"

#include "ionoplan/error.h"
#include "model/sha256.h"

namespace ionoplan::ionmap {

std::string file_sha256_hex(const std::filesystem::path& path) {
    std::string digest;
    std::string error;
    if (!sha256_file_hex(path.string(), digest, error)) {
        throw ionoplan::Error(ionoplan::ErrorKind::FileUnreadable, "reading coefficient file", path.string(), error);
    }
    return digest;
}

}  // namespace ionoplan::ionmap

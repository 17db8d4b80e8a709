// The SHA-256 digest of a coefficient file, written into the netCDF
// attributes so that a grid can be traced to the exact files it was computed
// from (the suite's own SHA-256, model/sha256.h).
#pragma once

#include <filesystem>
#include <string>

namespace ionoplan::ionmap {

// Lower-case hexadecimal SHA-256 of the whole file (64 characters).
// Throws ionoplan::Error("reading coefficient file", path, why) when the file
// cannot be read.
std::string file_sha256_hex(const std::filesystem::path& path);

}  // namespace ionoplan::ionmap

// The SHA-256 digest of a file, written into the netCDF attributes so that a
// grid can be traced to the exact coefficient files it was computed from.
// One function, so that the computation can be swapped for the suite's
// shared one without touching its callers.
#pragma once

#include <filesystem>
#include <string>

namespace ionmap {

// Lower-case hexadecimal SHA-256 of the whole file (64 characters).
// Throws ionoplan::Error("reading coefficient file", path, why) when the file
// cannot be read.
std::string file_sha256_hex(const std::filesystem::path& path);

// The same of bytes in memory (for tests of the digest itself).
std::string sha256_hex(const unsigned char* bytes, std::size_t size);

}  // namespace ionmap

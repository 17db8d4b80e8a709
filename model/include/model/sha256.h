// SHA-256 (FIPS 180-4) of bytes and of files, for naming exactly which
// coefficient file a result came from. Plain C++, no outside library.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace ionoplan {

class Sha256 {
public:
    Sha256();
    void update(const void* data, std::size_t size);
    void update(std::string_view bytes) { update(bytes.data(), bytes.size()); }
    // The 32-byte digest; the object must not be updated afterwards.
    std::array<std::uint8_t, 32> finish();
    // The digest as 64 lower-case hexadecimal digits.
    std::string finish_hex();

private:
    void compress(const std::uint8_t* block);

    std::uint32_t state_[8];
    std::uint8_t block_[64];
    std::size_t block_fill_ = 0;
    std::uint64_t total_bytes_ = 0;
};

// sha256_hex
// Given: bytes. Returns: their digest as 64 lower-case hexadecimal digits.
std::string sha256_hex(std::string_view bytes);

// sha256_file_hex
// Given: a path. Returns: digest, the digest of the whole file in
// hexadecimal; false with the reason in error when the file cannot be read.
bool sha256_file_hex(const std::string& path, std::string& digest, std::string& error);

}  // namespace ionoplan

// SHA-256 (FIPS 180-4) inside the library: the digest of the very bytes a
// month's file was read as, for CoefficientSet::month_file_sha256.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace ionoplan::detail {

class Sha256 {
public:
    Sha256();
    void update(const void* data, std::size_t size);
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

}  // namespace ionoplan::detail

// The library's own SHA-256 (it depends on no other part of the suite),
// as FIPS 180-4 defines it: 64-byte blocks, big-endian words, the
// message padded with one 1 bit, zeros and its bit length in 64 bits.
#include "api/sha256.h"

#include <cstring>

namespace ionoplan::detail {

namespace {

// The first 32 bits of the fractional parts of the cube roots of the first
// 64 primes.
constexpr std::uint32_t ROUND_CONSTANTS[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// Hashes a byte stream of any length in constant memory. Bytes gather in a 64-byte buffer, and
// each time it fills, compress folds it into the eight-word running state. Finishing sends the
// padding through the same update path, then writes the state out as the digest. An object serves
// one message: construct it, update as often as needed, then finish once, in binary or in hex.
constexpr std::uint32_t rotate_right(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

}  // namespace

Sha256::Sha256() {
    // The first 32 bits of the fractional parts of the square roots of the
    // first 8 primes.
    const std::uint32_t initial[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                      0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    std::memcpy(state_, initial, sizeof state_);
}

void Sha256::compress(const std::uint8_t* block) {
    std::uint32_t w[64];
    for (int t = 0; t < 16; ++t) {
        w[t] = (std::uint32_t{block[4 * t]} << 24) | (std::uint32_t{block[4 * t + 1]} << 16) |
               (std::uint32_t{block[4 * t + 2]} << 8) | std::uint32_t{block[4 * t + 3]};
    }
    // Each later word mixes four earlier ones, the nearest two back, so the words must be made in
    // rising order. Sums wrap modulo 2^32, as the algorithm requires.
    for (int t = 16; t < 64; ++t) {
        const std::uint32_t s0 = rotate_right(w[t - 15], 7) ^ rotate_right(w[t - 15], 18) ^ (w[t - 15] >> 3);
        const std::uint32_t s1 = rotate_right(w[t - 2], 17) ^ rotate_right(w[t - 2], 19) ^ (w[t - 2] >> 10);
        w[t] = w[t - 16] + s0 + w[t - 7] + s1;
    }
    std::uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
    std::uint32_t e = state_[4], f = state_[5], g = state_[6], h = state_[7];
    for (int t = 0; t < 64; ++t) {
        const std::uint32_t s1 = rotate_right(e, 6) ^ rotate_right(e, 11) ^ rotate_right(e, 25);
        // Each bit of e picks the bit of f where it is 1 and of g where it is 0.
        const std::uint32_t choice = (e & f) ^ (~e & g);
        const std::uint32_t t1 = h + s1 + choice + ROUND_CONSTANTS[t] + w[t];
        const std::uint32_t s0 = rotate_right(a, 2) ^ rotate_right(a, 13) ^ rotate_right(a, 22);
        const std::uint32_t majority = (a & b) ^ (a & c) ^ (b & c);
        const std::uint32_t t2 = s0 + majority;
        // The shift runs from h down to a so that each variable is read before it is overwritten;
        // e needs the old d, and a comes last.
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    // Adding to the old state, rather than replacing it, chains this block to the ones before it.
    state_[0] += a;
    state_[1] += b;
    state_[2] += c;
    state_[3] += d;
    state_[4] += e;
    state_[5] += f;
    state_[6] += g;
    state_[7] += h;
}

// How the message is split between calls does not change the digest. With size 0 the loop is
// skipped and data is not read.
void Sha256::update(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    total_bytes_ += size;
    while (size > 0) {
        // Takes what fits in the block: with 60 bytes held and 10 arriving, 4 complete the block
        // and 6 start the next.
        const std::size_t take = size < 64 - block_fill_ ? size : 64 - block_fill_;
        std::memcpy(block_ + block_fill_, bytes, take);
        block_fill_ += take;
        bytes += take;
        size -= take;
        if (block_fill_ == 64) {
            compress(block_);
            block_fill_ = 0;
        }
    }
}

std::array<std::uint8_t, 32> Sha256::finish() {
    // Must be read before padding, because update counts the padding bytes in total_bytes_ too.
    const std::uint64_t bit_length = total_bytes_ * 8;
    const std::uint8_t one_bit = 0x80;
    // For a 3-byte message this makes 4 bytes, 52 zeros reach 56, and the length fills the block.
    // A 60-byte message has no room left for the length, so the zeros run through the block's end
    // and on to 56 in a second one.
    update(&one_bit, 1);
    const std::uint8_t zero = 0;
    while (block_fill_ != 56) update(&zero, 1);
    std::uint8_t length[8];
    for (int k = 0; k < 8; ++k) length[k] = static_cast<std::uint8_t>(bit_length >> (56 - 8 * k));
    // Completes the block exactly, so update compresses it and state_ is final when the digest is
    // read.
    update(length, 8);
    std::array<std::uint8_t, 32> digest{};
    for (int k = 0; k < 8; ++k) {
        digest[4 * k] = static_cast<std::uint8_t>(state_[k] >> 24);
        digest[4 * k + 1] = static_cast<std::uint8_t>(state_[k] >> 16);
        digest[4 * k + 2] = static_cast<std::uint8_t>(state_[k] >> 8);
        digest[4 * k + 3] = static_cast<std::uint8_t>(state_[k]);
    }
    return digest;
}

// Gives 64 lowercase digits, high half of each byte first: 0xba becomes "ba". It calls finish, so
// it too ends the message.
std::string Sha256::finish_hex() {
    static const char hex[] = "0123456789abcdef";
    std::string text;
    for (std::uint8_t byte : finish()) {
        text.push_back(hex[byte >> 4]);
        text.push_back(hex[byte & 15]);
    }
    return text;
}

}  // namespace ionoplan::detail

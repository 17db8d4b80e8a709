// SHA-256 against the published test vectors (FIPS 180-4 examples and the
// NIST long-message vector), across block and padding boundaries, in pieces
// and from a file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "model/sha256.h"

using namespace ionoplan;

namespace {

struct Vector {
    const char* name;
    // A std::string, so that the million-byte message can be built by count instead of written
    // out.
    std::string message;
    const char* digest;
};

// SHA-256 pads with at least nine bytes (0x80 and a 64-bit length) to a multiple of 64. So 56
// bytes need 65 and spill into a second block, while 112 need 121 and still fit in two. The file
// test takes "abc" by its index 1, so new entries belong after it.
const Vector VECTORS[] = {
    {"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {"two blocks of padding (56 bytes)", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
     "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    {"112 bytes", "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
     "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
    {"a million a", std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
};

TEST(Sha256, PublishedVectors) {
    for (const Vector& v : VECTORS) EXPECT_EQ(sha256_hex(v.message), v.digest) << v.name;
}

TEST(Sha256, PiecesGiveTheSameDigestAsTheWhole) {
    const std::string message(1000, 'x');
    // Sizes around the 64-byte block: 63 and 65 drift across its edges, 64 stays on them. substr
    // cuts the last piece short, as 999 leaves one byte.
    for (std::size_t piece : {1u, 63u, 64u, 65u, 999u}) {
        Sha256 hash;
        for (std::size_t at = 0; at < message.size(); at += piece) hash.update(message.substr(at, piece));
        EXPECT_EQ(hash.finish_hex(), sha256_hex(message)) << "pieces of " << piece;
    }
}

TEST(Sha256, FileDigestAndMissingFile) {
    std::filesystem::create_directories(TEST_WORK_DIR);
    const std::string path = std::string(TEST_WORK_DIR) + "/abc.bin";
    // The unnamed stream closes at the end of this statement, so the bytes are in the file before
    // it is hashed.
    std::ofstream(path, std::ios::binary) << "abc";
    std::string digest, error;
    ASSERT_TRUE(sha256_file_hex(path, digest, error)) << error;
    EXPECT_EQ(digest, VECTORS[1].digest);
    EXPECT_FALSE(sha256_file_hex(path + ".missing", digest, error));
    EXPECT_FALSE(error.empty());
}

}  // namespace

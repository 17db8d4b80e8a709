// The carriage-control writer: the bytes sent for each first character, and
// the CR LF that ends the last line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tarvonel/carriage_control.h"

using namespace ionoplan;

namespace {

// Collects in bytes_ what the writer under test sends, so that a test can compare the whole stream
// byte for byte. With fail_writes set, a write keeps nothing, leaves its reason in error_ and
// returns false, which drives the writer's failure path without a real device.
class StringChannel : public OutputChannel {
public:
    bool write(std::string_view bytes) override {
        if (fail_writes) {
            error_ = "disk full";
            return false;
        }
        bytes_.append(bytes);
        return true;
    }
    bool flush() override { return true; }
    bool close() override { return true; }
    std::string bytes_;
    bool fail_writes = false;
};

struct WriterCase {
    const char* what;
    std::vector<std::string> records;
    std::string want;  // with the final CR LF
};

// Each control character's motion goes out before its own text, so a line is ended by the next
// record or by finish(). In the overprint row the blank sends CR LF, then ABC; the plus sends only
// CR, so ___ lands on the same line; finish() adds the last CR LF.
const WriterCase WRITER_CASES[] = {
    {"nothing written, nothing sent", {}, ""},
    {"new page", {"1ABCDEF"}, "\r\fABCDEF\r\n"},
    {"blank line first", {"0X"}, "\r\n\nX\r\n"},
    {"overprint", {" ABC", "+___"}, "\r\nABC\r___\r\n"},
    {"single spacing", {" A", " B"}, "\r\nA\r\nB\r\n"},
    {"any other character spaces once", {"XA", "2B", "-C"}, "\r\nA\r\nB\r\nC\r\n"},
    {"empty record acts as a blank", {""}, "\r\n\r\n"},
    {"control character alone", {"1", "0", "+", " "}, "\r\f\r\n\n\r\r\n\r\n"},
    {"trailing blanks kept", {" A  "}, "\r\nA  \r\n"},
    {"no first-record special case", {" A"}, "\r\nA\r\n"},
};

TEST(CarriageControl, BytesForEachRecord) {
    for (const WriterCase& c : WRITER_CASES) {
        StringChannel channel;
        CarriageControlWriter writer(channel);
        for (const std::string& record : c.records) ASSERT_TRUE(writer.write_record(record)) << c.what;
        ASSERT_TRUE(writer.finish()) << c.what;
        ASSERT_TRUE(writer.finish()) << c.what;  // a second finish sends nothing more
        EXPECT_EQ(channel.bytes_, c.want) << c.what;
    }
}

TEST(CarriageControl, ChannelFailureIsReturned) {
    StringChannel channel;
    CarriageControlWriter writer(channel);
    // Set only after the writer is built, so the false below comes from write_record itself.
    channel.fail_writes = true;
    EXPECT_FALSE(writer.write_record(" A"));
    EXPECT_EQ(channel.error(), "disk full");
}

}  // namespace

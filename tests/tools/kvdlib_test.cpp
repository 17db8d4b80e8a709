// kvdlib: framing, the text form, the readers of the public sets and the
// file check, each on small fixtures made here.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "kvdlib/build.h"
#include "kvdlib/check.h"
#include "kvdlib/formula_maps.h"
#include "kvdlib/framing.h"
#include "kvdlib/kvd_error.h"
#include "kvdlib/public_sets.h"
#include "kvdlib/text_form.h"
#include "tests/tools/test_support.h"

using namespace ionoplan;

namespace {

using kvd::Bytes;
using tools_test::contains;

// Bytes step by 7 from 3 and wrap at 256, so the default run starts 03 0a 11, the dump the text
// form test looks for. Since 7 is odd, a value repeats only after 256 bytes, which makes a shifted
// or lost byte show up. `start` moves the run along: start 1 begins at 0a.
Bytes counting_bytes(std::size_t count, int start = 0) {
    Bytes out(count);
    for (std::size_t k = 0; k < count; ++k) out[k] = static_cast<std::uint8_t>((k + static_cast<std::size_t>(start)) * 7 + 3);
    return out;
}

// The error message of `action`, or a note that it did not fail.
std::string error_of(const std::function<void()>& action) {
    // Only KvdError is turned into text. An exception of another type leaves the function and
    // fails the calling test, and the note for a call that did not fail contains none of the
    // expected messages, so that fails too.
    try {
        action();
    } catch (const kvd::KvdError& error) {
        return error.what();
    }
    return "(no error)";
}

// ---------------------------------------------------------------- framing

TEST(KvdFraming, NormalPlanUsesFullBlocksWhileMoreThan128Remain) {
    struct Case {
        std::size_t bytes;
        kvd::BlockPlan plan;
    };
    // The sizes sit on both sides of the block limit: 128 bytes still fit one block, 129 need a
    // second block of 1. An empty record has one block of 0 bytes, not an empty plan. The size
    // 2280 is a whole record 1: 80 header bytes plus 4 x 2 x 5 x 55 bytes of values, giving 17
    // full blocks (2176 bytes) and a last one of 104.
    const Case cases[] = {
        {0, {0}}, {1, {1}}, {127, {127}}, {128, {128}}, {129, {128, 1}}, {256, {128, 128}}, {257, {128, 128, 1}},
        {2280, {128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 104}},
    };
    for (const Case& c : cases) EXPECT_EQ(kvd::normal_block_plan(c.bytes), c.plan) << c.bytes << " bytes";
}

// The other framing the loader accepts for a record of 128 k bytes: full
// blocks only, then the empty final block; a plan that fits its record.
TEST(KvdFraming, EmptyFinalPlanEndsFullBlocksWithAnEmptyOne) {
    struct Case {
        std::size_t bytes;
        kvd::BlockPlan plan;
    };
    const Case cases[] = {{128, {128, 0}}, {256, {128, 128, 0}}, {1024, {128, 128, 128, 128, 128, 128, 128, 128, 0}}};
    for (const Case& c : cases) {
        EXPECT_EQ(kvd::empty_final_block_plan(c.bytes), c.plan) << c.bytes << " bytes";
        // The checker has to accept what the planner makes, otherwise records written with this
        // plan would be refused as not fitting.
        EXPECT_EQ(kvd::block_plan_problem(c.plan, c.bytes), "") << c.bytes << " bytes";
    }
}

// Compares the file byte by byte, so that framing and scanning cannot agree on a shared mistake.
// Each block has its length byte before and after the data. In the 129-byte record, 0x81 stands
// around a full block that is continued, and 0x01 around the single byte left over.
TEST(KvdFraming, FramedBytesOfSmallRecords) {
    const std::vector<Bytes> records = {{}, {0xAA}, counting_bytes(129)};
    const Bytes file = kvd::frame_file(records);
    // File mark 0x4B, then the empty record as a bare pair of zero length bytes, then the one-byte
    // record, then the length byte that opens the full block of the third record.
    Bytes want = {0x4B, 0x00, 0x00, 0x01, 0xAA, 0x01, 0x81};
    const Bytes third = counting_bytes(129);
    want.insert(want.end(), third.begin(), third.begin() + 128);
    // Closing 0x81 of the full block, the last byte in a block of its own, and the end mark 0x82.
    want.insert(want.end(), {0x81, 0x01, third[128], 0x01, 0x82});
    EXPECT_EQ(file, want);
}

TEST(KvdFraming, ScanReadsBackEveryFramingOfTheSameBytes) {
    const Bytes data = counting_bytes(256);
    // An empty plan asks for the normal framing, so the first two plans stand for the same blocks
    // of a 256-byte record. The third ends with an empty block.
    const std::vector<kvd::BlockPlan> plans = {{}, {128, 128}, {128, 128, 0}};
    for (const kvd::BlockPlan& plan : plans) {
        // The 300-byte record comes first so that the varied record does not start right after the
        // file mark. Its data starts one step later than that of the second record, so mixed-up
        // records would not compare equal.
        const std::vector<Bytes> records = {counting_bytes(300, 1), data};
        const std::vector<kvd::BlockPlan> both = {{}, plan};
        const kvd::ScanResult scan = kvd::scan_file(kvd::frame_file(records, both));
        ASSERT_TRUE(scan.problem.empty()) << scan.problem;
        ASSERT_EQ(scan.records.size(), 2u);
        EXPECT_TRUE(scan.end_mark);
        EXPECT_EQ(scan.records[0].data, records[0]);
        EXPECT_EQ(scan.records[1].data, data);
        // The scan reports the blocks it really found, so an empty plan comes back as the full
        // normal plan, never as an empty one.
        EXPECT_EQ(scan.records[1].blocks, plan.empty() ? kvd::normal_block_plan(256) : plan);
    }
}

TEST(KvdFraming, ScanNamesEachFramingFault) {
    // Offsets the cases rely on: mark at 0, record 1 with a full block at 1 to 130 (length bytes
    // at both ends) and a 72-byte block at 131 to 204, record 2 at 205 to 216, end mark at 217. So
    // byte 130 is a trailing length byte, and `good.size() - 2` is that of record 2.
    const Bytes good = kvd::frame_file(std::vector<Bytes>{counting_bytes(200), counting_bytes(10)});
    struct Case {
        const char* what;
        std::function<Bytes()> make;
        const char* message;
        std::size_t whole_records;
    };
    const Case cases[] = {
        {"empty file", [] { return Bytes{}; }, "the file is empty", 0},
        {"wrong mark", [&] { Bytes b = good; b[0] = 0x4C; return b; }, "first byte 0x4C is not the file mark", 0},
        {"bad length byte", [&] { Bytes b = good; b[1] = 0x90; return b; }, "record 1: byte 1 is 0x90, not a block length", 0},
        {"trailing byte differs", [&] { Bytes b = good; b[130] = 0x80; return b; },
         "record 1: block at byte 1 has length byte 0x81 but trailing byte 0x80", 0},
        {"cut inside a block", [&] { return Bytes(good.begin(), good.begin() + 150); }, "runs past the end of the file", 0},
        {"cut after a continued block", [&] { return Bytes(good.begin(), good.begin() + 131); },
         "record 1: the file ends at byte 131 where a block length byte is due", 0},
        {"fault in the second record", [&] { Bytes b = good; b[good.size() - 2] = 0x0B; return b; },
         "record 2: block at byte", 1},
    };
    for (const Case& c : cases) {
        const kvd::ScanResult scan = kvd::scan_file(c.make());
        EXPECT_TRUE(contains(scan.problem, c.message)) << c.what << ": got '" << scan.problem << "'";
        // Records completed before the fault are kept; the damaged one is not counted. Only the
        // case with the fault in record 2 therefore returns one record.
        EXPECT_EQ(scan.records.size(), c.whole_records) << c.what;
    }
}

// Neither condition is a framing problem for the scan: it sets `end_mark` and
// `bytes_after_end_mark` and leaves the judgement to its caller. The file check turns both into
// problems.
TEST(KvdFraming, ScanTellsAMissingEndMarkAndBytesAfterIt) {
    Bytes file = kvd::frame_file(std::vector<Bytes>{counting_bytes(5)});
    Bytes without(file.begin(), file.end() - 1);
    kvd::ScanResult scan = kvd::scan_file(without);
    EXPECT_TRUE(scan.problem.empty());
    EXPECT_FALSE(scan.end_mark);
    EXPECT_EQ(scan.records.size(), 1u);

    file.insert(file.end(), {1, 2, 3});
    scan = kvd::scan_file(file);
    EXPECT_TRUE(scan.end_mark);
    EXPECT_EQ(scan.bytes_after_end_mark, 3u);
}

TEST(KvdFraming, BlockPlanProblems) {
    struct Case {
        kvd::BlockPlan plan;
        std::size_t bytes;
        const char* message;  // empty: the plan fits
    };
    // The rules behind the messages: a plan has at least one block, blocks before the last carry
    // exactly 128 bytes, the last carries at most 128, and the sum is the record size. The plan of
    // 129 has the right sum, so only the limit on the last block can reject it.
    const Case cases[] = {
        {{128, 0}, 128, ""},
        {{128, 128}, 256, ""},
        {{}, 0, "at least one block"},
        {{100, 28}, 128, "block 1 of 2 carries 100 bytes"},
        {{129}, 129, "the last block carries 129 bytes"},
        {{128, 10}, 139, "the blocks carry 138 bytes, the record holds 139"},
    };
    for (const Case& c : cases) {
        const std::string problem = kvd::block_plan_problem(c.plan, c.bytes);
        // An expected empty message needs an exact comparison, because a substring search for it
        // would accept any problem text.
        if (*c.message == '\0') {
            EXPECT_EQ(problem, "");
        } else {
            EXPECT_TRUE(contains(problem, c.message)) << "got '" << problem << "'";
        }
    }
}

// The record is 20 header integers of 4 bytes (bytes 0 to 79) and then the values as 4-byte
// floats. One term, one function and two levels make 2 values, so 80 + 8 = 88 bytes. The last
// header entry lies at 76 and the first value at 80.
TEST(KvdFraming, MapRecordBytesAreLittleEndian) {
    kvd::MapRecord map;
    map.header[0] = 0x01020304;
    map.header[19] = -2;
    map.fourier_terms = 1;
    map.geo_functions = 1;
    map.values = {1.0f, -0.0f};
    const Bytes bytes = kvd::encode_map_record(map);
    ASSERT_EQ(bytes.size(), 88u);
    EXPECT_EQ((Bytes{bytes.begin(), bytes.begin() + 4}), (Bytes{4, 3, 2, 1}));
    EXPECT_EQ((Bytes{bytes.begin() + 76, bytes.begin() + 80}), (Bytes{0xFE, 0xFF, 0xFF, 0xFF}));
    // 1.0f has the bits 0x3F800000 and -0.0f has 0x80000000, each written lowest byte first.
    EXPECT_EQ((Bytes{bytes.begin() + 80, bytes.end()}), (Bytes{0, 0, 0x80, 0x3F, 0, 0, 0, 0x80}));
    kvd::MapRecord back;
    ASSERT_TRUE(kvd::decode_map_record(bytes, 1, 1, back));
    EXPECT_EQ(back.header, map.header);
    // The sign bit is tested because -0.0f compares equal to 0.0f, so an ordinary comparison would
    // not notice a lost sign.
    EXPECT_TRUE(std::signbit(back.values[1]));
    // The caller states the shape, and decoding returns false when the bytes are too few for it,
    // here by one.
    EXPECT_FALSE(kvd::decode_map_record(Bytes(bytes.begin(), bytes.end() - 1), 1, 1, back));
}

// ---------------------------------------------------------------- text form

// A map record of the shape of record `number` with values that exercise
// the printing: ordinary, tiny, huge, negative zero, subnormal, inf and NaN.
Bytes sample_map_record(int number, std::size_t extra_bytes = 0) {
    int terms = 0, functions = 0;
    // The shape follows from the position of the record in the file, for instance 5 terms by 55
    // functions for record 1. A fixture built for one number must therefore be placed at that
    // number.
    kvd::fixed_record_shape(number, terms, functions);
    kvd::MapRecord map;
    map.fourier_terms = terms;
    map.geo_functions = functions;
    for (int k = 0; k < 20; ++k) map.header[static_cast<std::size_t>(k)] = k * 3 - 5;
    // The two bit patterns are NaNs with payload bits set. They are made from their bits so that
    // the round trip can show whether the payload survives.
    const float specials[] = {0.1f, -1e-30f, 3.4028235e38f, -0.0f, 1e-45f, 7.006492e-39f,
                              std::numeric_limits<float>::infinity(), std::bit_cast<float>(0x7FC01234u),
                              std::bit_cast<float>(0xFF800001u), 1.0f / 3.0f};
    for (int k = 0; k < 2 * terms * functions; ++k) {
        // With the 5 terms of record 1 the ten specials fill its first two function lines. The
        // rest is never zero, since a whole number minus 500.5 cannot be 0, and the power of two
        // runs from -20 to 19 to spread the magnitudes. Value 10 is -490.5 x 2^-10.
        map.values.push_back(k < 10 ? specials[k] : std::ldexp(static_cast<float>(k % 1000) - 500.5f, k % 40 - 20));
    }
    map.extra = counting_bytes(extra_bytes);
    return kvd::encode_map_record(map);
}

// Takes the records through framing and scanning instead of building them by hand, so that their
// block lists are those a real file would give. With no plans given, the records are framed the
// normal way.
std::vector<kvd::ScannedRecord> scanned(const std::vector<Bytes>& records, const std::vector<kvd::BlockPlan>& plans = {}) {
    const kvd::ScanResult scan = kvd::scan_file(kvd::frame_file(records, plans));
    EXPECT_TRUE(scan.problem.empty()) << scan.problem;
    return scan.records;
}

// The way from text to file: parse, then frame with the block plan each record brought along.
// Dropping the plans would lose an unusual framing. The name "test.txt" comes back in the error
// messages, where the bad text test looks for it.
Bytes pack(const std::string& text) {
    const std::vector<kvd::TextRecord> records = kvd::parse_text_form(text, "test.txt");
    std::vector<Bytes> data;
    std::vector<kvd::BlockPlan> plans;
    for (const auto& record : records) {
        data.push_back(record.data);
        plans.push_back(record.blocks);
    }
    return kvd::frame_file(data, plans);
}

TEST(KvdTextForm, UnpackThenPackGivesTheSameBytes) {
    // Record 1 whole, 2 with extra bytes, 3 short (raw), 4 a placeholder,
    // 5 a whole map framed with an empty final block, 6 empty, 10 beyond the
    // nine map records.
    Bytes five = sample_map_record(5);
    five.resize(3584);  // 28 x 128: a record of whole blocks
    std::vector<Bytes> records = {sample_map_record(1), sample_map_record(2, 13), counting_bytes(300), Bytes(4, 0),
                                  five, {}, sample_map_record(7), sample_map_record(8), sample_map_record(9),
                                  counting_bytes(77)};
    // A default plan is empty and means normal framing, so only record 5 is framed differently.
    std::vector<kvd::BlockPlan> plans(records.size());
    // The 28 full blocks and an empty one differ from the normal plan for 3584 bytes, which would
    // stop after the 28th. The text has to carry a `blocks` line to give the same bytes again.
    plans[4] = kvd::BlockPlan(28, 128);
    plans[4].push_back(0);
    const Bytes file = kvd::frame_file(records, plans);
    const kvd::ScanResult scan = kvd::scan_file(file);
    ASSERT_TRUE(scan.problem.empty());
    const std::string text = kvd::file_text(scan.records, "sample");
    // Comparing whole files covers data, record order, framing and marks at once. The checks that
    // follow make sure the text took the intended forms and did not fall back to raw bytes for
    // everything.
    EXPECT_EQ(pack(text), file);
    EXPECT_TRUE(contains(text, "record 3\nraw 300\n"));
    EXPECT_TRUE(contains(text, "record 5\nblocks 128 128"));
    EXPECT_TRUE(contains(text, "extra 13\n03 0a 11 "));
}

TEST(KvdTextForm, ValuesArePrintedToReadBackExactly) {
    const std::string text = kvd::record_text(1, sample_map_record(1), kvd::normal_block_plan(2280));
    // Nine significant digits are enough to read a single-precision number back exactly, so 0.1f
    // appears as 0.100000001. Zero keeps its minus sign.
    EXPECT_TRUE(contains(text, "1: 0.100000001 -1e-30 3.40282347e+38 -0 1.40129846e-45"));
    // Infinity and NaN are written as 0x and their 8 hexadecimal digits, which keeps NaN payloads
    // that a word such as "nan" would lose. The subnormal is still written in decimal.
    EXPECT_TRUE(contains(text, "\n2: 7.00649232e-39 0x7F800000 0x7FC01234 0xFF800001 0.333333343\n"));
}

TEST(KvdTextForm, HandWrittenTextWithCommentsPacks) {
    // Covers the freedom a writer has: comment lines, blank lines, indentation, trailing blanks,
    // and raw bytes spread over lines of unequal length. The announced count, not the line layout,
    // decides where the raw bytes end.
    std::string text = "kvdtext 1\n# my own map\n\nrecord 1\nraw 4\n  01 02\n03 04 \n"
                       "record 2\nraw 0\n  end  \n";
    const Bytes file = pack(text);
    EXPECT_EQ(file, (Bytes{0x4B, 4, 1, 2, 3, 4, 4, 0, 0, 0x82}));
}

// Function lines of all zeros may be left out of a text: pack fills them in,
// unpack still writes every line. Level 1 here is all zeros (a level with no
// line at all); level 2 holds the first and the last function.
TEST(KvdTextForm, FunctionLinesOfZerosMayBeLeftOut) {
    // The formula is called with term i, function j and level l, all counted from 1. Function 1 of
    // level 2 thus becomes 0.5 1 1.5 2 2.5, and so does function 55.
    const kvd::MapRecord map = kvd::formula_map(1, kvd::MapHeader{10, 34, 46, 52, 54, 54, 54, 54, 54, 2},
                                                [](int i, int j, int l) {
                                                    return l == 2 && (j == 1 || j == 55) ? 0.5f * static_cast<float>(i) : 0.0f;
                                                });
    const Bytes file = kvd::frame_file(std::vector<Bytes>{kvd::encode_map_record(map)});
    const std::string whole = kvd::file_text(scanned({kvd::encode_map_record(map)}), "x");
    EXPECT_TRUE(contains(whole, "level 1\n1: 0 0 0 0 0\n2: 0 0 0 0 0\n")) << "unpack leaves out a line";
    std::string shortened;
    for (const std::string& line : tools_test::lines_of(whole)) {
        // The colon in the search text ties it to function lines, so zeros in other lines do not
        // remove them. The `level` lines stay, because they tell the parser which block of
        // functions is meant.
        if (line.find(": 0 0 0 0 0") == std::string::npos) shortened += line + "\n";
    }
    EXPECT_TRUE(contains(shortened, "level 1\nlevel 2\n1: 0.5 1 1.5 2 2.5\n55: 0.5 1 1.5 2 2.5\nend\n")) << shortened;
    EXPECT_EQ(pack(shortened), file);
}

// A whole record-1 text with `edit` applied to its lines.
std::string record_one_text(const std::function<void(std::vector<std::string>&)>& edit) {
    const std::string whole = kvd::file_text(scanned({sample_map_record(1)}), "x");
    std::vector<std::string> lines = tools_test::lines_of(whole);
    edit(lines);
    std::string out;
    for (const std::string& line : lines) out += line + "\n";
    return out;
}

std::size_t index_of(const std::vector<std::string>& lines, const std::string& start) {
    for (std::size_t k = 0; k < lines.size(); ++k) {
        if (lines[k].rfind(start, 0) == 0) return k;
    }
    ADD_FAILURE() << "no line starts with " << start;
    return 0;
}

TEST(KvdTextForm, BadTextIsReportedWithItsLine) {
    struct Case {
        const char* what;
        std::function<void(std::vector<std::string>&)> edit;
        const char* message;
    };
    const Case cases[] = {
        {"wrong first line", [](auto& l) { l[0] = "kvdtext 2"; }, "line 1: 'kvdtext 1' expected as the first line"},
        {"record out of order", [](auto& l) { l[index_of(l, "record 1")] = "record 2"; },
         "line 6: 'record 2' found, records are numbered in file order and record 1 is due"},
        {"short header", [](auto& l) { l[index_of(l, "header")] = "header 1 2 3"; },
         "line 7: record 1: 'header' needs 20 integers, found 3"},
        {"header not integer", [](auto& l) { l[index_of(l, "header")] = "header 1 2 3 4 5 6 7 8 9 1.5 0 0 0 0 0 0 0 0 0 0"; },
         "line 7: record 1 header entry 10: '1.5' is not an integer"},
        {"wrong shape", [](auto& l) { l[index_of(l, "shape")] = "shape 5 54"; },
         "line 8: record 1: shape 5 54 given, the shape of this record is 5 55"},
        {"value not a number", [](auto& l) { l[index_of(l, "3:")] = "3: 1 2 3.3.3 4 5"; },
         "line 12: record 1 level 1 function 3 term 3: '3.3.3' is not a number"},
        {"value too large", [](auto& l) { l[index_of(l, "3:")] = "3: 1 2 3 4 1e39"; },
         "line 12: record 1 level 1 function 3 term 5: '1e39' is outside the single-precision range"},
        {"bad bits", [](auto& l) { l[index_of(l, "3:")] = "3: 1 2 3 4 0x7FC0"; }, "'0x7FC0' is not 0x and 8 hexadecimal digits"},
        {"too few values", [](auto& l) { l[index_of(l, "3:")] = "3: 1 2 3 4"; },
         "line 12: record 1 level 1 function 3: 5 values needed, found 4"},
        {"too many values", [](auto& l) { l[index_of(l, "3:")] = "3: 1 2 3 4 5 6"; }, "5 values needed, found 6"},
        {"functions out of order", [](auto& l) { std::swap(l[index_of(l, "3:")], l[index_of(l, "4:")]); },
         "line 13: record 1 level 1: function 3 after function 4 (the function lines go in increasing order, each "
         "function once)"},
        {"function twice", [](auto& l) { l[index_of(l, "4:")] = "3: 1 2 3 4 5"; }, "line 13: record 1 level 1: function 3 after function 3"},
        {"function beyond the shape", [](auto& l) { l[index_of(l, "55:")] = "56: 1 2 3 4 5"; },
         "record 1 level 1: function 56 given, this record's functions are 1..55"},
        {"function zero", [](auto& l) { l[index_of(l, "1:")] = "0: 1 2 3 4 5"; }, "line 10: record 1 level 1: function 0 given"},
        {"function line without its number", [](auto& l) { l[index_of(l, "3:")] = "1 2 3 4 5"; },
         "line 12: record 1 level 1 function 3: the line must start with '3:' or the number of a later function (found '1')"},
        {"more than 16 MiB left out",
         [](auto& l) {
             std::vector<std::string> more;
             // Records must be numbered without gaps, so empty raw records fill 2 to 9 before the
             // large maps can begin at 10, where the shape is given by the text.
             for (int r = 2; r <= 9; ++r) more.insert(more.end(), {"record " + std::to_string(r), "raw 0"});
             // One level of 1000 x 1000 values is 4,000,000 bytes. Records 10 and 11 bring the
             // omitted zeros to 16,000,000, just under 16 MiB (16,777,216), and level 1 of record
             // 12 takes them to 20,000,000. The limit is thus a total over the whole text, and it
             // stops a few short lines from asking for unbounded memory.
             for (int r = 10; r <= 12; ++r) {
                 more.insert(more.end(), {"record " + std::to_string(r), "header 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0",
                                          "shape 1000 1000", "level 1", "level 2"});
             }
             l.insert(l.end() - 1, more.begin(), more.end());
         },
         "line 150: record 12 level 1: the function lines left out of the text stand for more than 16 MiB of zeros"},
        {"fields that touch", [](auto& l) { l[index_of(l, "3:")] = "3: 1 2 3 4 5.0-6.0"; }, "'5.0-6.0' is not a number"},
        {"level 2 missing", [](auto& l) { l[index_of(l, "level 2")] = "level 1"; }, "'level 2' expected"},
        {"cut short", [](auto& l) { l.resize(30); }, "the text ends after line 30 where record 1 level 1 function 22 is due (text cut short?)"},
        {"no end", [](auto& l) { l.pop_back(); }, "where 'record 2' or 'end' is due"},
        {"text after end", [](auto& l) { l.push_back("record 2"); }, "text after 'end'"},
        {"bad raw byte", [](auto& l) { l.insert(l.end() - 1, {"record 2", "raw 2", "0g 11"}); },
         "record 2 raw bytes: '0g' is not a two-digit hexadecimal byte"},
        {"raw cut short", [](auto& l) { l.insert(l.end() - 1, {"record 2", "raw 3", "01 02"}); },
         "line 124: record 2 raw bytes: 'end' is not a two-digit hexadecimal byte (2 of the 3 bytes read)"},
        {"raw too long", [](auto& l) { l.insert(l.end() - 1, {"record 2", "raw 1", "01 02"}); },
         "more than the 1 bytes announced"},
        {"blocks that do not fit", [](auto& l) { l.insert(l.begin() + 6, "blocks 128 100"); },
         "record 1: blocks: the blocks carry 228 bytes, the record holds 2280"},
        {"unknown keyword", [](auto& l) { l[index_of(l, "header")] = "heading 1"; }, "'header' or 'raw' expected, found 'heading'"},
    };
    for (const Case& c : cases) {
        // Each case edits a freshly made text, so the faults do not add up. Parsing throws before
        // anything is framed.
        const std::string message = error_of([&] { pack(record_one_text(c.edit)); });
        EXPECT_TRUE(contains(message, "reading coefficient text test.txt: ")) << c.what << ": " << message;
        EXPECT_TRUE(contains(message, c.message)) << c.what << ":\n  want '" << c.message << "'\n  got  '" << message << "'";
    }
}

// ---------------------------------------------------------------- public sets

// E15.8 as the published files write it (a sign or blank, then 0.dddddddd).
std::string e15(float value) {
    char text[32];
    // Sign or blank, one digit, point, eight digits and a four-character exponent fill the 15
    // columns exactly: 1.0f gives " 1.00000000E+00". A negative number uses the leading blank, so
    // it touches the field before it.
    std::snprintf(text, sizeof text, "%15.8E", static_cast<double>(value));
    return text;
}

// The remainder gives whole numbers from -100 to 100, so the values lie between -1.23 and 1.23. As
// 37 and 201 have no common factor, a run repeats only after 201 values, and the array number
// shifts the start, so a skipped value or a swapped array is noticed.
float sample_value(int array, int k) { return static_cast<float>((k * 37 + array * 11) % 201 - 100) * 0.0123f; }

// Lines of `count` values, `per_line` a line, each line starting with `lead`.
void value_lines(std::vector<std::string>& lines, int array, int count, int per_line, const std::string& lead) {
    std::string line = lead;
    for (int k = 0; k < count; ++k) {
        line += e15(sample_value(array, k));
        // The second condition writes out a last line that is not full. For 854 values at six a
        // line there are 142 full lines and one of 2 values.
        if ((k + 1) % per_line == 0 || k + 1 == count) {
            lines.push_back(line);
            line = lead;
        }
    }
}

const int SAMPLE_IKIM[6][10] = {{10, 34, 46, 52, 54, 54, 54, 54, 54, 2}, {10, 36, 50, 56, 58, 60, 60, 60, 60, 3},
                                {10, 36, 50, 52, 54, 54, 54, 54, 54, 2}, {11, 35, 53, 63, 67, 69, 71, 73, 75, 6},
                                {6, 22, 34, 40, 44, 46, 48, 48, 48, 4},  {5, 11, 21, 21, 21, 21, 21, 21, 21, 4}};

std::vector<std::string> its_lines(int month) {
    std::vector<std::string> lines = {"month= " + std::to_string(month) + " ASCII Ionospheric coefficient file (except foF2)",
                                      "IKIM(10,6)"};
    for (const auto& row : SAMPLE_IKIM) {
        std::string line;
        for (int value : row) {
            char text[8];
            std::snprintf(text, sizeof text, "%5d", value);
            line += text;
        }
        lines.push_back(line);
    }
    // Only 12 values follow, though the label speaks of 5 x 12 x 5. The month test still expects
    // the file to be read, so the reader has to pass over this array without holding it to its
    // label.
    lines.push_back("DUD(5,12,5)");
    value_lines(lines, 9, 12, 6, "");
    // The counts of the five XE and XF arrays are the products of their dimensions, for instance 9
    // x 49 x 2 = 882. The ANEW line puts four small arrays under one label, 3 + 3 + 2 + 2 = 10
    // values.
    const struct {
        const char* label;
        int count;
    } arrays[] = {{"XFM3CF(9,49,2)", 882},       {"ANEW(3),BNEW(3),ACHI(2),BCHI(2)", 10}, {"XESMCF(7,61,2)", 854},
                  {"XESLCF(5,55,2)", 550},       {"XESUCF(5,55,2)", 550},                {"XERCOF(9,22,2)", 396}};
    int array = 0;
    for (const auto& a : arrays) {
        lines.push_back(a.label);
        // The array number rises for the ANEW group as well, so XESMCF is array 3, not 2. The
        // numbers passed to `expected_values` in the month test follow this count.
        value_lines(lines, ++array, a.count, 6, "");
    }
    return lines;
}

// The default line end is that of the published text files made under DOS; one ITU case passes
// "\n" instead, so both endings are covered.
std::string joined(const std::vector<std::string>& lines, const char* end = "\r\n") {
    std::string out;
    for (const std::string& line : lines) out += line + end;
    return out;
}

std::vector<float> expected_values(int array, int count) {
    std::vector<float> out;
    // The expected number is read from the same 15-column text the reader gets, so exact equality
    // is the right test and no tolerance is needed.
    for (int k = 0; k < count; ++k) out.push_back(std::strtof(e15(sample_value(array, k)).c_str(), nullptr));
    return out;
}

TEST(KvdPublicSets, ItsMonthArraysAndIkim) {
    const kvd::ItsMonth its = kvd::parse_its_month(joined(its_lines(3)), "COEFF03.ASC", 3);
    // The first index is the row of the table and the second the entry within it, both from 0: row
    // 2, fifth entry. The next check takes the last entry of row 4, which would differ if the
    // table were read the other way round.
    EXPECT_EQ(its.ikim[1][4], 58);
    EXPECT_EQ(its.ikim[3][9], 6);
    EXPECT_EQ(its.xfm3cf, expected_values(1, 882));
    EXPECT_EQ(its.xesmcf, expected_values(3, 854));
    EXPECT_EQ(its.xeslcf, expected_values(4, 550));
    EXPECT_EQ(its.xesucf, expected_values(5, 550));
    EXPECT_EQ(its.xercof, expected_values(6, 396));
}

TEST(KvdPublicSets, ItsFaultsNameFileLineAndColumns) {
    struct Case {
        const char* what;
        std::function<void(std::vector<std::string>&)> edit;
        const char* message;
    };
    // Returns the index from 0 of an exact label line. Both returns must have the type
    // std::size_t, as the lambda takes its return type from them.
    auto line_of = [](const std::vector<std::string>& lines, const std::string& label) {
        for (std::size_t k = 0; k < lines.size(); ++k) {
            if (lines[k] == label) return k;
        }
        return std::size_t{0};
    };
    const Case cases[] = {
        {"other month", [](auto& l) { l[0] = "month= 4 ASCII"; }, "line 1: the file is of month 4, month 3 expected"},
        {"no month line", [](auto& l) { l[0] = "coefficients"; }, "line 1: 'month= 3' expected at the start of the first line"},
        {"not a number", [&](auto& l) { l[line_of(l, "XESMCF(7,61,2)") + 2].replace(15, 15, "  .6020x268E+00"); },
         "line 165: columns 16-30: '.6020x268E+00' is not a number"},
        {"empty field inside a line", [&](auto& l) { l[line_of(l, "XESMCF(7,61,2)") + 2].replace(15, 15, std::string(15, ' ')); },
         "line 165: columns 16-30: empty field before the end of the line"},
        {"cut short field", [&](auto& l) { l[line_of(l, "XESMCF(7,61,2)") + 2].resize(80); },
         "line 165: columns 76-80: '-7.62' is cut short (fields are 15 characters wide)"},
        {"array short of values", [&](auto& l) { l.erase(l.begin() + static_cast<long>(line_of(l, "XESLCF(5,55,2)")) - 1); },
         "array XESMCF(7,61,2): lines 164-305 hold 852 values, 854 expected"},
        {"array with a value too many", [&](auto& l) { l[line_of(l, "XESLCF(5,55,2)") - 1] += e15(1.0f); },
         "line 306: array XESMCF(7,61,2): more values than the 854 expected"},
        {"array missing", [&](auto& l) { l[line_of(l, "XERCOF(9,22,2)")] = "XERCOG(9,22,2)"; }, "no array XERCOF(9,22,2)"},
        {"array of another shape", [&](auto& l) { l[line_of(l, "XFM3CF(9,49,2)")] = "XFM3CF(9,48,2)"; },
         "array 'XFM3CF(9,48,2)' found, XFM3CF(9,49,2) expected"},
        {"array twice", [&](auto& l) { l[line_of(l, "XERCOF(9,22,2)")] = "XESLCF(5,55,2)"; }, "array XESLCF(5,55,2) appears a second time"},
        {"IKIM short", [](auto& l) { l.erase(l.begin() + 7); }, "array IKIM(10,6) holds 50 integers, 60 expected"},
        {"IKIM not integer", [](auto& l) { l[3] = "   10   3x"; }, "line 4: columns 6-10: '3x' is not an integer"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines = its_lines(3);
        c.edit(lines);
        // The month passed as 3 matches the fixture, so only the cases that edit the first line
        // can fail on the month.
        const std::string message = error_of([&] { kvd::parse_its_month(joined(lines), "COEFF03.ASC", 3); });
        EXPECT_TRUE(contains(message, "reading ITS coefficient file COEFF03.ASC: ")) << c.what << ": " << message;
        EXPECT_TRUE(contains(message, c.message)) << c.what << ":\n  want '" << c.message << "'\n  got  '" << message << "'";
    }
}

std::vector<std::string> itu_lines(int count) {
    std::vector<std::string> lines;
    // One lead column and four fields of 15 make 61 characters. For 2858 values there are 714 full
    // lines and a last one of 2 values, 715 in all.
    value_lines(lines, 7, count, 4, " ");
    return lines;
}

TEST(KvdPublicSets, ItuFieldsAreReadByWidthEvenWhenTheyTouch) {
    const std::vector<std::string> lines = itu_lines(2858);
    ASSERT_EQ(lines[0].size(), 61u);
    // Guards the fixture: without a negative value right after an exponent, a reader that splits
    // at blanks would pass as well.
    ASSERT_TRUE(contains(joined(lines), "E+00-")) << "the fixture must hold touching fields";
    const kvd::ItuMonth itu = kvd::parse_itu_month(joined(lines, "\n"), "ccir11.asc");
    const std::vector<float> all = expected_values(7, 2858);
    // The 2858 values are two tables one after the other: 1976 (2 x 13 x 76) for foF2, then 882 (2
    // x 9 x 49) for M3000.
    EXPECT_EQ(itu.fof2, std::vector<float>(all.begin(), all.begin() + 1976));
    EXPECT_EQ(itu.m3000, std::vector<float>(all.begin() + 1976, all.end()));

    std::vector<std::string> padded = lines;
    // The last line has 2 real values, so two zero fields fill it to four. They and the blank line
    // after it must not count as surplus values, while the fault test shows that a further line
    // with 1.0 is refused.
    padded.back() += e15(0.0f) + e15(0.0f);  // padding to the end of the last line
    padded.push_back("   ");
    EXPECT_EQ(kvd::parse_itu_month(joined(padded), "ccir11.asc").m3000, itu.m3000);

    // The same array number is used, so the first 1976 values agree with the foF2 part above and
    // can be compared directly.
    EXPECT_EQ(kvd::parse_ursi_month(joined(itu_lines(1976)), "ursi11.asc"), itu.fof2);
}

TEST(KvdPublicSets, ItuFaults) {
    struct Case {
        const char* what;
        std::function<void(std::vector<std::string>&)> edit;
        const char* message;
    };
    // With the lead column, field 1 covers columns 2 to 16 and field 2 columns 17 to 31, which is
    // why the edit at offset 16 is reported there. Moving a line by one column either way must
    // raise an error, as fields cut at the wrong place could otherwise still look like numbers.
    const Case cases[] = {
        {"too few values", [](auto& l) { l.pop_back(); }, "holds 2856 values, 2858 expected"},
        {"a line too many", [](auto& l) { l.push_back(" " + e15(1.0f)); }, "line 716: more values than the 2858 expected"},
        {"not a number", [](auto& l) { l[99].replace(16, 15, " 0.1234567XE+01"); }, "line 100: columns 17-31: '0.1234567XE+01' is not a number"},
        {"missing lead column", [](auto& l) { l[4] = l[4].substr(1) + " "; }, "line 5: column 1 is"},
        {"fields shifted", [](auto& l) { l[4] = "  " + l[4].substr(1); }, "line 5: columns 17-31: '1 "},
        {"cut short", [](auto& l) { l[9].resize(50); }, "line 10: columns 47-50"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines = itu_lines(2858);
        c.edit(lines);
        const std::string message = error_of([&] { kvd::parse_itu_month(joined(lines), "ccir11.asc"); });
        EXPECT_TRUE(contains(message, "reading ITU-R coefficient file ccir11.asc: ")) << c.what << ": " << message;
        EXPECT_TRUE(contains(message, c.message)) << c.what << ":\n  want '" << c.message << "'\n  got  '" << message << "'";
    }
}

std::vector<std::string> its_fof2_lines() {
    std::vector<std::string> lines = {"foF2 for CCIR coefficients"};
    for (int month = 1; month <= 12; ++month) {
        char text[16];
        std::snprintf(text, sizeof text, "month=%2d", month);
        lines.push_back(text);
        // Months use array numbers 21 to 32, so each month has its own values and a month stored
        // in the wrong place is found.
        value_lines(lines, 20 + month, 1976, 6, "");
    }
    return lines;
}

TEST(KvdPublicSets, ItsFof2MonthsAndFaults) {
    const auto months = kvd::parse_its_fof2(joined(its_fof2_lines()), "FOF2CCIR.ASC");
    EXPECT_EQ(months[0], expected_values(21, 1976));
    EXPECT_EQ(months[11], expected_values(32, 1976));

    struct Case {
        const char* what;
        std::function<void(std::vector<std::string>&)> edit;
        const char* message;
    };
    const Case cases[] = {
        {"month missing", [](auto& l) { l[1 + 331 * 4] = "month=14"; }, "line 1326: month 14 is not 1..12"},
        {"month twice", [](auto& l) { l[1 + 331 * 4] = "month= 2"; }, "line 1326: month 2 appears a second time (first at line 333)"},
        {"values short", [](auto& l) { l.erase(l.begin() + 5); }, "foF2 of month 1: lines 3-331 hold 1970 values, 1976 expected"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines = its_fof2_lines();
        c.edit(lines);
        const std::string message = error_of([&] { kvd::parse_its_fof2(joined(lines), "FOF2CCIR.ASC"); });
        EXPECT_TRUE(contains(message, "reading ITS foF2 file FOF2CCIR.ASC: ")) << c.what << ": " << message;
        EXPECT_TRUE(contains(message, c.message)) << c.what << ":\n  want '" << c.message << "'\n  got  '" << message << "'";
    }
}

// ---------------------------------------------------------------- check

Bytes map_with_header(int number, const std::array<std::int32_t, 10>& header) {
    int terms = 0, functions = 0;
    kvd::fixed_record_shape(number, terms, functions);
    // All coefficients are 0.5, so the report shows the range 0.5 .. 0.5 and any finding comes
    // from the header, the size or an edit made by the case.
    return kvd::map_record_bytes_from(header, std::vector<float>(static_cast<std::size_t>(2 * terms * functions), 0.5f));
}

struct CheckCase {
    const char* what;
    std::function<Bytes()> make;
    // The number of problems is compared exactly. Notes do not count, so a case with only a note
    // expects 0.
    int problems;
    const char* finding;
};

TEST(KvdCheck, FindingsOfEachKind) {
    // Entries 1 to 9 are running limits, one below the number of functions reached. From 35 to 53
    // are the 18 functions of longitude order 2, always an even step because they are cosine and
    // sine pairs. Entry 9 is 75 for 76 functions, and entry 10 is 6 harmonics for 2 x 6 + 1 = 13
    // terms.
    const std::array<std::int32_t, 10> fof2 = {11, 35, 53, 63, 67, 69, 71, 73, 75, 6};
    // The step from 58 to 60 adds functions 60 and 61, counted from 1, as longitude order 5. Later
    // entries add none.
    const std::array<std::int32_t, 10> foes_median = {10, 36, 50, 56, 58, 60, 60, 60, 60, 3};
    auto file_of = [](std::vector<Bytes> records) { return kvd::frame_file(records); };
    auto record4 = [&](const std::array<std::int32_t, 10>& header) {
        // Three 4-byte placeholders put the map in position 4, where the expected shape is 13 x
        // 76. In the file they take 6 bytes each, so record 2 begins at byte 7 and byte 12 is its
        // trailing length byte, the one the framing case changes.
        return file_of({Bytes(4, 0), Bytes(4, 0), Bytes(4, 0), map_with_header(4, header)});
    };
    // Setting entry 3 to 52 gives two problems, since it makes both neighbouring steps odd: 52 -
    // 35 = 17 and 63 - 52 = 11. The other header edits keep the steps even, so each breaks one
    // rule only.
    const CheckCase cases[] = {
        {"sound file", [&] { return record4(fof2); }, 0, "record 4: 13 x 76, 7984 bytes, header 11 35 53 63 67 69 71 73 75 6, values 0.5 .. 0.5; ok"},
        {"placeholder", [&] { return record4(fof2); }, 0, "record 1: 5 x 55, 4 bytes; note: placeholder"},
        {"records absent", [&] { return record4(fof2); }, 0, "note: records 5-9 are absent: characteristics 3, 4, 5, 6 end with end of file"},
        {"order 5 pair in foEs median", [&] { return file_of({Bytes(4, 0), map_with_header(2, foes_median)}); }, 0,
         "note: functions 60-61 are of longitude order up to 5, above the order 4 that characteristic 7 evaluates; ok"},
        {"decreasing header", [&] { auto h = fof2; h[3] = 51; return record4(h); }, 1,
         "problem: header entry 4 is 51, below entry 3 (53)"},
        {"odd step", [&] { auto h = fof2; h[2] = 52; return record4(h); }, 2,
         "problem: header entry 3 is 52: longitude order 2 would have 17 functions, not cosine/sine pairs"},
        {"entry 9 against N2", [&] { auto h = fof2; h[8] = 77; return record4(h); }, 1,
         "problem: header entry 9 is 77, above the 76 functions of the record (at most 75)"},
        {"entry 10 against N1", [&] { auto h = fof2; h[9] = 5; return record4(h); }, 1,
         "problem: header entry 10 is 5 UT harmonics, 13 Fourier terms make 6"},
        {"negative first entry", [&] { auto h = fof2; h[0] = -1; return record4(h); }, 1, "problem: header entry 1 is -1, below 0"},
        {"record too short", [&] { Bytes r = map_with_header(4, fof2); r.resize(7000); return file_of({Bytes(4, 0), Bytes(4, 0), Bytes(4, 0), r}); },
         1, "record 4: 13 x 76, 7000 bytes; problem: record too short: a 13 x 76 map needs 7984 bytes"},
        {"record too short to skip", [&] { return file_of({Bytes(3, 0), map_with_header(2, foes_median)}); }, 1,
         "record 1: 5 x 55, 3 bytes; problem: only 3 bytes"},
        {"extra bytes", [&] { Bytes r = map_with_header(4, fof2); r.resize(8000); return file_of({Bytes(4, 0), Bytes(4, 0), Bytes(4, 0), r}); },
         0, "note: 16 bytes after the coefficients (never read)"},
        {"not finite", [&] {
             Bytes r = map_with_header(4, fof2);
             // Values run by term, then function, then level. Skipping one level (13 x 76 = 988),
             // two functions (26) and four terms gives value 1018 from 0, at byte 80 + 4 x 1018 =
             // 4152.
             const std::size_t at = 80 + 4 * (1 * 13 * 76 + 2 * 13 + 4);  // level 2, function 3, term 5
             // The values are stored lowest byte first, so the two high bytes are at offsets 3 and
             // 2. They turn 0x3F000000, which is 0.5, into 0x7FC00000, a NaN.
             r[at + 3] = 0x7F; r[at + 2] = 0xC0;
             return file_of({Bytes(4, 0), Bytes(4, 0), Bytes(4, 0), r});
         }, 1, "problem: 1 values are not finite numbers (first: level 2, function 3, term 5)"},
        {"no end mark", [&] { Bytes f = record4(fof2); f.pop_back(); return f; }, 1, "problem: the file ends without the end-of-file mark 0x82"},
        {"bytes after end mark", [&] { Bytes f = record4(fof2); f.push_back(0); return f; }, 1, "problem: 1 bytes after the end-of-file mark"},
        {"framing fault", [&] { Bytes f = record4(fof2); f[12] = 0x03; return f; }, 1,
         "problem: framing: record 2: block at byte 7 has length byte 0x04 but trailing byte 0x03"},
        {"no records", [&] { return file_of({}); }, 1, "0 records; problem: no records"},
        {"unusual framing", [&] { return kvd::frame_file(std::vector<Bytes>{Bytes(4, 0), Bytes(128, 1)}, std::vector<kvd::BlockPlan>{{}, {128, 0}}); },
         1, "record 2: 7 x 61, 128 bytes; note: framed in 2 blocks other than the normal way (readable all the same); problem: record too short"},
        {"records after 9", [&] {
             // Nine placeholders fill the positions that have a fixed shape, so the 9-byte record
             // falls outside them and gets a note, not a problem about its size.
             std::vector<Bytes> r(9, Bytes(4, 0));
             r.push_back(Bytes(9, 0));
             return file_of(r);
         }, 0, "record 10: 9 bytes; note: records after 9 are never read; ok"},
    };
    for (const CheckCase& c : cases) {
        const kvd::CheckReport report = kvd::check_file_bytes(c.make(), "F.KVD");
        std::string all;
        for (const std::string& line : report.lines) all += line + "\n";
        // Checking the count as well as the text catches extra problems that a search for one
        // finding would miss.
        EXPECT_EQ(report.problems, c.problems) << c.what << ":\n" << all;
        EXPECT_TRUE(contains(all, c.finding)) << c.what << ": want '" << c.finding << "' in\n" << all;
    }
}

}  // namespace

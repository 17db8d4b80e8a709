// load_month_coefficients: framings that must read alike, passing over earlier
// records, and every failure with its message.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "model/coefficient_file.h"
#include "model/records.h"
#include "platform/run_failure.h"
#include "tests/maps/kvd_fixture.h"

using namespace ionoplan;

namespace {

using namespace kvd_test;

// Header and both levels of the loaded map equal `want` bit for bit.
void expect_loaded(const MapData& want) {
    const MonthCoefficients& map = month_coefficients;
    ASSERT_EQ(map.fourier_term_count, want.n1);
    ASSERT_EQ(map.geo_function_count, want.n2);
    for (int entry = 0; entry < HEADER_ENTRIES; ++entry) {
        EXPECT_EQ(map.header[entry], want.header[entry]) << "header entry " << entry + 1;
    }
    int mismatches = 0;
    for (int l = 1; l <= 2; ++l)
        for (int j = 1; j <= want.n2; ++j)
            for (int i = 1; i <= want.n1; ++i) {
                const float got = map.coefficients[l - 1][j - 1][i - 1];
                if (float_bits(got) != float_bits(want.at(i, j, l)) && ++mismatches <= 5) {
                    ADD_FAILURE() << "element (" << i << "," << j << "," << l << "): want " << want.at(i, j, l)
                                  << ", got " << got << ", difference " << got - want.at(i, j, l);
                }
            }
    EXPECT_EQ(mismatches, 0) << "mismatched coefficients";
}

// ---------------------------------------------------------------------------
// Framings of the same data. Full blocks always carry 128 bytes, so the only
// freedom a writer has is how a record of 128*k bytes ends: a full final block
// marked 0x80, or 0x81 blocks followed by the empty final block 0 0. Since
// the header is 80 bytes and blocks are 128, block boundaries fall between
// values of a map record; crossing them is what every case below exercises.
struct FramingCase {
    const char* name;
    int record;
    size_t extra;   // ignored bytes after the map data
    Ending ending;  // of every record in the file
};

void PrintTo(const FramingCase& c, std::ostream* out) { *out << c.name; }

class Framing : public CoefficientDirectory, public ::testing::WithParamInterface<FramingCase> {};

TEST_P(Framing, ReadsTheSameValues) {
    const FramingCase& c = GetParam();
    FileBuilder file;
    for (int record = 1; record <= 9; ++record) {
        file.record(pattern_map(record).bytes(record == c.record ? c.extra : 0), c.ending);
    }
    file.end_mark();
    write(3, file.bytes());
    load_month_coefficients(3, c.record);
    expect_loaded(pattern_map(c.record));
}

// Record 6 is 80 + 8*9*22 = 1664 = 13*128 bytes; record 1 is 2280 bytes, 24
// short of 18*128.
INSTANTIATE_TEST_SUITE_P(
    Loader, Framing,
    ::testing::Values(FramingCase{"exact_128k_final_0x80", 6, 0, Ending::Normal},
                      FramingCase{"exact_128k_empty_final", 6, 0, Ending::EmptyFinal},
                      FramingCase{"partial_final_block", 1, 0, Ending::Normal},
                      FramingCase{"padded_to_128k_final_0x80", 1, 24, Ending::Normal},
                      FramingCase{"padded_to_128k_empty_final", 1, 24, Ending::EmptyFinal},
                      FramingCase{"one_byte_final_block", 4, 1, Ending::Normal},
                      FramingCase{"record9_extra_127", 9, 127, Ending::Normal},
                      FramingCase{"record9_all_empty_finals", 9, 0, Ending::EmptyFinal}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Passing over earlier records and ignoring what follows.

TEST_F(CoefficientDirectory, SkippedRecordsNeedOnlyFourBytesAndLaterBytesAreNeverRead) {
    // Records 1..8 of exactly 4 bytes, then record 9, then bytes that are no
    // framing at all.
    FileBuilder minimal;
    for (int record = 1; record <= 8; ++record) minimal.record({0xDE, 0xAD, 0xBE, 0xEF});
    minimal.record(pattern_map(9).bytes());
    minimal.raw({0xFF, 0x13, 0x00});
    write(1, minimal.bytes());
    load_month_coefficients(1, 9);
    expect_loaded(pattern_map(9));

    // Long garbage tails, framed, in front of the wanted record 5; record 6
    // is cut short and there is no end mark.
    FileBuilder long_tails;
    for (int record = 1; record <= 4; ++record) {
        Bytes garbage(1000 + 333 * static_cast<size_t>(record));
        for (size_t n = 0; n < garbage.size(); ++n) garbage[n] = static_cast<uint8_t>(n * 37 + 0x82);
        long_tails.record(garbage);
    }
    long_tails.record(pattern_map(5).bytes());
    long_tails.raw({0x81, 1, 2, 3});
    write(2, long_tails.bytes());
    load_month_coefficients(2, 5);
    expect_loaded(pattern_map(5));
}

TEST_F(CoefficientDirectory, RecordOneIsReadWithoutSkipping) {
    FileBuilder file;
    file.record(pattern_map(1).bytes());
    file.raw({0x99});  // not a valid length byte: never looked at
    write(12, file.bytes());
    load_month_coefficients(12, 1);
    expect_loaded(pattern_map(1));
}

TEST_F(CoefficientDirectory, ExtraBytesInTheRecordAreIgnored) {
    FileBuilder file;
    for (int record = 1; record <= 3; ++record) file.filler(4);
    file.record(pattern_map(4).bytes(1000));
    file.end_mark();
    write(6, file.bytes());
    load_month_coefficients(6, 4);
    expect_loaded(pattern_map(4));
}

TEST_F(CoefficientDirectory, SmallerRecordLeavesTheRestOfTheArrayAsItWas) {
    write(7, pattern_file().bytes());
    load_month_coefficients(7, 4);
    // Make record 5 tell apart from record 4 everywhere.
    MapData m3000 = pattern_map(5);
    for (float& value : m3000.values) value = -value * 0.5f;
    FileBuilder file;
    for (int record = 1; record <= 4; ++record) file.filler(4);
    file.record(m3000.bytes()).end_mark();
    write(8, file.bytes());
    load_month_coefficients(8, 5);
    expect_loaded(m3000);

    const MapData fof2 = pattern_map(4);
    int kept = 0;
    for (int l = 1; l <= 2; ++l)
        for (int j = 1; j <= 76; ++j)
            for (int i = 1; i <= 13; ++i) {
                if (i <= 9 && j <= 49) continue;
                const float got = month_coefficients.coefficients[l - 1][j - 1][i - 1];
                EXPECT_EQ(float_bits(got), float_bits(fof2.at(i, j, l)))
                    << "element (" << i << "," << j << "," << l << "): want " << fof2.at(i, j, l) << ", got " << got;
                ++kept;
            }
    EXPECT_GT(kept, 0);
}

TEST(CoefficientFileName, MonthsAndOutOfRange) {
    EXPECT_EQ(coefficient_file_name(1), "DISKBJAN.KVD");
    EXPECT_EQ(coefficient_file_name(9), "DISKBSEP.KVD");
    EXPECT_EQ(coefficient_file_name(12), "DISKBDEC.KVD");
    EXPECT_EQ(coefficient_file_name(0), "");
    EXPECT_EQ(coefficient_file_name(13), "");
    set_coefficient_directory("");
    EXPECT_EQ(coefficient_file_path(2), "DISKBFEB.KVD");
    set_coefficient_directory("/data/maps");
    EXPECT_EQ(coefficient_file_path(2), "/data/maps/DISKBFEB.KVD");
    set_coefficient_directory("/data/maps/");
    EXPECT_EQ(coefficient_file_path(2), "/data/maps/DISKBFEB.KVD");
    set_coefficient_directory("");
}

// A directory finder (the report programs' lookup) runs once, when the first
// path is built, and that path already has its directory.
TEST(CoefficientFileName, FinderChoosesTheDirectoryAtTheFirstPath) {
    static int calls = 0;
    calls = 0;
    set_coefficient_directory("");
    set_coefficient_directory_finder([] {
        ++calls;
        set_coefficient_directory("/found/here");
    });
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(coefficient_file_path(3), "/found/here/DISKBMAR.KVD");
    EXPECT_EQ(coefficient_file_path(4), "/found/here/DISKBAPR.KVD");
    EXPECT_EQ(calls, 1);
    set_coefficient_directory("");
}

// ---------------------------------------------------------------------------
// Failures: one table, each with the file it reads and the exact message.

struct FailureSetup {
    bool write_file = true;
    Bytes bytes;
    std::string condition;  // after "<program>: reading coefficient file <path>: "
};

struct FailureCase {
    const char* name;
    int month;
    int record;
    std::function<FailureSetup()> setup;
};

// A file whose first record is the pattern record 1, with byte `offset` set
// to `value`.
FailureSetup patched(size_t offset, uint8_t value, std::string condition) {
    FileBuilder file = pattern_file();
    file.bytes()[offset] = value;
    return {true, file.bytes(), std::move(condition)};
}

const FailureCase FAILURE_CASES[] = {
    {"missing_file", 3, 4, [] { return FailureSetup{false, {}, "record 4: cannot open the file: No such file or directory"}; }},
    {"first_byte_not_file_mark", 3, 1,
     [] { return patched(0, 0x4C, "record 1: not a coefficient file: first byte 0x4C, not 0x4B"); }},
    {"first_byte_not_file_mark_far_record", 3, 9,
     [] { return patched(0, 0x00, "record 9: not a coefficient file: first byte 0x00, not 0x4B"); }},
    {"empty_file", 3, 1, [] { return FailureSetup{true, {}, "record 1: not a coefficient file: the file is empty"}; }},
    // Mark, length 0x81, 128 data bytes: the trailing byte sits at offset 130.
    {"trailing_byte_differs", 3, 1,
     [] {
         return patched(130, 0x80,
                        "record 1: framing error at byte offset 130: trailing byte 0x80 differs from length byte 0x81");
     }},
    {"trailing_byte_differs_in_skipped_record", 3, 3,
     [] {
         FileBuilder file;
         file.record(pattern_map(1).bytes());
         file.record(pattern_map(2).bytes());  // 3496 bytes: final block of 40 (0x28)
         const size_t trailer = file.size() - 1;
         file.bytes()[trailer] = 0x29;
         file.record(pattern_map(3).bytes());
         return FailureSetup{true, file.bytes(),
                             "record 3: framing error at byte offset " + std::to_string(trailer) +
                                 " while passing over record 2: trailing byte 0x29 differs from length byte 0x28"};
     }},
    {"invalid_length_byte_at_record_start", 3, 1,
     [] {
         return FailureSetup{true, {0x4B, 0x83, 0x00, 0x83},
                             "record 1: framing error at byte offset 1: length byte 0x83 is not valid"};
     }},
    {"invalid_length_byte_in_continuation", 3, 2,
     [] {
         FileBuilder file;
         file.filler(4);
         const size_t start = file.size();
         file.raw({0x81}).raw(Bytes(128, 0x11)).raw({0x81, 0xFF});
         return FailureSetup{true, file.bytes(),
                             "record 2: framing error at byte offset " + std::to_string(start + 130) +
                                 ": length byte 0xFF is not valid"};
     }},
    {"end_mark_before_record", 3, 4,
     [] {
         FileBuilder file;
         file.filler(4).filler(300);
         const size_t mark = file.size();
         file.end_mark();
         return FailureSetup{true, file.bytes(),
                             "record 4: end of file before record 4: the file holds 2 records (end-of-file mark at "
                             "byte offset " +
                                 std::to_string(mark) + ")"};
     }},
    {"end_mark_as_first_record", 3, 1,
     [] {
         return FailureSetup{
             true, {0x4B, 0x82},
             "record 1: end of file before record 1: the file holds 0 records (end-of-file mark at byte offset 1)"};
     }},
    {"physical_end_before_record", 3, 7,
     [] {
         FileBuilder file;
         for (int record = 1; record <= 6; ++record) file.record(pattern_map(record).bytes());
         return FailureSetup{true, file.bytes(),
                             "record 7: end of file before record 7: the file holds 6 records (physical end of the "
                             "file at byte offset " +
                                 std::to_string(file.size()) + ")"};
     }},
    {"physical_end_inside_data", 3, 1,
     [] {
         FileBuilder file = pattern_file();
         file.bytes().resize(500);
         return FailureSetup{true, file.bytes(),
                             "record 1: end of file inside record 1 (physical end of the file at byte offset 500)"};
     }},
    {"physical_end_before_trailing_byte", 3, 1,
     [] {
         FileBuilder file = pattern_file();
         file.bytes().resize(130);
         return FailureSetup{true, file.bytes(),
                             "record 1: end of file inside record 1 (physical end of the file at byte offset 130)"};
     }},
    {"physical_end_after_continued_block", 3, 1,
     [] {
         FileBuilder file = pattern_file();
         file.bytes().resize(131);
         return FailureSetup{true, file.bytes(),
                             "record 1: end of file inside record 1 (physical end of the file at byte offset 131)"};
     }},
    {"physical_end_inside_skipped_record", 3, 2,
     [] {
         FileBuilder file;
         file.raw({0x81}).raw(Bytes(100, 0x22));
         return FailureSetup{true, file.bytes(),
                             "record 2: end of file inside record 1 (physical end of the file at byte offset 102)"};
     }},
    {"end_mark_after_continued_block", 3, 1,
     [] {
         FileBuilder file;
         file.raw({0x81}).raw(Bytes(128, 0x33)).raw({0x81}).end_mark();
         return FailureSetup{true, file.bytes(),
                             "record 1: end of file inside record 1 (end-of-file mark at byte offset 131)"};
     }},
    {"record_too_short", 3, 4,
     [] {
         FileBuilder file;
         file.filler(4).filler(4).filler(4).filler(1000).end_mark();
         return FailureSetup{true, file.bytes(), "record 4: record 4 too short: it holds 1000 bytes, 7984 needed"};
     }},
    {"record_shorter_than_header", 3, 9,
     [] {
         FileBuilder file;
         for (int record = 1; record <= 8; ++record) file.filler(4);
         file.filler(79).end_mark();
         return FailureSetup{true, file.bytes(), "record 9: record 9 too short: it holds 79 bytes, 4040 needed"};
     }},
    {"record_128k_too_short_with_empty_final", 3, 4,
     [] {
         FileBuilder file;
         file.filler(4).filler(4).filler(4).record(Bytes(1024, 0x44), Ending::EmptyFinal);
         return FailureSetup{true, file.bytes(), "record 4: record 4 too short: it holds 1024 bytes, 7984 needed"};
     }},
    {"skipped_record_of_three_bytes", 3, 2,
     [] {
         FileBuilder file;
         file.filler(3).record(pattern_map(2).bytes());
         return FailureSetup{true, file.bytes(),
                             "record 2: record 1 too short: it holds 3 bytes, 4 needed to pass over it"};
     }},
    {"skipped_empty_record", 3, 5,
     [] {
         FileBuilder file;
         file.filler(4).filler(4).raw({0x00, 0x00}).filler(4).record(pattern_map(5).bytes());
         return FailureSetup{true, file.bytes(),
                             "record 5: record 3 too short: it holds 0 bytes, 4 needed to pass over it"};
     }},
    {"record_zero", 3, 0, [] { return FailureSetup{true, pattern_file().bytes(), "record 0 is outside 1..9"}; }},
    {"record_ten", 3, 10, [] { return FailureSetup{true, pattern_file().bytes(), "record 10 is outside 1..9"}; }},
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class LoaderFailure : public CoefficientDirectory, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(LoaderFailure, EndsTheRunNamingFileRecordAndCondition) {
    const FailureCase& c = GetParam();
    const FailureSetup setup = c.setup();
    if (setup.write_file) write(c.month, setup.bytes);
    const std::string want = program_name() + ": reading coefficient file " + path(c.month) + ": " + setup.condition;
    const std::string got = failure_of([&] { load_month_coefficients(c.month, c.record); });
    EXPECT_EQ(got, want);
}

INSTANTIATE_TEST_SUITE_P(Loader, LoaderFailure, ::testing::ValuesIn(FAILURE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CoefficientDirectory, MonthOutsideTheYearIsRejectedBeforeAnyFile) {
    for (int month : {0, 13, -1}) {
        const std::string got = failure_of([&] { load_month_coefficients(month, 4); });
        EXPECT_EQ(got, program_name() + ": loading coefficients: month " + std::to_string(month) +
                           " is outside 1..12 (record 4)");
    }
}

TEST_F(CoefficientDirectory, DirectoryInPlaceOfTheFile) {
    std::filesystem::create_directory(dir_ / "DISKBMAY.KVD");
    EXPECT_EQ(failure_of([] { load_month_coefficients(5, 1); }),
              program_name() + ": reading coefficient file " + path(5) + ": record 1: cannot open the file: it is a directory");
}

// A tool that turns failures into error lines and goes on (ionpoint does)
// must not run out of descriptors: every failing load closes its file.
TEST_F(CoefficientDirectory, FailingLoadsCloseTheirFile) {
    auto open_descriptors = [] {
        size_t count = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
        return count;
    };
    FileBuilder file;
    file.filler(4).filler(10).end_mark();
    write(10, file.bytes());
    const size_t before = open_descriptors();
    for (int attempt = 0; attempt < 50; ++attempt) {
        EXPECT_NE(failure_of([] { load_month_coefficients(10, 2); }), "");
        EXPECT_NE(failure_of([] { load_month_coefficients(10, 9); }), "");
    }
    EXPECT_EQ(open_descriptors(), before);
}

}  // namespace

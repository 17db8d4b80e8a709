// The input data file: record ends, long records, end of file and bad fields.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "recordio/input_file.h"
#include "reportkit/map_request.h"
#include "tests/recordio/test_support.h"

using namespace ionoplan;

namespace {

// Writes small byte strings to scratch files and checks how InputDataFile splits them into records
// and reads fixed columns of the current record as fields. Most tests call open_with, step forward
// with next_record, and only then look at record() or a field. Failures that would end a run are
// caught by failure_of and compared as whole messages, which hold the full path and so are built
// from path_. The last test needs no file: it maps continuation codes to an enum.
class InputFileTest : public FailureCatcher {
protected:
    // Opens a file holding bytes under the name the messages show.
    void open_with(const std::string& bytes) {
        // Kept in a member because the expected messages quote it; the fatal assertion below needs
        // a function returning void, so the path cannot be returned.
        path_ = write_file("KORVA.DAT", bytes);
        std::string error;
        ASSERT_TRUE(input_.open(path_, error)) << error;
    }
    // Reads until next_record fails and takes that failure as the end of the file, whatever its
    // text. Each record is copied into a string of its own before the next call moves on.
    std::vector<std::string> all_records() {
        std::vector<std::string> records;
        for (;;) {
            std::string message = failure_of([&] { (void)input_.next_record("next record"); });
            if (!message.empty()) break;
            records.emplace_back(input_.record());
        }
        return records;
    }

    std::string path_;
    InputDataFile input_;
};

// The bytes are a std::string, not a C string, so that a case can hold a NUL.
struct SplitCase {
    const char* about;
    std::string bytes;
    std::vector<std::string> want;
};

TEST_F(InputFileTest, SplitsRecordsAtEveryKindOfLineEnd) {
    // The mixed case in steps: CR LF ends "a", the lone CR ends an empty record, LF ends "b", the
    // next LF ends another empty record, and "c" counts without a line end. The NUL case gives its
    // length, as a C string would stop at the NUL, and splits the literal so that the digit 2 does
    // not join the octal escape.
    const SplitCase cases[] = {
        {"LF", "a\nbb\n", {"a", "bb"}},
        {"CR LF", "a\r\nbb\r\n", {"a", "bb"}},
        {"lone CR", "a\rbb\r", {"a", "bb"}},
        {"mixed", "a\r\n\rb\n\nc", {"a", "", "b", "", "c"}},
        {"last line without end", "    5    4\n  60.0", {"    5    4", "  60.0"}},
        {"CR CR LF is an empty record", "a\r\r\nb", {"a", "", "b"}},
        {"NUL is a character", std::string("1\0" "2\n", 4), {std::string("1\0" "2", 3)}},
        {"empty file", "", {}},
        {"only a line end", "\n", {""}},
    };
    for (const SplitCase& c : cases) {
        // The same input_ is opened again for every case, so this also checks that open starts
        // afresh on a new file.
        open_with(c.bytes);
        EXPECT_EQ(all_records(), c.want) << c.about;
    }
}

TEST_F(InputFileTest, KeepsTheFirst1024CharactersOfALongRecord) {
    std::string head(1024, 'x');
    // Different first and last characters show a record that is shifted or cut one character
    // early.
    head[0] = '7';
    head[1023] = 'y';
    // Long enough to cross many read chunks, with a CR LF split across them.
    std::string bytes = head + std::string(10 * 1024 * 1024, 'z') + "\r\n    2\n";
    open_with(bytes);
    input_.next_record("first");
    EXPECT_EQ(input_.record().size(), 1024u);
    EXPECT_EQ(input_.record(), head);
    // The rest of the long line must be skipped up to its line end: otherwise the z characters
    // would come back as record 2.
    input_.next_record("second");
    EXPECT_EQ(input_.record(), "    2");
    EXPECT_EQ(input_.record_number(), 2);
}

TEST_F(InputFileTest, CrLfAcrossAReadChunkIsOneLineEnd) {
    // The first line fills the reading buffer up to its CR exactly.
    std::string bytes = std::string(64 * 1024 - 1, 'a') + "\r\nb\n";
    open_with(bytes);
    // The 65535 letters and the CR make 65536 bytes, so the LF opens the next chunk. Taken as a
    // line end of its own it would add an empty record and give 3.
    EXPECT_EQ(all_records().size(), 2u);
}

// A regular file may give short reads before its end: /proc's files do
// (a few kB a read, and a size of 0), and so do FUSE and network file
// systems. Every line is read, not only the first read's.
TEST_F(InputFileTest, ShortReadsOfARegularFileAreNotItsEnd) {
    const std::string name = "/proc/cpuinfo";
    std::ifstream plain(name);
    if (!plain) GTEST_SKIP() << name << " cannot be read here";
    std::size_t lines = 0;
    for (std::string line; std::getline(plain, line);) ++lines;
    std::string error;
    ASSERT_TRUE(input_.open(name, error)) << error;
    EXPECT_EQ(all_records().size(), lines);
}

TEST_F(InputFileTest, EndOfFileNamesTheFileTheRecordAndWhatItWas) {
    open_with("    5    4\n");
    input_.next_record("grid counts record");
    std::string message = failure_of([&] { (void)input_.next_record("latitude record"); });
    // The number is that of the record asked for, 2, not of the last one read.
    EXPECT_EQ(message, "korva: reading input data file " + path_ +
                           ": end of file where record 2 (latitude record) was needed");
}

TEST_F(InputFileTest, ReadsFieldsOfTheCurrentRecord) {
    // Fields are given by first column, counted from 1, and width. The first record holds fields
    // at columns 1-5, 6-10, 11-20, 21-30 and 31-40.
    open_with("    5   -4      45.0       450      -0.5\n 1995\n");
    input_.next_record("counts");
    EXPECT_EQ(input_.integer_field(1, 5), 5);
    EXPECT_EQ(input_.integer_field(6, 5), -4);
    EXPECT_EQ(input_.real_field(11, 10, 1), 45.0f);
    // With no point in the field the last argument sets the decimals, so 450 with 1 decimal is
    // 45.0; the written point in columns 11-20 wins over it.
    EXPECT_EQ(input_.real_field(21, 10, 1), 45.0f);
    EXPECT_EQ(input_.real_field(31, 10, 1), -0.5f);
    EXPECT_EQ(input_.real_field(41, 10, 1), 0.0f);  // past the end: blank
    input_.next_record("month");
    EXPECT_EQ(input_.text_field(2, 4), "1995");
    // Columns 4-9 of a five-character record: "95" and four blanks to fill the width.
    EXPECT_EQ(input_.text_field(4, 6), "95    ");
    EXPECT_EQ(input_.text_field(30, 3), "   ");
}

TEST_F(InputFileTest, BadFieldNamesRecordColumnsAndText) {
    // Two empty records put the bad fields in record 3. The x stands in column 17 and the control
    // character in column 21, the last of the record.
    open_with(std::string("\n\n") + "    1.0   " + "      x1.0" + "\x01" + "\n");
    input_.next_record("a");
    input_.next_record("b");
    input_.next_record("c");
    struct BadCase {
        std::string message;
        const char* want;
    };
    // The four reads run in order on one record, as a failed field does not move the file on. The
    // messages show the text without its outer blanks and write the control character as an
    // escape.
    const BadCase cases[] = {
        {failure_of([&] { (void)input_.real_field(11, 10, 1, "latitude"); }), "record 3, columns 11-20 (latitude): 'x1.0' is not a number"},
        {failure_of([&] { (void)input_.integer_field(1, 10); }), "record 3, columns 1-10: '1.0' is not a number"},
        {failure_of([&] { (void)input_.integer_field(21, 3, "code"); }), "record 3, columns 21-23 (code): '\\x01' is not a number"},
        {failure_of([&] { (void)input_.integer_field(17, 1); }), "record 3, column 17: 'x' is not a number"},
    };
    for (const BadCase& c : cases) {
        EXPECT_EQ(c.message, "korva: reading input data file " + path_ + ": " + c.want);
    }
}

TEST_F(InputFileTest, OpenReportsAMissingFileOrADirectory) {
    std::string error;
    EXPECT_FALSE(input_.open((dir_ / "NOFILE.DAT").string(), error));
    EXPECT_EQ(error, "No such file or directory");
    EXPECT_FALSE(input_.open(dir_.string(), error));
    EXPECT_EQ(error, "it is a directory, not a file");
    // Only the refusal is checked here, not its text. The length 3 keeps the NUL and the B in the
    // name.
    EXPECT_FALSE(input_.open(std::string("A\0B", 3), error));
}

TEST_F(InputFileTest, ReadsMapRequestsAndTheirContinuation) {
    // Each request is one record with integers in columns 1-5 and 6-10; the 12 in the second
    // record is ignored. The code 99 is handed on unchanged.
    open_with("    1    3\n   17   99   12\n    x\n");
    MapRequest request{};
    read_map_request(input_, request);
    EXPECT_EQ(request.characteristic, 1);
    EXPECT_EQ(request.continuation, 3);
    read_map_request(input_, request);
    EXPECT_EQ(request.characteristic, 17);
    EXPECT_EQ(request.continuation, 99);
    EXPECT_EQ(failure_of([&] { (void)read_map_request(input_, request); }),
              "korva: reading input data file " + path_ + ": record 3, columns 1-5 (characteristic): 'x' is not a number");
    // The failed request has used up record 3, so the next call asks for record 4.
    EXPECT_EQ(failure_of([&] { (void)read_map_request(input_, request); }),
              "korva: reading input data file " + path_ + ": end of file where record 4 (characteristic record) was needed");
}

// The codes a program's own continuation enum takes (korva's and peldor's
// are both of this shape).
enum class Next { NewBlock = 1, NewIndex = 2, NewCharacteristic = 3, EndOfRun = 4 };

TEST(Continuation, MapsEveryCode) {
    struct Case {
        int32_t code;
        Next want;
    };
    // Codes 1 to 3 map to themselves, and every other code listed, from 0 and negatives to both
    // int32_t limits, ends the run.
    const Case cases[] = {
        {1, Next::NewBlock},      {2, Next::NewIndex},      {3, Next::NewCharacteristic},
        {0, Next::EndOfRun},      {4, Next::EndOfRun},      {5, Next::EndOfRun},
        {99, Next::EndOfRun},     {-1, Next::EndOfRun},     {INT32_MIN, Next::EndOfRun},
        {INT32_MAX, Next::EndOfRun},
    };
    for (const Case& c : cases) EXPECT_EQ(continuation_of<Next>(c.code), c.want) << "code " << c.code;
}

}  // namespace

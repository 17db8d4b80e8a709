// The error report text and the one-key question.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tarvonel/error_report.h"

using namespace ionoplan;

namespace {

// Console in memory with a budget of writes: it collects the text in bytes_ for comparison, counts
// flushes, and can start to fail after a chosen number of writes, so that the question can be cut
// off at different stages.
class StringChannel : public OutputChannel {
public:
    bool write(std::string_view bytes) override {
        // Zero is tested before the countdown: with writes_left at 1 the first write succeeds and
        // lowers it to 0, and the next one fails. The value -1 passes both tests unchanged, so it
        // never runs out.
        if (writes_left == 0) return false;
        if (writes_left > 0) --writes_left;
        bytes_.append(bytes);
        return true;
    }
    bool flush() override {
        ++flushes;
        return true;
    }
    bool close() override { return true; }
    std::string bytes_;
    int flushes = 0;
    int writes_left = -1;  // writes that succeed before the console fails; -1 never fails
};

// Keyboard that plays back a fixed string and records how it is used: whether a read falls outside
// begin_question() and end_question(), and how much the console already held when the question
// began.
class ScriptedKeys : public KeySource {
public:
    explicit ScriptedKeys(std::string keys) : keys_(std::move(keys)) {}
    int read_key() override {
        if (!held_) ++reads_outside_question;
        // Reading at the end does not move position_, so used() counts real keys only: after the
        // single key x, a further read returns -1 and used() stays at 1.
        if (position_ >= keys_.size()) return -1;
        // Through unsigned char a byte of 0x80 or above stays positive and cannot be taken for the
        // -1 of the end.
        return static_cast<unsigned char>(keys_[position_++]);
    }
    void begin_question() override {
        held_ = true;
        ++questions_begun;
        // Without watch() the size is not taken and bytes_before_hold stays 0, so a check for 0
        // proves something only on a watched console.
        if (console_ != nullptr) bytes_before_hold = console_->size();
    }
    void end_question() override {
        held_ = false;
        ++questions_ended;
    }
    std::size_t used() const { return position_; }
    void watch(const std::string& console) { console_ = &console; }

    // The one-key mode must cover the prompt and every key read.
    int questions_begun = 0;
    int questions_ended = 0;
    int reads_outside_question = 0;
    std::size_t bytes_before_hold = 0;

private:
    std::string keys_;
    std::size_t position_ = 0;
    bool held_ = false;
    const std::string* console_ = nullptr;
};

TEST(ErrorReport, TextAsShownOnTheConsole) {
    EXPECT_EQ(error_report_text(ReportStatus::end_of_file, Unit::input, Statement::read_line),
              "\r\nSTATUS: 12    UNIT: 5\r\n"
              "Error F at address 01DC\r\n"
              "In file: tarvonel\r\n"
              "    BREKA     line 15\r\n");
    EXPECT_EQ(error_report_text(ReportStatus::bad_length_character, Unit::console, Statement::read_length),
              "\r\nSTATUS: 06    UNIT: 1\r\n"
              "Error F at address 0179\r\n"
              "In file: tarvonel\r\n"
              "    BREKA     line 10\r\n");
    EXPECT_EQ(error_report_text(ReportStatus::end_of_file, Unit::console, Statement::read_name),
              "\r\nSTATUS: 12    UNIT: 1\r\n"
              "Error F at address 0131\r\n"
              "In file: tarvonel\r\n"
              "    BREKA     line 6\r\n");
}

TEST(ErrorReport, EachStatementHasItsOwnAddress) {
    // The list is kept by hand: a new Statement value is checked only once it is added here.
    const Statement all[] = {Statement::first_prompt, Statement::read_name,  Statement::second_prompt,
                             Statement::read_length,  Statement::open_printer, Statement::open_input,
                             Statement::loop_head,    Statement::read_line,  Statement::print_line,
                             Statement::loop_back};
    std::set<std::string> seen;
    for (Statement statement : all) {
        std::string address(statement_address(statement));
        ASSERT_EQ(address.size(), 4u) << "statement " << static_cast<int>(statement);
        for (char c : address) {
            EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))
                << "statement " << static_cast<int>(statement) << ": '" << address << "'";
        }
        EXPECT_TRUE(seen.insert(address).second) << "address " << address << " used twice";
    }
}

struct QuestionCase {
    const char* what;
    std::string keys;
    Answer want;
    std::string shown;  // after "Continue ? (Y/N) "
    std::size_t keys_used;
};

// An erased key shows as itself, then backspace, blank, backspace, which leaves the cursor where
// the key stood. For aqY that is a and q each erased, then Y, with 3 keys used; in the control key
// row four keys leave no trace on the console and still count, giving 5.
const QuestionCase QUESTION_CASES[] = {
    {"Y", "Y", Answer::go_on, "Y", 1},
    {"y", "y", Answer::go_on, "y", 1},
    {"N", "N", Answer::stop, "N", 1},
    {"n", "n", Answer::stop, "n", 1},
    {"only the first answer key is taken", "YN", Answer::go_on, "Y", 1},
    {"other keys are erased", "aqY", Answer::go_on, "a\b \bq\b \bY", 3},
    {"blank is erased", " n", Answer::stop, " \b \bn", 2},
    {"control keys are not echoed", "\n\r\x1b\x7fY", Answer::go_on, "Y", 5},
    {"end of input is N", "", Answer::stop, "", 0},
    {"end of input after other keys", "x", Answer::stop, "x\b \b", 1},
};

TEST(ErrorReport, ContinueQuestion) {
    for (const QuestionCase& c : QUESTION_CASES) {
        StringChannel console;
        ScriptedKeys keys(c.keys);
        keys.watch(console.bytes_);
        EXPECT_EQ(ask_to_continue(console, keys), c.want) << c.what;
        // One-key mode from before the prompt until the answer, never
        // dropped between two keys.
        EXPECT_EQ(keys.questions_begun, 1) << c.what;
        EXPECT_EQ(keys.questions_ended, 1) << c.what;
        EXPECT_EQ(keys.bytes_before_hold, 0u) << c.what;
        EXPECT_EQ(keys.reads_outside_question, 0) << c.what;
        EXPECT_EQ(console.bytes_, "Continue ? (Y/N) " + c.shown) << c.what;
        EXPECT_EQ(keys.used(), c.keys_used) << c.what;
        // The question and every echo are out before each wait.
        EXPECT_GE(console.flushes, static_cast<int>(c.keys_used)) << c.what;
    }
}

TEST(ErrorReport, ContinueQuestionReleasesTheKeyboardWhenTheConsoleFails) {
    // 0: the prompt cannot be written; 1: the echo of the first key fails;
    // 2: the erasing after a rejected key fails.
    for (int writes_left : {0, 1, 2}) {
        StringChannel console;
        console.writes_left = writes_left;
        // q is no answer, so the question goes on past its echo to the erasing; the Y behind it
        // would be taken as an answer if a failed write were overlooked.
        ScriptedKeys keys("qY");
        EXPECT_EQ(ask_to_continue(console, keys), Answer::console_failed) << writes_left;
        // Begun once even when the prompt fails, since the hold is taken before the prompt is
        // written; the matching end must come on each failing path too.
        EXPECT_EQ(keys.questions_begun, 1) << writes_left;
        EXPECT_EQ(keys.questions_ended, 1) << writes_left;
    }
}

}  // namespace

// Run-ending failures seen by tests and fuzz targets without the process
// ending: while a FailureCapture lives, the one failure path throws RunEnded
// (carrying the whole message) back to the code that called the reader, so
// that the test can check the message and go on.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "platform/run_failure.h"

namespace ionoplan::test_support {

// Thrown in place of ending the run. `code` is the status the process would
// have ended with: IO_FAILURE_STATUS for a failure, or the return code of a
// run ended on purpose (a rejected request) where a harness catches those too.
struct RunEnded : std::runtime_error {
    RunEnded(int status, const std::string& message) : std::runtime_error(message), code(status) {}
    int code;
};

// Installs the throwing failure hook for its lifetime and removes it after.
// A non-empty program name is set as the name every failure message starts with.
class FailureCapture {
public:
    explicit FailureCapture(std::string_view program = {}) {
        if (!program.empty()) set_program_name(program);
        set_failure_hook(&throw_failure);
    }
    ~FailureCapture() { set_failure_hook(nullptr); }
    FailureCapture(const FailureCapture&) = delete;
    FailureCapture& operator=(const FailureCapture&) = delete;

private:
    [[noreturn]] static void throw_failure(const std::string& message) { throw RunEnded(IO_FAILURE_STATUS, message); }
};

// The message of the failure that `action` ends the run with ("" when it
// ends none). Needs a live FailureCapture.
template <class Action>
std::string failure_of(Action&& action) {
    try {
        std::forward<Action>(action)();
    } catch (const RunEnded& ended) {
        return ended.what();
    }
    return {};
}

}  // namespace ionoplan::test_support

// The one-key answer when standard input is a terminal: the program runs on
// a pseudo-terminal, the key is taken without Enter and without the
// terminal's own echo, and the terminal settings are put back however the
// wait ends (answer, end of input, a signal that ends or stops the program).
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "tests/support/files.h"

namespace {

namespace fs = std::filesystem;

constexpr int TIMEOUT_MS = 5000;
const std::string QUESTION = "Continue ? (Y/N) ";

using ionoplan::test_support::read_file;

// The program on a pseudo-terminal, in a directory of its own holding R.LST.
class TerminalRun : public ::testing::Test {
protected:
    void SetUp() override {
        std::ofstream(dir_ / "R.LST", std::ios::binary) << " AB\r\n CD\r\n";
    }
    void TearDown() override {
        if (child_ > 0) {
            kill(child_, SIGKILL);
            waitpid(child_, nullptr, 0);
        }
        if (master_ >= 0) close(master_);
        if (slave_ >= 0) close(slave_);
    }

    // controlling: the terminal is the program's controlling terminal (so
    // that Ctrl-C typed on it sends SIGINT); otherwise the program only has
    // it on its standard descriptors, in a process group of its own.
    void start(bool controlling) {
        ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
        ASSERT_EQ(tcgetattr(slave_, &before_), 0);
        std::string printer = (dir_ / "printer").string();
        child_ = fork();
        ASSERT_GE(child_, 0);
        if (child_ == 0) {
            if (controlling) {
                setsid();
                ioctl(slave_, TIOCSCTTY, 0);
            } else {
                setpgid(0, 0);
            }
            dup2(slave_, 0);
            dup2(slave_, 1);
            dup2(slave_, 2);
            close(master_);
            close(slave_);
            if (chdir(dir_.c_str()) != 0) _exit(126);
            setenv("PRINTER_DEVICE", printer.c_str(), 1);
            execl(TARVONEL_PROGRAM, "tarvonel", static_cast<char*>(nullptr));
            _exit(127);
        }
    }

    void type(const std::string& keys) {
        ASSERT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }

    // Collects the terminal's output until it holds text; false on timeout.
    bool wait_for(const std::string& text) {
        while (output_.find(text) == std::string::npos) {
            pollfd p{master_, POLLIN, 0};
            int ready = poll(&p, 1, TIMEOUT_MS);
            if (ready <= 0) return false;
            char chunk[4096];
            ssize_t got = read(master_, chunk, sizeof chunk);
            if (got <= 0) return false;
            output_.append(chunk, static_cast<std::size_t>(got));
        }
        return true;
    }

    // Waits for the program to end; the raw wait status.
    int finish() {
        int status = 0;
        for (int waited = 0; waited < TIMEOUT_MS; waited += 10) {
            // Keep the terminal drained so that the program never blocks on it.
            pollfd p{master_, POLLIN, 0};
            if (poll(&p, 1, 0) > 0) {
                char chunk[4096];
                ssize_t got = read(master_, chunk, sizeof chunk);
                if (got > 0) output_.append(chunk, static_cast<std::size_t>(got));
            }
            pid_t done = waitpid(child_, &status, WNOHANG);
            if (done == child_) {
                child_ = -1;
                return status;
            }
            usleep(10000);
        }
        ADD_FAILURE() << "the program did not end; output so far:\n" << output_;
        return -1;
    }

    // The terminal settings now, as the next program on it would find them.
    termios now() {
        termios t{};
        EXPECT_EQ(tcgetattr(slave_, &t), 0);
        return t;
    }
    bool canonical_with_echo() {
        termios t = now();
        return (t.c_lflag & ICANON) && (t.c_lflag & ECHO);
    }
    // The program has switched the terminal for the key read.
    bool wait_until_raw() {
        for (int waited = 0; waited < TIMEOUT_MS; waited += 5) {
            if (!(now().c_lflag & ICANON)) return true;
            usleep(5000);
        }
        return false;
    }

    const ionoplan::test_support::TempDir scratch_;
    const fs::path dir_ = scratch_.path();
    int master_ = -1;
    int slave_ = -1;
    pid_t child_ = -1;
    termios before_{};
    std::string output_;
};

TEST_F(TerminalRun, KeyIsTakenWithoutEnterAndTerminalIsRestored) {
    start(true);
    type("R.LST\n");
    type("1x2\n");
    ASSERT_TRUE(wait_for(QUESTION)) << output_;
    ASSERT_TRUE(wait_until_raw());
    type("q");  // not an answer: echoed by the program and erased
    ASSERT_TRUE(wait_for(QUESTION + "q\b \b")) << output_;
    type("Y");  // no Enter
    int status = finish();
    ASSERT_TRUE(WIFEXITED(status)) << output_;
    EXPECT_EQ(WEXITSTATUS(status), 255);
    // The key appears once: the program's echo, not the terminal's.
    EXPECT_NE(output_.find(QUESTION + "q\b \bY\r"), std::string::npos) << output_;
    EXPECT_NE(output_.find("STATUS: 12    UNIT: 5"), std::string::npos) << output_;
    EXPECT_EQ(read_file(dir_ / "printer"), "\r\nAB         \r\nCD         \r\n");
    EXPECT_TRUE(canonical_with_echo());
    EXPECT_EQ(now().c_lflag, before_.c_lflag);
}

TEST_F(TerminalRun, EndOfInputKeyIsNo) {
    start(true);
    type("R.LST\n1x2\n");
    ASSERT_TRUE(wait_for(QUESTION)) << output_;
    ASSERT_TRUE(wait_until_raw());
    type("\x04");  // Ctrl-D
    int status = finish();
    ASSERT_TRUE(WIFEXITED(status)) << output_;
    EXPECT_EQ(WEXITSTATUS(status), 255);
    EXPECT_EQ(output_.find("STATUS: 12"), std::string::npos) << output_;
    EXPECT_FALSE(fs::exists(dir_ / "printer"));
    EXPECT_TRUE(canonical_with_echo());
}

struct SignalCase {
    const char* what;
    int signal_number;
    bool typed;  // typed on the terminal (Ctrl-C, Ctrl-\) instead of sent
};

class TerminalSignal : public TerminalRun, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(TerminalSignal, EndsTheProgramWithTheTerminalRestored) {
    const SignalCase& c = GetParam();
    start(true);
    type("R.LST\n1x2\n");
    ASSERT_TRUE(wait_for(QUESTION)) << output_;
    ASSERT_TRUE(wait_until_raw());
    if (c.typed) {
        type(c.signal_number == SIGINT ? "\x03" : "\x1c");
    } else {
        ASSERT_EQ(kill(child_, c.signal_number), 0);
    }
    int status = finish();
    ASSERT_TRUE(WIFSIGNALED(status)) << c.what << ", status " << status;
    EXPECT_EQ(WTERMSIG(status), c.signal_number) << c.what;
    EXPECT_TRUE(canonical_with_echo()) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminalSignal,
                         ::testing::Values(SignalCase{"TypedCtrlC", SIGINT, true},
                                           SignalCase{"TypedCtrlBackslash", SIGQUIT, true},
                                           SignalCase{"SentSIGTERM", SIGTERM, false},
                                           SignalCase{"SentSIGHUP", SIGHUP, false}),
                         [](const ::testing::TestParamInfo<SignalCase>& info) { return info.param.what; });

TEST_F(TerminalRun, StopAndContinueRestoresThenResumesRawMode) {
    start(false);
    type("R.LST\n1x2\n");
    ASSERT_TRUE(wait_for(QUESTION)) << output_;
    ASSERT_TRUE(wait_until_raw());
    ASSERT_EQ(kill(child_, SIGTSTP), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child_, &status, WUNTRACED), child_);
    ASSERT_TRUE(WIFSTOPPED(status));
    // While it is stopped the terminal is usable as before.
    EXPECT_TRUE(canonical_with_echo());
    ASSERT_EQ(kill(child_, SIGCONT), 0);
    ASSERT_TRUE(wait_until_raw());
    type("y");
    status = finish();
    ASSERT_TRUE(WIFEXITED(status)) << output_;
    EXPECT_EQ(WEXITSTATUS(status), 255);
    EXPECT_EQ(read_file(dir_ / "printer"), "\r\nAB         \r\nCD         \r\n");
    EXPECT_TRUE(canonical_with_echo());
}

}  // namespace

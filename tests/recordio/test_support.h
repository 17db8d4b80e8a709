// Helpers shared by the record I/O tests: a failure hook that turns a
// run-ending failure into an exception, and scratch files.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "run_failure.h"

struct RunEnded : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] inline void throw_run_ended(const std::string& message) { throw RunEnded(message); }

// Installs the throwing hook for the lifetime of a test.
class FailureCatcher : public ::testing::Test {
protected:
    void SetUp() override {
        set_program_name("korva");
        set_failure_hook(throw_run_ended);
        dir_ = std::filesystem::path(TEST_WORK_DIR) /
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { set_failure_hook(nullptr); }

    std::string write_file(const std::string& name, const std::string& bytes) {
        std::string path = (dir_ / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    static std::string read_file(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::filesystem::path dir_;
};

// The message of the failure that statement ends the run with ("" if none).
#define FAILURE_OF(statement)                    \
    ([&]() -> std::string {                      \
        try {                                    \
            statement;                           \
        } catch (const RunEnded& ended) {        \
            return ended.what();                 \
        }                                        \
        return std::string();                    \
    }())

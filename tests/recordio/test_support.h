// Helpers shared by the record I/O tests: run-ending failures caught for the
// lifetime of a test, and scratch files.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/failure_capture.h"
#include "tests/support/files.h"

namespace ionoplan {

using test_support::failure_of;

// Catches run-ending failures (messages start with "korva") for the lifetime
// of a test, in a scratch folder of its own.
class FailureCatcher : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::path(TEST_WORK_DIR) /
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    std::string write_file(const std::string& name, const std::string& bytes) {
        std::string path = (dir_ / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    static std::string read_file(const std::string& path) { return test_support::read_file(path); }

    test_support::FailureCapture capture_{"korva"};
    std::filesystem::path dir_;
};

}  // namespace ionoplan

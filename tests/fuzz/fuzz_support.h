// Shared pieces of the fuzz targets: run-ending failures turned into a throw
// the target catches, a private work folder for the files a reader must
// open, and the checks that stop the fuzzer when a reader misbehaves.
//
// Every target defines LLVMFuzzerTestOneInput. Built with libFuzzer it is a
// fuzzer; built with replay_main.cpp it runs every file of its corpus once
// (the ctest "fuzz." tests).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tests/support/failure_capture.h"

namespace ionoplan::fuzz {

// Thrown by the hooks in place of ending the process: a failure on the one
// failure path (code 255, with its message) or the end of a run with a
// return code (a rejected request, no message).
using test_support::RunEnded;

// Sets the program name shown in failure messages and catches run-ending
// failures and run ends for the rest of the process. Call once, before the
// first input.
void install_hooks(std::string_view program);

// A folder of this process's own (removed at normal exit).
const std::string& work_dir();

// Writes the bytes to work_dir()/name, replacing what was there; returns the
// path. A failure here is the harness's, not the reader's: it aborts.
std::string write_work_file(std::string_view name, const std::uint8_t* data, std::size_t size);
std::string write_work_file(std::string_view name, std::string_view bytes);

// The folder of the synthetic coefficient files DISKBJAN.KVD .. DISKBDEC.KVD
// (made-up maps, nine records each, that hold no published data, written
// from their formula by the test fixture coeff_set.fuzz), so
// that the values the readers take reach the maps. Aborts when a file is
// missing.
const std::string& synthetic_coefficient_dir();

// Aborts (the fuzzer then keeps the input) with a description when a
// condition that must hold does not.
void require(bool condition, std::string_view what, std::string_view detail = {});

// A run-ending failure must say which program failed and name the file;
// a rejection (return code 66) or any other code than 255 must be one the
// programs document.
void require_failure_names(const RunEnded& ended, std::string_view file);

}  // namespace ionoplan::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

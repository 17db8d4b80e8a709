// Checking a monthly coefficient file: framing, record count and shapes,
// header consistency and finite values. The findings are problems (the file
// would fail or give wrong values) or notes (worth knowing, harmless).
#pragma once

#include <string>
#include <vector>

#include "kvdlib/framing.h"

namespace kvd {

struct CheckReport {
    std::vector<std::string> lines;  // a line for the file, then one per record
    int problems = 0;
    int notes = 0;
};

CheckReport check_file_bytes(const Bytes& bytes, const std::string& name);

// The findings of one record's data (number counted from 1), appended to
// `findings` as "problem: ..." or "note: ..."; the summary goes to `summary`.
void check_record(int number, const Bytes& data, std::string& summary, std::vector<std::string>& findings);

}  // namespace kvd

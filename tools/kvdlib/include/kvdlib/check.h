// Checking a monthly coefficient file: framing, record count and shapes,
// header consistency and finite values. The findings are problems (the file
// would fail or give wrong values) or notes (worth knowing, harmless).
#pragma once

#include <string>
#include <vector>

#include "kvdlib/framing.h"

namespace ionoplan::kvd {

struct CheckReport {
    std::vector<std::string> lines;  // a line for the file, then one per record
    int problems = 0;
    int notes = 0;
};

// check_file_bytes
//   given:    bytes, a whole file; name, the file for the report
//   returns:  the report: a line for the file (framing, end mark, bytes after
//             it, records missing), then a line per record with its findings,
//             and the counts of problems and notes
CheckReport check_file_bytes(const Bytes& bytes, const std::string& name);

// check_record
//   given:    number, the record's place in the file counted from 1; data,
//             its bytes
//   fills:    summary, the shape, size, header and value range in one line;
//             findings, appended "problem: ..." or "note: ..." lines (the
//             model's header check among them)
void check_record(int number, const Bytes& data, std::string& summary, std::vector<std::string>& findings);

}  // namespace ionoplan::kvd

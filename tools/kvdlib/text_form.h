// The editable text form of a monthly coefficient file (kvdtool unpack and
// pack). Packing the unpacked text of a file gives the same bytes whenever
// the file ends with the end-of-file mark and nothing after it.
//
//   kvdtext 1                       first line: the form and its version
//   # ...                           comment lines and blank lines anywhere
//   record 1                        records in file order, numbered from 1
//   blocks 128 128 0                only when the record is not framed the
//                                   normal way: data bytes of each block,
//                                   all but the last 128 (marked 0x81)
//   header 10 34 46 ... 0 0         the 20 header integers
//   shape 5 55                      N1 Fourier terms, N2 geographic functions
//                                   (fixed for records 1-9)
//   level 1                         activity level 1, then its N2 lines:
//   1: 0.602092683 0.657788217 ...  function number, colon, its N1 values
//   ...
//   level 2                         and the same for level 2
//   ...
//   extra 6                         optional: bytes after the coefficients,
//   00 01 02 03 04 05               as two-digit hexadecimal, any per line
//   record 2
//   raw 4                           a record that is not a whole map (fewer
//   00 00 00 00                     bytes than its shape needs): its bytes
//   end                             last line: the end of the file
//
// A value is a decimal real (written with %.9g, which reads back to the same
// single-precision number) or 0x followed by the 8 hexadecimal digits of its
// bits (written so for infinities and NaNs). Records 1-9 have the shapes of
// the monthly files; a record after 9 gives its shape freely.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "kvdlib/framing.h"

namespace kvd {

struct TextRecord {
    Bytes data;
    BlockPlan blocks;  // empty: the normal framing
};

// The shape of record `number` (1..9 fixed); false for records after 9.
bool fixed_record_shape(int number, int& fourier_terms, int& geo_functions);

// The text of one record, starting with its "record N" line.
std::string record_text(int number, const Bytes& data, const BlockPlan& blocks);

// The whole text of a scanned file, from "kvdtext 1" to "end".
std::string file_text(const std::vector<ScannedRecord>& records, const std::string& source_name);

// Reads the text form; bad text throws KvdError naming `name` and the line.
std::vector<TextRecord> parse_text_form(const std::string& text, const std::string& name);

}  // namespace kvd

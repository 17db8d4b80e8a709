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

namespace ionoplan::kvd {

struct TextRecord {
    Bytes data;
    BlockPlan blocks;  // empty: the normal framing
};

// fixed_record_shape
//   given:    number, a record's place in the file counted from 1
//   fills:    fourier_terms N1 and geo_functions N2 of MAP_RECORD_SHAPE, for
//             records 1..9
//   returns:  false, nothing filled, for records after 9 (their shape is free)
bool fixed_record_shape(int number, int& fourier_terms, int& geo_functions);

// record_text
//   given:    number, data, blocks: a record as scanned
//   returns:  its text, from the "record N" line: a "blocks" line unless
//             framed the normal way, then the map (header, shape, levels,
//             extra) when the record is one of 1..9 and data holds a whole
//             map of its shape, else "raw" and the bytes
std::string record_text(int number, const Bytes& data, const BlockPlan& blocks);

// file_text
//   given:    records, as scan_file found them; source_name, for the comment
//             line that says where the text came from
//   returns:  the whole text, from "kvdtext 1" to "end"
std::string file_text(const std::vector<ScannedRecord>& records, const std::string& source_name);

// parse_text_form
//   given:    text; name, the file for the messages
//   returns:  the records in file order, each with its plan (empty: normal)
//   notes:    bad text throws KvdError naming the line and what was expected.
std::vector<TextRecord> parse_text_form(const std::string& text, const std::string& name);

}  // namespace ionoplan::kvd

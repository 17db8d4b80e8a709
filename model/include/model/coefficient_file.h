// The loader of the monthly coefficient files: the directory they are
// looked for in, and the reading of one map record, for the report programs
// (which end the run on a failure) and for the library (which is told of it).
// load_month_coefficients, set_coefficient_directory and
// coefficient_file_path are the report programs' (documented_routines.cpp,
// target ionmodel); the readers and the header check are the model core's.
// The names, framing and record layout are in coefficient_format.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <sys/stat.h>

#include "model/coefficient_format.h"
#include "model/records.h"

// load_month_coefficients
//   given:    month, 1..12 (the run_state month); record, 1..9 (the
//             characteristic table's record)
//   fills:    month_coefficients.fourier_term_count, geo_function_count,
//             header, and coefficients (1..N1, 1..N2, both levels)
//   returns:  nothing; every failure (month or record out of range, file
//             missing, framing, end of file, record too short) ends the run
//             with a message naming the file, the record and the condition
//   notes:    opens the month's file in the coefficient directory, passes
//             over records 1..record-1 (4 bytes of each read), reads the
//             record, closes the file. Elements outside N1 x N2 keep earlier
//             values. Allocates nothing: one fixed buffer, a plain descriptor.
void load_month_coefficients(const int32_t& month, const int32_t& record);

// want_coefficient_digests, coefficient_file_digest
//   does:     from the call on, every load_month_coefficients also records
//             the SHA-256 of the file it read, hashed through the descriptor
//             the record was read from (a file put under the name during the
//             run is not mistaken for the one read)
//   returns:  the 64 hexadecimal digits of the file last loaded for month,
//             or "" when none was (or digests are not wanted)
void want_coefficient_digests();
const char* coefficient_file_digest(int32_t month);

// coefficient_file_refusal
//   given:    the status (fstat) of an opened coefficient file
//   returns:  "" when it may be read: a regular file of at most
//             MAX_COEFFICIENT_FILE_BYTES; else the condition, for the
//             failure message ("cannot open the file: it is a FIFO ...")
//   notes:    the report programs and the library refuse with the same
//             words. Files are opened with O_NONBLOCK so that a FIFO in the
//             folder is refused here instead of blocking the open.
std::string coefficient_file_refusal(const struct stat& status);


// What a load found wrong: the operation, the file as opened and the
// condition, the three parts of every failure message.
struct LoadFailure {
    std::string operation;
    std::string file;
    std::string condition;
};

// One map record as loaded: the layout of MonthCoefficients' loaded fields.
struct LoadedMap {
    float coefficients[2][MAX_GEO_FUNCTIONS][MAX_FOURIER_TERMS];
    int32_t header[HEADER_ENTRIES];
    int32_t fourier_term_count;  // N1
    int32_t geo_function_count;  // N2
};

// read_map_record_file
//   given:    path, the coefficient file as it is opened; record, 1..9
//   fills:    coefficients (elements 1..N1 x 1..N2 of both levels), header,
//             fourier_term_count and geo_function_count from MAP_RECORD_SHAPE
//   returns:  true when the record was read whole; false at the first fault,
//             with failure naming the file, the record wanted and the
//             condition (and the byte offset of a framing fault)
//   notes:    the reading of load_month_coefficients without ending the run;
//             any number of callers may read at once (the reading state is
//             on the caller's stack). The header is not checked here (see
//             check_map_header).
bool read_map_record_file(const char* path, int32_t record,
                          float (&coefficients)[2][MAX_GEO_FUNCTIONS][MAX_FOURIER_TERMS],
                          int32_t (&header)[HEADER_ENTRIES], int32_t& fourier_term_count,
                          int32_t& geo_function_count, LoadFailure& failure);
// The same, and on success descriptor: the file still open, at some place
// after the record (the caller reads it again from its start and closes it),
// so that the very file read can be hashed.
bool read_map_record_file(const char* path, int32_t record,
                          float (&coefficients)[2][MAX_GEO_FUNCTIONS][MAX_FOURIER_TERMS],
                          int32_t (&header)[HEADER_ENTRIES], int32_t& fourier_term_count,
                          int32_t& geo_function_count, LoadFailure& failure, int& descriptor);

// read_map_record_bytes
//   given:    bytes, size, the whole file already in memory; path, the name
//             the failure gives it; record, 1..9
//   fills:    map, as read_map_record_file fills its arrays
//   returns:  as read_map_record_file; the physical end of the file is the
//             end of the bytes
bool read_map_record_bytes(const unsigned char* bytes, std::size_t size, const char* path, int32_t record,
                           LoadedMap& map, LoadFailure& failure);

// check_map_header
//   given:    header, as read; fourier_term_count N1 and geo_function_count
//             N2 of its record; path and record, for the message
//   returns:  true when the header cannot make the evaluation index outside
//             the record: entries 1..9 within 0..N2-1, not decreasing, each
//             longitude order from 1 up adding cosine/sine pairs, entry 10
//             (the harmonics) within 0..(N1-1)/2; otherwise false, with
//             failure naming the file, the record and the first faulty entry
//   notes:    made before a map is evaluated. A last limit below N2-1 is no
//             fault: fewer functions are summed, all of them loaded.
bool check_map_header(const int32_t (&header)[HEADER_ENTRIES], int32_t fourier_term_count,
                      int32_t geo_function_count, const char* path, int32_t record, LoadFailure& failure);

// for_each_header_fault
//   given:    header, N1 and N2 as for check_map_header; sink, called once
//             per fault with its words ("header entry 3 is -2, below 0")
//   returns:  the number of faults, every fault of check_map_header's rules
//             in the order of the entries
//   notes:    kvdtool check lists them all; check_map_header reports the first.
using HeaderFaultSink = std::function<void(const std::string& fault)>;
int for_each_header_fault(const int32_t (&header)[HEADER_ENTRIES], int32_t fourier_term_count,
                          int32_t geo_function_count, const HeaderFaultSink& sink);

// set_coefficient_directory
//   given:    directory, where the coefficient files are looked for; empty
//             is the current directory (the report programs' default)
//   returns:  nothing; a directory longer than the fixed storage (4000
//             bytes) or holding a NUL byte ends the run
//   notes:    set once at start-up, before any load.
void set_coefficient_directory(std::string_view directory);

// set_coefficient_directory_finder
//   given:    finder, called once when the first path of a coefficient file
//             is built (the first load), before that path is made; it calls
//             set_coefficient_directory. nullptr takes a finder back.
//   notes:    a run that ends before it needs a month file (korva or
//             peldor with no console input) then never looks for them.
using CoefficientDirectoryFinder = void (*)();
void set_coefficient_directory_finder(CoefficientDirectoryFinder finder);

// coefficient_file_path
//   given:    month, 1..12
//   returns:  the name as a load opens it: the coefficient directory, a '/'
//             unless it ends with one, and coefficient_file_name(month);
//             empty for any other month
std::string coefficient_file_path(int32_t month);

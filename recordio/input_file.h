// The input data file of a report program, read record by record.
//
// A record is one line; LF, CR LF or a lone CR ends it. Every failure (end of
// file where a record is needed, a field that is not a number) ends the run
// with a message naming the operation, the file, the record number, the
// columns and the text found.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

class InputDataFile {
public:
    InputDataFile() = default;
    ~InputDataFile();
    InputDataFile(const InputDataFile&) = delete;
    InputDataFile& operator=(const InputDataFile&) = delete;

    // Opens an existing file for reading; false with the reason in error.
    bool open(const std::string& name, std::string& error);
    const std::string& name() const { return name_; }

    // Reads the next record and makes it current. `what` names the record in
    // the end-of-file message ("grid counts record").
    void next_record(std::string_view what);
    std::string_view record() const { return record_; }
    long record_number() const { return record_number_; }

    // Fields of the current record; a bad field ends the run.
    int32_t integer_field(int first_column, int width) const;
    float real_field(int first_column, int width, int implied_decimals) const;
    // Exactly width characters, blank-padded where the record is shorter.
    std::string text_field(int first_column, int width) const;

private:
    std::FILE* file_ = nullptr;
    std::string name_;
    std::string record_;
    long record_number_ = 0;
};

// Carriage-controlled devices: the exact bytes on the console, the printer
// and disk files, and what reaches them when a run ends on a failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/staged_file.h"
#include "recordio/devices.h"
#include "tests/recordio/test_support.h"

using namespace ionoplan;

namespace {

// What a channel received: bytes still buffered and bytes handed on.
struct Sink {
    std::string buffered;
    std::string flushed;
    bool closed = false;
    bool refuse_writes = false;
};

class MemoryChannel : public OutputChannel {
public:
    explicit MemoryChannel(Sink& sink) : sink_(sink) { description_ = "memory"; }
    bool write(std::string_view bytes) override {
        if (sink_.refuse_writes) {
            error_ = "No space left on device";
            return false;
        }
        sink_.buffered.append(bytes);
        return true;
    }
    bool flush() override {
        sink_.flushed += sink_.buffered;
        sink_.buffered.clear();
        return true;
    }
    bool close() override {
        flush();
        sink_.closed = true;
        return true;
    }

private:
    Sink& sink_;
};

std::string all_bytes(const Sink& sink) { return sink.flushed + sink.buffered; }

struct ControlCase {
    const char* about;
    std::vector<std::string> records;
    std::string want;  // console or printer bytes before the device is finished
};

const ControlCase CONTROL_CASES[] = {
    {"single spacing", {" A", " B"}, "A\r\nB"},
    {"first record blank line", {"0A"}, "\r\nA"},
    {"blank line after a record", {" A", "0B"}, "A\r\n\r\nB"},
    {"new page first", {"1A"}, "\r\n\f\b \rA"},
    {"new page after a record", {" A", "1B"}, "A\r\n\f\b \rB"},
    {"print over the line", {" A", "+B"}, "A\rB"},
    {"print over as first record", {"+A"}, "\rA"},
    {"empty records", {"", ""}, "\r\n"},
    {"empty after a record", {" A", "", " B"}, "A\r\n\r\nB"},
    {"other characters single-space", {"XA", "2B", "-C"}, "A\r\nB\r\nC"},
    {"control character alone", {"1", "0", "+", " "}, "\r\n\f\b \r\r\n\r\n\r\r\n"},
};

TEST(CarriageControl, ConsoleAndPrinterGetTheControlSequences) {
    for (DeviceKind kind : {DeviceKind::Console, DeviceKind::Printer}) {
        for (const ControlCase& c : CONTROL_CASES) {
            Sink sink;
            {
                RecordDevice device(kind, std::make_unique<MemoryChannel>(sink), "PRN");
                for (const std::string& record : c.records) device.write_record(record);
                device.flush();
                EXPECT_EQ(sink.flushed, c.want) << c.about;
                device.finish();
                // Only the console's pending line is ended at the end of the run.
                std::string ending = kind == DeviceKind::Console ? "\r\n" : "";
                EXPECT_EQ(sink.flushed, c.want + ending) << c.about << (kind == DeviceKind::Console ? " (console)" : " (printer)");
                EXPECT_EQ(sink.closed, kind != DeviceKind::Console) << c.about;
            }
            // Destroying a finished device sends nothing more.
            std::string ending = kind == DeviceKind::Console ? "\r\n" : "";
            EXPECT_EQ(all_bytes(sink), c.want + ending) << c.about;
        }
    }
}

TEST(CarriageControl, DiskFileGetsEveryRecordUnchanged) {
    Sink sink;
    RecordDevice device(DeviceKind::DiskFile, std::make_unique<MemoryChannel>(sink), "OUT.TXT");
    for (const char* record : {"0A", " B", "1C", "+D", "", "XE"}) device.write_record(record);
    device.finish();
    EXPECT_EQ(sink.flushed, "0A\r\n B\r\n1C\r\n+D\r\n\r\nXE\r\n");
    EXPECT_TRUE(sink.closed);
}

TEST(CarriageControl, FinishedConsoleTakesTheReturnCodeLine) {
    Sink sink;
    RecordDevice console(DeviceKind::Console, std::make_unique<MemoryChannel>(sink), "CON");
    console.write_record(" DONE");
    console.finish();
    console.finish();  // a CON report finishes the console twice
    console.write_text("Return code 44\r\n");
    console.flush();
    EXPECT_EQ(sink.flushed, "DONE\r\nReturn code 44\r\n");
}

class DeviceFailureTest : public FailureCatcher {};

TEST_F(DeviceFailureTest, FailurePathFlushesEveryDeviceAndEndsTheConsoleLine) {
    Sink console_sink;
    Sink report_sink;
    RecordDevice console(DeviceKind::Console, std::make_unique<MemoryChannel>(console_sink), "CON");
    RecordDevice report(DeviceKind::DiskFile, std::make_unique<MemoryChannel>(report_sink), "OUT.TXT");
    console.write_record(" NAME OF INPUT DATA FILE(MAX. 12 CHAR.):");
    report.write_record("1 PAGE");
    report.write_record(" ROW");
    EXPECT_EQ(report_sink.flushed, "");
    run_flush_actions();
    EXPECT_EQ(console_sink.flushed, "NAME OF INPUT DATA FILE(MAX. 12 CHAR.):\r\n");
    EXPECT_EQ(report_sink.flushed, "1 PAGE\r\n ROW\r\n");
    run_flush_actions();  // a second pass adds nothing
    EXPECT_EQ(console_sink.flushed, "NAME OF INPUT DATA FILE(MAX. 12 CHAR.):\r\n");
}

TEST_F(DeviceFailureTest, WriteFailureEndsTheRunNamingTheDevice) {
    struct Case {
        DeviceKind kind;
        const char* name;
        const char* want;
    };
    const Case cases[] = {
        {DeviceKind::DiskFile, "OUT.TXT", "korva: writing report file OUT.TXT: No space left on device"},
        {DeviceKind::Printer, "PRN", "korva: writing the printer PRN: No space left on device"},
        {DeviceKind::Console, "CON", "korva: writing the console: No space left on device"},
    };
    for (const Case& c : cases) {
        Sink sink;
        sink.refuse_writes = true;
        RecordDevice device(c.kind, std::make_unique<MemoryChannel>(sink), c.name);
        EXPECT_EQ(failure_of([&] { (void)device.write_record(" A"); }), c.want);
        sink.refuse_writes = false;
    }
}

TEST_F(DeviceFailureTest, PrinterDeviceReceivesTheBytesAndKeepsThemOnFailure) {
    std::string printer = write_file("printer", "EARLIER JOB");
    setenv("PRINTER_DEVICE", printer.c_str(), 1);
    RecordDevice& device = open_report_device("PRN");
    unsetenv("PRINTER_DEVICE");
    EXPECT_EQ(device.kind(), DeviceKind::Printer);
    device.write_record(" RUN HEADER");
    device.write_record("0");
    device.write_record("1 PAGE");
    run_flush_actions();
    EXPECT_EQ(read_file(printer), "EARLIER JOBRUN HEADER\r\n\r\n\r\n\f\b \r PAGE");
    device.write_record(" LAST");
    device.finish();
    EXPECT_EQ(read_file(printer), "EARLIER JOBRUN HEADER\r\n\r\n\r\n\f\b \r PAGE\r\nLAST");
    EXPECT_EQ(failure_of([&] { (void)device.write_record(" AFTER THE END"); }), "korva: writing the printer PRN: the device is closed");
}

TEST_F(DeviceFailureTest, ReportFileIsReplacedWhole) {
    std::string path = write_file("OUT.TXT", std::string(5000, 'q'));
    RecordDevice& device = open_report_device(path);
    EXPECT_EQ(device.kind(), DeviceKind::DiskFile);
    EXPECT_EQ(device.name(), path);
    device.write_record("1 HEADER");
    device.finish();
    EXPECT_EQ(read_file(path), "1 HEADER\r\n");
}

// A report file's channel fills its buffer and hands it over whole: records
// of many lengths, and pieces longer than the buffer, reach the file in
// order; a failing run flushes what was written before it ends.
TEST_F(DeviceFailureTest, ReportFileKeepsEveryByteAcrossItsBuffer) {
    // The same records, with pieces longer than any buffer, to a report that
    // fails (the failure path keeps it as NAME.partial) and to one that ends.
    // Every other record is built in the device's record (in the report
    // buffer's own room, or past it: some are longer than that room, some
    // meet the buffer's end), the others handed over whole.
    auto write_records = [](RecordDevice& device) {
        std::string want;
        for (int k = 0; k < 3000; ++k) {
            const std::string record(static_cast<size_t>(1 + k * 7919 % 173), static_cast<char>('A' + k % 26));
            if (k % 2 == 0) {
                RecordText& built = device.start_record();
                built += std::string_view(record).substr(0, record.size() / 2);
                built += std::string_view(record).substr(record.size() / 2);
                device.write_record(built);
            } else {
                device.write_record(record);
            }
            want += record + "\r\n";
            if (k == 1000 || k == 2000) {
                const std::string piece(200000 + static_cast<size_t>(k), 'z');  // longer than any buffer
                device.write_text(piece);
                want += piece;
            }
        }
        return want;
    };
    const std::string failed = (dir_ / "FAILED.TXT").string();
    const std::string want = write_records(open_report_device(failed));
    run_flush_actions();
    const std::vector<std::string> kept = keep_unfinished_files();
    EXPECT_NE(std::find(kept.begin(), kept.end(), failed + ".partial"), kept.end()) << "kept on the failure path";
    EXPECT_EQ(read_file(failed + ".partial"), want) << "flushed on the failure path";
    EXPECT_FALSE(std::filesystem::exists(failed)) << "nothing under the final name of a failed run";

    const std::string path = (dir_ / "LONG.TXT").string();
    RecordDevice& device = open_report_device(path);
    EXPECT_EQ(write_records(device), want);
    device.write_record(" LAST");
    device.finish();
    EXPECT_EQ(read_file(path), want + " LAST\r\n");
}

// A record being built in the report buffer's own room while other bytes
// go out: they take that room, so the record moves out of their way first.
TEST_F(DeviceFailureTest, WritesWhileARecordIsBuiltKeepBothInOrder) {
    const std::string path = (dir_ / "MIXED.TXT").string();
    RecordDevice& device = open_report_device(path);
    RecordText& first = device.start_record();
    first += "ABC";
    device.write_text("xyz");
    device.write_record(first);
    RecordText& second = device.start_record();
    second += "DE";
    device.write_record("other");
    second += "F";
    device.write_record(second);
    RecordText& third = device.start_record();
    third += "GH";
    device.write_record(third.view());
    device.finish();
    EXPECT_EQ(read_file(path), "xyzABC\r\nother\r\nDEF\r\nGH\r\n");
}

TEST_F(DeviceFailureTest, DevicesThatCannotBeOpenedEndTheRun) {
    std::string missing_dir = (dir_ / "no" / "such").string();
    EXPECT_EQ(failure_of([&] { (void)open_report_device(missing_dir); }),
              "korva: opening report file " + missing_dir + ": No such file or directory");
    setenv("PRINTER_DEVICE", missing_dir.c_str(), 1);
    std::string message = failure_of([&] { (void)open_report_device("lst"); });
    unsetenv("PRINTER_DEVICE");
    EXPECT_EQ(message, "korva: opening the printer PRN: printer device " + missing_dir + ": No such file or directory");
}

TEST(DeviceNames, PrinterAndConsoleNamesAreExact) {
    struct Case {
        const char* name;
        bool printer;
        bool console;
    };
    const Case cases[] = {
        {"", true, false},     {"PRN", true, false},  {"lst", true, false},  {"prn", false, false},
        {"LST", false, false}, {"CON", false, true},  {"con", false, true},  {"Con", false, false},
        {" CON", false, false}, {"CON.TXT", false, false}, {"PRN ", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(is_printer_name(c.name), c.printer) << "'" << c.name << "'";
        EXPECT_EQ(is_console_name(c.name), c.console) << "'" << c.name << "'";
    }
}

TEST(DeviceNames, ConAnswerIsTheConsoleDeviceItself) {
    EXPECT_EQ(&open_report_device("CON"), &console_device());
    EXPECT_EQ(&open_report_device("con"), &console_device());
    EXPECT_EQ(console_device().kind(), DeviceKind::Console);
}

}  // namespace

// Carriage-controlled record devices and the report output of a run.
#include "recordio/devices.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/run_failure.h"

namespace ionoplan {

namespace {

// Room for the longest record of either report (a 13-longitude row is 84
// characters) with some to spare, and its line end.
constexpr size_t RECORD_CAPACITY = 160;

// Every live device, for the failure path. Never destroyed, so that devices
// with static storage can still leave it at exit in any order.
std::vector<RecordDevice*>& live_devices() {
    static auto* devices = new std::vector<RecordDevice*>;
    return *devices;
}

void flush_every_device() {
    for (RecordDevice* device : live_devices()) device->flush_quietly();
}

// The control sequence sent before the text of a record on the console or
// the printer, by carriage-control character.
std::string_view control_sequence(char control, bool first_record) {
    switch (control) {
        case '0':
            return first_record ? "\r\n" : "\r\n\r\n";
        case '1':
            return "\r\n\f\b \r";
        case '+':
            return "\r";
        default:  // " " and every other character
            return first_record ? "" : "\r\n";
    }
}

}  // namespace

RecordDevice::RecordDevice(DeviceKind kind, std::unique_ptr<OutputChannel> channel, std::string name)
    : kind_(kind), channel_(std::move(channel)), name_(std::move(name)), record_(RECORD_CAPACITY) {
    bytes_.reserve(RECORD_CAPACITY);
    live_devices().push_back(this);
    add_flush_action(flush_every_device);
}

RecordDevice::~RecordDevice() {
    record_.keep_own();
    if (!finished_) {
        flush_quietly();
        if (channel_ && kind_ != DeviceKind::Console) channel_->close();
    }
    auto& devices = live_devices();
    devices.erase(std::remove(devices.begin(), devices.end(), this), devices.end());
}

void RecordDevice::fail(std::string_view operation) const {
    std::string condition = channel_ ? channel_->error() : std::string();
    if (condition.empty()) condition = "the device is closed";
    switch (kind_) {
        case DeviceKind::Console:
            end_run_on_failure(std::string(operation) + " the console", "", condition);
        case DeviceKind::Printer:
            end_run_on_failure(std::string(operation) + " the printer", name_, condition);
        case DeviceKind::DiskFile:
            break;
    }
    end_run_on_failure(std::string(operation) + " report file", name_, condition);
}

void RecordDevice::send(std::string_view bytes) {
    // Bytes written by other means take the lent room: a record being
    // built there moves out first.
    record_.keep_own();
    if (finished_ || !channel_) {
        if (channel_) channel_->flush();  // leaves the channel's own reason, if any
        fail("writing");
    }
    if (!channel_->write(bytes)) fail("writing");
}

RecordText& RecordDevice::start_record() {
    // A disk record is built in the channel's own buffer where there is
    // room for the longest one and its line end: written out, it is not
    // copied at all. Near the end of the buffer it is built in the
    // device's own buffer and copied, so that the buffer still goes out
    // full to the brim.
    char* room = kind_ == DeviceKind::DiskFile && !finished_ && channel_ ? channel_->free_room(RECORD_CAPACITY + 2)
                                                                         : nullptr;
    if (room != nullptr) {
        record_.lend(room, RECORD_CAPACITY);
    } else {
        record_.clear();
    }
    return record_;
}

void RecordDevice::write_record(RecordText& record) {
    if (kind_ != DeviceKind::DiskFile) {
        write_record(record.view());
        return;
    }
    first_record_ = false;
    if (&record == &record_ && record.lent()) {
        // Built in the channel's buffer: the line end after it (the room
        // was made with two bytes to spare) and the bytes taken.
        char* end = record.room(0);
        std::memcpy(end, "\r\n", 2);
        channel_->commit(record.size() + 2);
        record.clear();
        return;
    }
    // The line end goes after the text in the record's own buffer (not
    // counted in its size), so that one copy hands both to the channel.
    std::memcpy(record.room(2), "\r\n", 2);
    send(std::string_view(record.data(), record.size() + 2));
}

void RecordDevice::write_record(std::string_view record) {
    if (kind_ == DeviceKind::DiskFile) {
        first_record_ = false;
        record_.keep_own();
        // Straight into the channel's buffer with its line end, one copy.
        char* room = !finished_ && channel_ ? channel_->free_room(record.size() + 2) : nullptr;
        if (room != nullptr) {
            if (!record.empty()) std::memmove(room, record.data(), record.size());
            std::memcpy(room + record.size(), "\r\n", 2);
            channel_->commit(record.size() + 2);
            return;
        }
        send(record);
        send("\r\n");
        return;
    }
    bytes_.clear();
    char control = record.empty() ? ' ' : record.front();
    bytes_.append(control_sequence(control, first_record_));
    if (!record.empty()) bytes_.append(record.substr(1));
    line_pending_ = true;
    first_record_ = false;
    send(bytes_);
}

void RecordDevice::write_text(std::string_view bytes) { send(bytes); }

void RecordDevice::flush() {
    record_.keep_own();
    if (finished_) return;
    if (!channel_ || !channel_->flush()) fail("writing");
}

void RecordDevice::finish() {
    record_.keep_own();
    if (finished_) return;
    if (kind_ == DeviceKind::Console) {
        if (line_pending_) {
            send("\r\n");
            line_pending_ = false;
        }
        flush();
        return;
    }
    if (!channel_ || !channel_->close()) fail("closing");
    finished_ = true;
}

void RecordDevice::continue_after_dialogue() {
    first_record_ = false;
    line_pending_ = true;
}

void RecordDevice::flush_quietly() {
    record_.keep_own();
    if (finished_ || !channel_) return;
    if (kind_ == DeviceKind::Console && line_pending_) {
        channel_->write("\r\n");
        line_pending_ = false;
    }
    channel_->flush();
}

RecordDevice& console_device() {
    static RecordDevice console(DeviceKind::Console, open_console_channel(), "CON");
    return console;
}

bool is_printer_name(std::string_view name) { return name.empty() || name == "PRN" || name == "lst"; }

bool is_console_name(std::string_view name) { return name == "CON" || name == "con"; }

RecordDevice& open_report_device(const std::string& answer) {
    // Devices opened here live until the end of the program; a reference
    // handed out stays valid even when a later call opens another one.
    static std::vector<std::unique_ptr<RecordDevice>> reports;
    if (is_console_name(answer)) return console_device();
    std::string error;
    if (is_printer_name(answer)) {
        std::unique_ptr<OutputChannel> channel = open_printer_channel(error);
        if (!channel) end_run_on_failure("opening the printer", "PRN", error);
        reports.push_back(std::make_unique<RecordDevice>(DeviceKind::Printer, std::move(channel), "PRN"));
        return *reports.back();
    }
    if (answer.find('\0') != std::string::npos) {
        end_run_on_failure("opening report file", answer, "the name holds a NUL character");
    }
    std::unique_ptr<OutputChannel> channel = open_file_channel(answer, false, error);
    if (!channel) end_run_on_failure("opening report file", answer, error);
    reports.push_back(std::make_unique<RecordDevice>(DeviceKind::DiskFile, std::move(channel), answer));
    return *reports.back();
}

}  // namespace ionoplan

#include "run_failure.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {
std::string& name_storage() {
    static std::string name = "ionoplan";
    return name;
}
FailureHook failure_hook = nullptr;
std::vector<FlushAction>& flush_actions() {
    static std::vector<FlushAction> actions;
    return actions;
}
}  // namespace

void set_program_name(std::string_view name) { name_storage() = std::string(name); }
const std::string& program_name() { return name_storage(); }
void set_failure_hook(FailureHook hook) { failure_hook = hook; }

void add_flush_action(FlushAction action) {
    for (FlushAction known : flush_actions()) {
        if (known == action) return;
    }
    flush_actions().push_back(action);
}

void run_flush_actions() {
    for (FlushAction action : flush_actions()) action();
}

std::string failure_message(std::string_view operation, std::string_view file, std::string_view condition) {
    std::string message = program_name();
    message += ": ";
    message += operation;
    if (!file.empty()) {
        message += " ";
        message += file;
    }
    message += ": ";
    message += condition;
    return message;
}

void end_run_on_failure(std::string_view operation, std::string_view file, std::string_view condition) {
    std::string message = failure_message(operation, file, condition);
    if (failure_hook != nullptr) failure_hook(message);
    run_flush_actions();
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", message.c_str());
    std::fflush(stderr);
    std::_Exit(IO_FAILURE_STATUS);
}

/*
 * Runs one program to its end and reports how it went. The environment and argument arrays are
 * built first, then the child is spawned with its streams sent to files and its working folder
 * set, and the caller blocks until it exits. A failed start comes back in start_errno, not as an
 * exception.
 */
#include "ionmap/child_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace ionoplan::ionmap {

SpawnResult run_program(const std::vector<std::string>& arguments, const std::filesystem::path& cwd,
                        const std::vector<std::pair<std::string, std::string>>& environment,
                        const std::filesystem::path& stdout_file, const std::filesystem::path& stderr_file) {
    std::vector<std::string> env_entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        bool replaced = false;
        for (const auto& [name, value] : environment) {
            // The "=" keeps an override of HOME from also dropping HOMEPAGE.
            if (text.rfind(name + "=", 0) == 0) replaced = true;
        }
        if (!replaced) env_entries.push_back(text);
    }
    for (const auto& [name, value] : environment) env_entries.push_back(name + "=" + value);
    std::vector<char*> envp;
    // Pointers are taken only once env_entries is complete, as a later push_back could move the
    // strings.
    for (std::string& entry : env_entries) envp.push_back(entry.data());
    envp.push_back(nullptr);

    std::vector<std::string> argument_copies = arguments;
    std::vector<char*> argv;
    for (std::string& argument : argument_copies) argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, stdout_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, stderr_file.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    // Actions run in the order added, so relative output paths are opened before the folder
    // changes.
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());

    SpawnResult result;
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        result.start_errno = error;
        return result;
    }
    result.started = true;
    int raw = 0;
    while (waitpid(pid, &raw, 0) < 0) {
        // A signal merely interrupts the wait; other failures leave status as it was initialised,
        // as does a child killed by a signal.
        if (errno != EINTR) return result;
    }
    if (WIFEXITED(raw)) result.status = WEXITSTATUS(raw);
    return result;
}

}  // namespace ionoplan::ionmap

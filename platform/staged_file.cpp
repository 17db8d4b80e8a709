#include "platform/staged_file.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ionoplan {

namespace {

bool without_tmpfile = false;

// Every StagedFile alive, for the failure path. Never destroyed, so that
// files with static storage can leave it at exit in any order.
std::vector<StagedFile*>& live_files() {
    static auto* files = new std::vector<StagedFile*>;
    return *files;
}

std::string errno_text(int code) { return std::strerror(code); }

std::string folder_of(const std::string& path) {
    const std::string folder = std::filesystem::path(path).parent_path().string();
    return folder.empty() ? "." : folder;
}

std::string base_of(const std::string& path) { return std::filesystem::path(path).filename().string(); }

std::string random_hex() {
    unsigned char bytes[6] = {};
#ifdef __EMSCRIPTEN__
    // The WebAssembly build's C library (emscripten 3.1.6) has getentropy, not getrandom.
    if (getentropy(bytes, sizeof bytes) != 0) {
#else
    if (getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
#endif
        // No entropy yet (early boot): the time and the address of a local
        // still make a clash unlikely, and O_EXCL makes one harmless.
        const unsigned long long mix = static_cast<unsigned long long>(::time(nullptr)) ^
                                       reinterpret_cast<std::uintptr_t>(&bytes) ^ static_cast<unsigned long long>(::clock());
        std::memcpy(bytes, &mix, sizeof bytes);
    }
    static const char hex[] = "0123456789abcdef";
    std::string text;
    for (unsigned char byte : bytes) {
        text.push_back(hex[byte >> 4]);
        text.push_back(hex[byte & 15]);
    }
    return text;
}

// The prefix of this process's temporary names for a destination:
// FOLDER/.NAME.<pid>.
std::string temporary_prefix(const std::string& folder, const std::string& destination) {
    return (std::filesystem::path(folder) / ("." + base_of(destination) + "." + std::to_string(static_cast<long>(::getpid())) + "."))
        .string();
}

// Follows a chain of symbolic links from name to what it leads to.
// Returns false with error on a loop or a failure other than "does not
// exist"; exists tells whether the end of the chain exists (st then holds
// its status).
bool resolve(const std::string& name, std::string& end, struct stat& st, bool& exists, std::string& error) {
    std::filesystem::path path = name;
    for (int hops = 0; hops < 40; ++hops) {
        if (::lstat(path.c_str(), &st) != 0) {
            if (errno == ENOENT) {
                exists = false;
                end = path.string();
                return true;
            }
            error = errno_text(errno);
            return false;
        }
        if (!S_ISLNK(st.st_mode)) {
            exists = true;
            end = path.string();
            return true;
        }
        char target[PATH_MAX];
        const ssize_t length = ::readlink(path.c_str(), target, sizeof target - 1);
        if (length < 0) {
            error = errno_text(errno);
            return false;
        }
        target[length] = '\0';
        const std::filesystem::path next = target;
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    error = errno_text(ELOOP);
    return false;
}

// Removes temporary files of ours that a killed earlier run left in folder:
// .NAME.<pid>.<random>.tmp of this user whose process is gone.
void remove_stale_temporaries(const std::string& folder, const std::string& destination) {
    const std::string prefix = "." + base_of(destination) + ".";
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string file = entry->d_name;
        if (file.size() <= prefix.size() + 4 || file.compare(0, prefix.size(), prefix) != 0 ||
            file.compare(file.size() - 4, 4, ".tmp") != 0) {
            continue;
        }
        const std::string rest = file.substr(prefix.size(), file.size() - prefix.size() - 4);
        const std::size_t dot = rest.find('.');
        if (dot == std::string::npos || dot == 0 || rest.find_first_not_of("0123456789") != dot) continue;
        const long pid = std::strtol(rest.substr(0, dot).c_str(), nullptr, 10);
        if (pid <= 0 || pid == static_cast<long>(::getpid())) continue;
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        struct stat st {};
        if (::fstatat(::dirfd(dir), file.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
        ::unlinkat(::dirfd(dir), file.c_str(), 0);
    }
    ::closedir(dir);
}

// Makes a named temporary file exclusively; returns its descriptor or -1.
int create_named(const std::string& folder, const std::string& destination, std::string& temporary, int& code) {
    remove_stale_temporaries(folder, destination);
    const std::string prefix = temporary_prefix(folder, destination);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = prefix + random_hex() + ".tmp";
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) return fd;
        if (errno != EEXIST) break;
    }
    code = errno;
    temporary.clear();
    return -1;
}

}  // namespace

std::unique_ptr<StagedFile> StagedFile::open(const std::string& name, std::string& error, bool needs_path) {
    std::unique_ptr<StagedFile> file(new StagedFile);
    file->name_ = name;
    struct stat st {};
    bool exists = false;
    if (!resolve(name, file->destination_, st, exists, error)) return nullptr;

    if (exists && !S_ISREG(st.st_mode)) {
        // A device, a FIFO or a folder: written in place, as ever (a folder
        // is refused by open itself).
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0) {
            error = errno_text(errno);
            return nullptr;
        }
        file->fd_ = fd;
        file->in_place_ = true;
        file->path_ = name;
        live_files().push_back(file.get());
        return file;
    }
    file->replaces_ = exists;
    file->mode_ = static_cast<unsigned>(st.st_mode & 07777);
    file->folder_ = folder_of(file->destination_);
    // A missing folder, or a name in the way of one, fails the open below
    // with the condition that stat would give (ENOENT, ENOTDIR). A writer
    // that opens the file by name reaches a nameless one through /proc;
    // without /proc it gets a named one.
    int fd = -1;
    if (!without_tmpfile && (!needs_path || ::access("/proc/self/fd", F_OK) == 0)) {
        fd = ::open(file->folder_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            error = errno_text(errno);
            return nullptr;
        }
    }
    if (fd >= 0) {
        file->path_ = "/proc/self/fd/" + std::to_string(fd);
    } else {
        int code = 0;
        fd = create_named(file->folder_, file->destination_, file->temporary_, code);
        if (fd < 0) {
            error = errno_text(code);
            return nullptr;
        }
        file->path_ = file->temporary_;
    }
    file->fd_ = fd;
    live_files().push_back(file.get());
    return file;
}

StagedFile::~StagedFile() {
    drop();
    auto& files = live_files();
    files.erase(std::remove(files.begin(), files.end(), this), files.end());
}

// A fresh name beside the destination for the nameless file: linkat cannot
// replace a name, so the file gets one of its own first.
bool StagedFile::link_to_temporary(std::string& linked, std::string& error) {
    const std::string prefix = temporary_prefix(folder_, destination_);
    const std::string proc_name = "/proc/self/fd/" + std::to_string(fd_);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = prefix + random_hex() + ".tmp";
        if (link_nameless(proc_name, candidate)) {
            linked = candidate;
            return true;
        }
        if (errno != EEXIST) break;
    }
    error = errno_text(errno);
    return false;
}

bool StagedFile::link_nameless(const std::string& proc_name, const std::string& name) const {
    int rc = ::linkat(AT_FDCWD, proc_name.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW);
    if (rc != 0 && errno == ENOENT) rc = ::linkat(fd_, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH);
    return rc == 0;
}

bool StagedFile::link_to(const std::string& final_name, std::string& error) {
    if (!temporary_.empty()) {
        if (::rename(temporary_.c_str(), final_name.c_str()) != 0) {
            error = errno_text(errno);
            return false;
        }
        temporary_.clear();
        return true;
    }
    std::string linked;
    if (!link_to_temporary(linked, error)) return false;
    if (::rename(linked.c_str(), final_name.c_str()) != 0) {
        error = errno_text(errno);
        ::unlink(linked.c_str());
        return false;
    }
    return true;
}

// The finished file under its destination, at the least cost the promise
// allows. A name that does not exist yet gets the file straight away (a
// link of the nameless file, or a rename of the named one). An existing file
// is swapped with ours in one step (renameat2 with RENAME_EXCHANGE), and the
// old one, now under our temporary name, removed: a plain rename over the
// old file would do both in one call, but ext4 then writes the new file's
// data back at once (its guard for programs that replace files without
// fsync), which costs a run more than writing the whole report.
bool StagedFile::replace_destination(std::string& error) {
    const char* destination = destination_.c_str();
    std::string linked = temporary_;
    if (linked.empty()) {
        const std::string proc_name = "/proc/self/fd/" + std::to_string(fd_);
        if (!replaces_) {
            if (link_nameless(proc_name, destination_)) return true;
            // Made meanwhile by someone else: replaced as an existing file.
            if (errno != EEXIST) {
                error = errno_text(errno);
                return false;
            }
        }
        if (!link_to_temporary(linked, error)) return false;
    }
    auto give_up = [&](int code) {
        error = errno_text(code);
        ::unlink(linked.c_str());
        temporary_.clear();
        return false;
    };
#if defined(RENAME_EXCHANGE) && !defined(__EMSCRIPTEN__)
    if (replaces_ || temporary_.empty()) {
        if (::renameat2(AT_FDCWD, linked.c_str(), AT_FDCWD, destination, RENAME_EXCHANGE) == 0) {
            // The old file is ours to remove now. Where a folder took the
            // destination's place meanwhile, it is put back and nothing
            // is replaced, as rename would refuse it.
            if (::unlink(linked.c_str()) != 0 && errno == EISDIR) {
                ::renameat2(AT_FDCWD, linked.c_str(), AT_FDCWD, destination, RENAME_EXCHANGE);
                return give_up(EISDIR);
            }
            temporary_.clear();
            return true;
        }
        // Removed meanwhile, or a file system that cannot exchange names:
        // a plain rename.
        if (errno != ENOENT && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return give_up(errno);
    }
#endif
    if (::rename(linked.c_str(), destination) != 0) return give_up(errno);
    temporary_.clear();
    return true;
}

bool StagedFile::put_in_place(std::string& error) {
    if (fd_ < 0) {
        error = "the file is closed";
        return false;
    }
    bool ok = true;
    if (!in_place_) {
        if (replaces_ && ::fchmod(fd_, mode_) != 0) {
            error = errno_text(errno);
            ok = false;
        }
        if (ok && !temporary_.empty() && ::close(fd_) != 0) {
            // A named temporary is closed first: close reports late write
            // errors (NFS), and a file that failed must not be put in place.
            fd_ = -1;
            error = errno_text(errno);
            ok = false;
        } else if (!temporary_.empty()) {
            fd_ = -1;
        }
        if (ok) ok = replace_destination(error);
    }
    if (fd_ >= 0 && ::close(fd_) != 0 && ok) {
        error = errno_text(errno);
        ok = false;
    }
    fd_ = -1;
    if (!ok) drop();
    return ok;
}

std::string StagedFile::keep_partial() {
    if (fd_ < 0 && temporary_.empty()) return {};
    struct stat st {};
    const bool has_bytes = fd_ >= 0 ? ::fstat(fd_, &st) == 0 && st.st_size > 0
                                    : ::stat(temporary_.c_str(), &st) == 0 && st.st_size > 0;
    if (in_place_ || !has_bytes) {
        drop();
        return {};
    }
    const std::string partial = destination_ + ".partial";
    std::string ignored;
    const bool kept = link_to(partial, ignored);
    drop();
    return kept ? partial : std::string();
}

void StagedFile::drop() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
}

std::vector<std::string> keep_unfinished_files() {
    std::vector<std::string> kept;
    for (StagedFile* file : live_files()) {
        const std::string name = file->keep_partial();
        if (!name.empty()) kept.push_back(name);
    }
    return kept;
}

std::string kept_partial_words(const std::vector<std::string>& kept) {
    if (kept.empty()) return {};
    std::string words = " (what was written is kept in ";
    for (std::size_t k = 0; k < kept.size(); ++k) {
        if (k > 0) words += k + 1 == kept.size() ? " and " : ", ";
        words += kept[k];
    }
    return words + ")";
}

void staged_files_without_tmpfile(bool without) { without_tmpfile = without; }

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote < 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(wrote));
    }
    return true;
}

}  // namespace ionoplan

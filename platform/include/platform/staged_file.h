// Output files that appear under their name only when they are complete.
//
// A StagedFile is written as an exclusive, nameless file (O_TMPFILE) in the
// folder of its destination and linked into place at the end: straight to
// the name when none is there yet; over an existing file, linked to a fresh
// temporary name and then swapped with the destination in one step (which,
// unlike a rename over it, does not make ext4 write the new data back at
// once), the old file then removed. A run that is killed leaves nothing behind;
// a run that fails keeps what it wrote as NAME.partial and says so. Where the
// file system refuses O_TMPFILE, the file is made as .NAME.<pid>.<random>.tmp
// with O_CREAT|O_EXCL|O_NOFOLLOW, so that a planted name or symbolic link
// never redirects it.
//
// The destination:
//   - a name that does not exist yet: a new file, with the permission bits a
//     new file gets (0666 less the umask);
//   - a regular file: replaced whole, keeping its permission bits;
//   - a symbolic link (chain) to a regular file, or a dangling one: the
//     file it leads to is replaced, the temporary file goes beside it;
//   - anything else that exists (a device such as /dev/null or /dev/full, a
//     FIFO, a symbolic link to one): written in place, as an ordinary
//     open(O_TRUNC) would, with no temporary file and no rename.
// No fsync: the promise is about runs that fail or are killed, not about
// power loss.
//
// Every live StagedFile is known to keep_unfinished_files(), which the
// failure path of a program calls to keep partial outputs before it exits.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ionoplan {

class StagedFile {
public:
    // open
    // Given: the name to write; needs_path true when the writer opens the
    // file again by name (netCDF, GMT), see path().
    // Returns: the file, open for writing, or nullptr with the condition in
    // error (a missing folder, permissions, a full device...). Nothing
    // under the name is touched.
    static std::unique_ptr<StagedFile> open(const std::string& name, std::string& error, bool needs_path = false);

    ~StagedFile();  // a file neither put in place nor kept is dropped
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    // The descriptor to write to (opened write-only).
    int fd() const { return fd_; }
    // A name by which the file being written can be opened again:
    // /proc/self/fd/N for a nameless file, else the temporary name, else
    // (in place) the name itself.
    const std::string& path() const { return path_; }
    // The name as given, and the file that is replaced (a link's target).
    const std::string& name() const { return name_; }
    const std::string& destination() const { return destination_; }
    // True when the name is a device or a FIFO, written in place.
    bool in_place() const { return in_place_; }

    // put_in_place
    // Does: closes the file and puts it under its destination.
    // Returns: false with the condition in error; the file is then dropped.
    bool put_in_place(std::string& error);

    // keep_partial
    // Does: keeps what was written so far as DESTINATION.partial (replacing
    // an older one) and closes the file. A file in place, or one with
    // nothing in it, is not kept.
    // Returns: the name it is kept under, or "".
    std::string keep_partial();

    // drop
    // Does: closes the file and removes every trace of it.
    void drop();

private:
    StagedFile() = default;
    bool link_to(const std::string& final_name, std::string& error);
    bool link_nameless(const std::string& proc_name, const std::string& name) const;
    bool link_to_temporary(std::string& linked, std::string& error);
    bool replace_destination(std::string& error);

    int fd_ = -1;
    std::string name_;
    std::string destination_;
    std::string folder_;
    std::string temporary_;  // the named temporary file, when O_TMPFILE was refused
    std::string path_;
    bool in_place_ = false;
    bool replaces_ = false;      // the destination exists (its mode is kept)
    unsigned mode_ = 0;          // the replaced file's permission bits
};

// keep_unfinished_files
// Does: keeps every live StagedFile not yet put in place as its .partial
// (see keep_partial).
// Returns: the names they are kept under.
std::vector<std::string> keep_unfinished_files();

// kept_partial_words
// Given: the names keep_unfinished_files returned.
// Returns: " (what was written is kept in A.partial)" for a message, or ""
// when nothing was kept.
std::string kept_partial_words(const std::vector<std::string>& kept);

// write_all
// Does: writes every byte to fd, again after an interrupted or short write.
// Returns: false at the first failed write, with errno saying why.
bool write_all(int fd, std::string_view bytes);

// staged_files_without_tmpfile
// Given: true to make every later open use a named temporary file, as on a
// file system without O_TMPFILE (for tests of that path).
void staged_files_without_tmpfile(bool without);

}  // namespace ionoplan

#pragma once
// Replacing a file so that it is always either the old or the new one: the text goes to a temporary
// file beside the target, is synced, and is renamed over it; then the folder is synced so the rename
// itself survives a power cut.
//
// The rename replaces the name itself: whatever stands there (a file, a link, a pipe) goes, and a
// link's target is never written. A file written under a name the user chose, in a folder others may
// write, is refused outright when anything but a regular file stands there: the user learns why, and
// neither a link nor the file it leads to changes.

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vx::platform {

// Writes all of text to fd, going on after a signal interrupts; false on an error or a full disk.
// Only write(2) is called, so the crash handler may use it too.
bool writeAll(int fd, std::string_view text);

// A new file beside `target` that is to take its place: "." + the target's name + "." + 16 hexadecimal
// digits + ".tmp", created O_CREAT|O_EXCL|O_NOFOLLOW with mode 0600 (a link planted under that name by
// another user of the folder is never followed, and two writers never share one), and flocked before
// anything is written to it, for as long as the descriptor lives, so a copy whose writer was killed can
// be told from one being written. The descriptor (read-write, close-on-exec), or -1 with errno set.
int createReplacement(const std::string& target, std::string& pathOut);
// The entry of a folder is such a file for a target named `targetName`.
bool isReplacementName(std::string_view entry, std::string_view targetName);

// The mode a new file gets under the process's umask (read without changing it).
mode_t newFileMode();

// Why nothing may be written under the path by name, or nothing when it is free or a regular file: a
// symbolic link stands there (it would lead the write into a file of its maker's choosing), or a
// folder, a pipe or a device. The sentence names the file as `noun` ("The lock file").
std::optional<std::string> refusedKind(const std::string& path, std::string_view noun);

// A temporary file from createReplacement that replaces the target on commit(), or is removed when it
// goes uncommitted.
class FileReplacement {
public:
    explicit FileReplacement(std::filesystem::path target);
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;
    ~FileReplacement();

    // False when the temporary file could not be made (error() says why).
    explicit operator bool() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    // A name that opens this very file, whatever becomes of its name in the folder meanwhile: for
    // writers that take a file name only.
    std::string descriptorPath() const;
    // Appends the text; false when it could not be written.
    bool write(std::string_view text);
    // Gives the file its mode, syncs it, renames it over the target and syncs the folder. False, with
    // the target untouched, when any of it failed.
    bool commit(mode_t mode);
    // The system's reason for the last failure.
    const std::string& error() const { return m_error; }

private:
    bool fail(int code);
    std::filesystem::path m_target;
    std::string m_path;
    int m_fd = -1;
    bool m_done = false;
    std::string m_error;
};

// false with "Cannot write <target>: <the system's reason>" in error; the old file is then untouched and
// no temporary file stays.
bool writeFileAtomically(const std::filesystem::path& target, std::string_view contents, mode_t mode,
                         std::string* error = nullptr);

// The sentence of refusedKind for a file the user named.
std::optional<std::string> refusedUserFile(const std::string& path);

// A file under a name the user gave (an export, a listing, a saved report, a printed document): refused,
// with the reason in error, when anything but a regular file stands at the name; else `fill` writes the
// replacement, which then takes the name. A file replaced keeps its permissions; `mode` is a new file's.
// The error is the reason alone (the caller's message names the file), empty when `fill` failed without
// one.
bool replaceUserFile(const std::filesystem::path& target, mode_t mode,
                     const std::function<bool(FileReplacement&)>& fill, std::string* error = nullptr);
// replaceUserFile with the contents.
bool writeUserFile(const std::filesystem::path& target, std::string_view contents, mode_t mode,
                   std::string* error = nullptr);

} // namespace vx::platform

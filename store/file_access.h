#pragma once
// File access for the macro file and its copies. Reads share the file and writes own it, through
// open-file-description locks: a reader takes a shared lock, a writer an exclusive one, and a conflict
// fails at once with the errno (no waiting), as sharing modes do on the original platform.
//
// A writer never changes the file in place. It builds the new content in a temporary file beside the
// original, flushes it to disk and renames it over the original, so a crash at any instant leaves
// either the old or the new file, never a torn one. The temporary file is private to its writer (mode
// 0600) until it takes the original's place, and its writer holds an flock on it for as long as it
// lives, so copies left behind by writers that were killed can be told from copies being written.
// Failures are thrown as std::system_error carrying the errno.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <system_error>

namespace vx {

// Throws the current errno (or the given one) as std::system_error.
[[noreturn]] void throwErrno(int code = 0);

// A file descriptor closed on destruction.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : m_fd(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : m_fd(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { reset(); }

    int get() const { return m_fd; }
    explicit operator bool() const { return m_fd >= 0; }
    int release() {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    void reset(int fd = -1);

private:
    int m_fd = -1;
};

// What a file looked like on disk: which file it is (device, inode) and its size and time of change. Every
// writer of a macro file replaces it, so another file, or the same one written over in place, differs.
struct FileStamp {
    std::uint64_t device = 0, inode = 0, size = 0;
    std::int64_t modifiedNs = 0;
    bool valid = false;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};
// The stamp of the file at the path (a link followed); not valid when nothing is there.
FileStamp fileStampOf(const std::string& path);
// The stamp of an open file.
FileStamp fileStampOf(int fd);

enum class FileAccess {
    SharedRead,     // others may read too; fails while a writer owns the file
    ExclusiveWrite, // nobody else may have the file open through these classes
};

// An open, locked file. The lock goes with the descriptor.
class LockedFile {
public:
    // Opens and locks the file; throws on failure (EAGAIN when another process holds a conflicting
    // lock, EACCES when writing a file that is marked read-only).
    static LockedFile open(const std::string& path, FileAccess access);

    int fd() const { return m_fd.get(); }
    const std::string& path() const { return m_path; }
    std::uint64_t size() const;
    mode_t mode() const { return m_mode; }
    uid_t owner() const { return m_uid; }
    gid_t group() const { return m_gid; }
    FileStamp stamp() const { return fileStampOf(fd()); }
    // Reads exactly bytes.size() bytes at the offset; a file that ends before is an EIO error.
    void readAt(std::uint64_t offset, std::span<std::uint8_t> bytes) const;
    // Reads up to bytes.size() bytes at the offset and returns how many were read.
    std::size_t readSome(std::uint64_t offset, std::span<std::uint8_t> bytes) const;

private:
    LockedFile(UniqueFd fd, std::string path) : m_fd(std::move(fd)), m_path(std::move(path)) {}
    UniqueFd m_fd;
    std::string m_path;
    mode_t m_mode = 0;
    uid_t m_uid = 0;
    gid_t m_gid = 0;
};

// A new, uniquely named file in the folder of a target path (platform::createReplacement: O_EXCL, mode
// 0600, flocked), that either replaces the target on commit() or is removed when destroyed uncommitted.
// The commit renames it over the target's name itself: a caller that means the file a link there leads
// to passes resolvedPath(target).
class ReplacementFile {
public:
    // On commit the file gets the permissions and, where allowed, the owner of `like` when given; else
    // the permissions of a new file under the process's umask.
    explicit ReplacementFile(const std::string& target, const LockedFile* like = nullptr);
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;
    ~ReplacementFile();

    void writeAt(std::uint64_t offset, std::span<const std::uint8_t> bytes);
    void append(std::span<const std::uint8_t> bytes) { writeAt(size(), bytes); }
    // Copies the whole of the source into this file from offset 0.
    void copyFrom(const LockedFile& source);
    std::uint64_t size() const;
    // Gives the file its final permissions, flushes the data to disk, renames the file over the target
    // and flushes the folder. Once the rename succeeded the change is done: a failure to flush the
    // folder afterwards is logged, not thrown.
    void commit();
    // After a commit: the stamp of the file that now stands at the target.
    const FileStamp& placedStamp() const { return m_placed; }
    // As commit(), under another name in the same folder and never replacing an existing file: false
    // (and nothing changed) when a file of that name exists.
    bool commitIfAbsent(const std::string& target);

private:
    void prepareToPlace();
    void placed(const std::string& target);
    std::string m_target;
    std::string m_path;
    UniqueFd m_fd;
    mode_t m_mode = 0600;
    bool m_done = false;
    FileStamp m_placed;
};

// The path of a file that exists: symbolic links resolved, so a replacement lands beside the real
// file and the link stays a link. Unchanged when it cannot be resolved.
std::string resolvedPath(const std::string& path);
// A regular file (or a link to one) exists at the path.
bool fileExists(const std::string& path);
// Something that is not a regular file (a folder, a pipe, a device) is at the path.
bool otherThanFileExists(const std::string& path);
// The file's own read-only mark: no write permission bit is set, or this process may not write it.
bool hasReadOnlyFlag(const std::string& path);
// The folder of the file, where every change puts a new copy of it, can be written.
bool folderWritable(const std::string& path);
std::string folderOfPath(const std::string& path);
// The file cannot be changed: it is marked read-only or its folder cannot be written.
bool isReadOnlyFile(const std::string& path);
// Gives the owner write permission; false when that is not allowed.
bool clearReadOnly(const std::string& path);
// Copies a file onto another path, replacing it atomically.
void copyFileReplacing(const std::string& source, const std::string& target);
// Flushes a folder's entries (a rename or an unlink in it) to disk.
void syncFolderOf(const std::string& path);

// Removes the temporary copies of the file that writers which were killed left beside it: only names of
// the pattern above, only copies no living process holds, and empty ones only when older than
// `emptyAge` (an empty copy may be one whose writer has not taken it yet). Returns how many went.
int removeStaleCopies(const std::string& path, std::chrono::seconds emptyAge = std::chrono::seconds(60));

namespace testing {
// Replaces the folder flush of a commit (tests make it fail); an empty function puts the real one back.
void setFolderSync(std::function<int(int fd)> sync);
} // namespace testing

} // namespace vx

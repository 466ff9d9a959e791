#include "store/file_access.h"

#include "platform/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QtGlobal>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace vx {
namespace {

std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string baseNameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

struct stat statOf(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        throwErrno();
    return st;
}

FileStamp stampOf(const struct stat& st) {
    FileStamp stamp;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.size = static_cast<std::uint64_t>(st.st_size);
    stamp.modifiedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    stamp.valid = true;
    return stamp;
}

void lockWhole(int fd, FileAccess access) {
    struct flock lock {};
    lock.l_type = access == FileAccess::ExclusiveWrite ? F_WRLCK : F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0; // to the end, however far the file grows
    if (::fcntl(fd, F_OFD_SETLK, &lock) != 0)
        throwErrno();
}

void writeFully(int fd, std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throwErrno();
        }
        if (n == 0)
            throwErrno(EIO);
        bytes = bytes.subspan(static_cast<std::size_t>(n));
        offset += static_cast<std::uint64_t>(n);
    }
}

int realFolderSync(int fd) {
    return ::fsync(fd);
}

std::function<int(int)>& folderSync() {
    static std::function<int(int)> sync = realFolderSync;
    return sync;
}

} // namespace

FileStamp fileStampOf(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0)
        return {};
    return stampOf(st);
}

FileStamp fileStampOf(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return {};
    return stampOf(st);
}

void throwErrno(int code) {
    throw std::system_error(code ? code : errno, std::generic_category());
}

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    if (this != &other)
        reset(other.release());
    return *this;
}

void UniqueFd::reset(int fd) {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
}

LockedFile LockedFile::open(const std::string& path, FileAccess access) {
    // A writer that renamed its copy over the path between our open and our lock leaves us holding
    // the old, unlinked file; open again until the path and the descriptor name the same file.
    for (int attempt = 0;; ++attempt) {
        // Non-blocking, so a pipe in the file's place fails below instead of waiting for a writer.
        const int flags = (access == FileAccess::ExclusiveWrite ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NONBLOCK;
        UniqueFd fd(::open(path.c_str(), flags));
        if (!fd)
            throwErrno();
        const struct stat st = statOf(fd.get());
        if (!S_ISREG(st.st_mode))
            throwErrno(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
        // The read-only mark holds for every user, as a file attribute does, the superuser included.
        if (access == FileAccess::ExclusiveWrite && (st.st_mode & 0222) == 0)
            throwErrno(EACCES);
        lockWhole(fd.get(), access);
        struct stat now {};
        if (::stat(path.c_str(), &now) == 0 && (now.st_ino != st.st_ino || now.st_dev != st.st_dev) &&
            attempt < 5)
            continue;
        LockedFile file(std::move(fd), path);
        file.m_mode = st.st_mode;
        file.m_uid = st.st_uid;
        file.m_gid = st.st_gid;
        return file;
    }
}

std::uint64_t LockedFile::size() const {
    return static_cast<std::uint64_t>(statOf(m_fd.get()).st_size);
}

std::size_t LockedFile::readSome(std::uint64_t offset, std::span<std::uint8_t> bytes) const {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            ::pread(m_fd.get(), bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throwErrno();
        }
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

void LockedFile::readAt(std::uint64_t offset, std::span<std::uint8_t> bytes) const {
    if (offset > static_cast<std::uint64_t>(LLONG_MAX) || readSome(offset, bytes) != bytes.size())
        throwErrno(EIO);
}

ReplacementFile::ReplacementFile(const std::string& target, const LockedFile* like) : m_target(target) {
    m_fd = UniqueFd(platform::createReplacement(m_target, m_path));
    if (!m_fd)
        throwErrno();
    m_mode = like ? (like->mode() & 07777) : platform::newFileMode();
    // Best effort: only the superuser may give a file away; the mode is what matters.
    if (like && ::fchown(m_fd.get(), like->owner(), like->group()) != 0)
        errno = 0;
}

ReplacementFile::~ReplacementFile() {
    if (!m_done)
        ::unlink(m_path.c_str());
}

void ReplacementFile::writeAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    writeFully(m_fd.get(), offset, bytes);
}

void ReplacementFile::copyFrom(const LockedFile& source) {
    const std::uint64_t total = source.size();
    std::uint64_t done = 0;
    bool kernelCopy = true;
    std::vector<std::uint8_t> buffer;
    while (done < total) {
        if (kernelCopy) {
            loff_t in = static_cast<loff_t>(done), out = static_cast<loff_t>(done);
            const ssize_t n = ::copy_file_range(source.fd(), &in, m_fd.get(), &out, total - done, 0);
            if (n > 0) {
                done += static_cast<std::uint64_t>(n);
                continue;
            }
            if (n == 0)
                throwErrno(EIO); // the source ended early
            if (errno == EINTR)
                continue;
            if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP)
                throwErrno();
            kernelCopy = false; // file systems that cannot copy in the kernel
            buffer.resize(1 << 20);
        }
        const std::size_t chunk =
            static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), total - done));
        source.readAt(done, std::span(buffer.data(), chunk));
        writeAt(done, std::span<const std::uint8_t>(buffer.data(), chunk));
        done += chunk;
    }
}

std::uint64_t ReplacementFile::size() const {
    return static_cast<std::uint64_t>(statOf(m_fd.get()).st_size);
}

void ReplacementFile::prepareToPlace() {
    // Only now may others read it: the copy is complete.
    if (::fchmod(m_fd.get(), m_mode) != 0 || ::fsync(m_fd.get()) != 0)
        throwErrno();
    // What stands at the target once it is renamed there: the rename changes neither inode nor time.
    m_placed = fileStampOf(m_fd.get());
}

void ReplacementFile::placed(const std::string& target) {
    m_done = true;
    m_fd.reset(); // the copy is the file now: its flock goes
    // The change is on disk and in place; only its name's durability is in question.
    UniqueFd folder(::open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder || folderSync()(folder.get()) != 0)
        qWarning("vexaro: the folder of %s could not be flushed to disk: %s", target.c_str(),
                 std::strerror(errno));
}

void ReplacementFile::commit() {
    prepareToPlace();
    if (::rename(m_path.c_str(), m_target.c_str()) != 0)
        throwErrno();
    placed(m_target);
}

bool ReplacementFile::commitIfAbsent(const std::string& target) {
    prepareToPlace();
    if (::renameat2(AT_FDCWD, m_path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0) {
        if (errno == EEXIST)
            return false;
        if (errno != EINVAL && errno != ENOSYS)
            throwErrno();
        // File systems without the no-replace rename: a hard link fails just as well on an existing
        // name.
        if (::link(m_path.c_str(), target.c_str()) != 0) {
            if (errno == EEXIST)
                return false;
            throwErrno();
        }
        ::unlink(m_path.c_str());
    }
    placed(target);
    return true;
}

std::string resolvedPath(const std::string& path) {
    char buffer[PATH_MAX];
    if (::realpath(path.c_str(), buffer))
        return buffer;
    return path;
}

bool fileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool otherThanFileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

bool hasReadOnlyFlag(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return false;
    return (st.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0;
}

std::string folderOfPath(const std::string& path) {
    return folderOf(resolvedPath(path));
}

bool folderWritable(const std::string& path) {
    return ::access(folderOfPath(path).c_str(), W_OK | X_OK) == 0;
}

bool isReadOnlyFile(const std::string& path) {
    return fileExists(path) && (hasReadOnlyFlag(path) || !folderWritable(path));
}

bool clearReadOnly(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && ::chmod(path.c_str(), (st.st_mode & 07777) | S_IWUSR) == 0;
}

void copyFileReplacing(const std::string& source, const std::string& target) {
    const LockedFile from = LockedFile::open(source, FileAccess::SharedRead);
    ReplacementFile copy(target, &from);
    copy.copyFrom(from);
    copy.commit();
}

void syncFolderOf(const std::string& path) {
    UniqueFd folder(::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder || folderSync()(folder.get()) != 0)
        throwErrno();
}

int removeStaleCopies(const std::string& path, std::chrono::seconds emptyAge) {
    const std::string target = resolvedPath(path);
    const std::string folder = folderOf(target);
    const std::string base = baseNameOf(target);
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
    if (!dir)
        return 0;
    const auto now = std::chrono::system_clock::now();
    int removed = 0;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string_view name = entry->d_name;
        if (!platform::isReplacementName(name, base))
            continue;
        const std::string copy = folder + "/" + std::string(name);
        UniqueFd fd(::open(copy.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (!fd)
            continue;
        struct stat st {};
        if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        // Its writer holds the flock from before its first byte to the rename: a copy that can be
        // locked and holds data has no writer any more.
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
            continue;
        if (st.st_size == 0 && now - std::chrono::system_clock::from_time_t(st.st_mtime) < emptyAge)
            continue;
        struct stat named {};
        if (::lstat(copy.c_str(), &named) != 0 || named.st_ino != st.st_ino || named.st_dev != st.st_dev)
            continue;
        if (::unlink(copy.c_str()) == 0)
            ++removed;
    }
    return removed;
}

namespace testing {
void setFolderSync(std::function<int(int)> sync) {
    folderSync() = sync ? std::move(sync) : std::function<int(int)>(realFolderSync);
}
} // namespace testing

} // namespace vx

#include "store/lock_file.h"

#include "platform/clock.h"
#include "store/file_access.h"
#include "store/message_box.h"
#include "store/text_format.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace vx {
namespace {

constexpr std::size_t kRecordSize = sizeof(LockRec);
constexpr std::chrono::milliseconds kLockPoll{10};

// A failure the user is told about, with the words of the system where there are some.
struct LockFailure {
    bool reading;
    std::string reason;
};

std::string systemReason(int code) {
    return std::error_code(code, std::generic_category()).message();
}

// File systems without record locks (a network mount without a lock service) answer these; the
// access then goes on unlocked, and the holder's read-back of its own claim still guards it.
bool locksUnsupported(int code) {
    return code == ENOLCK || code == EOPNOTSUPP || code == EINVAL;
}

// Takes the record lock, waiting at most `wait` for another instance to let go of it.
void lockRecord(int fd, bool exclusive, std::chrono::milliseconds wait) {
    platform::Clock& clock = platform::clock();
    const auto deadline = clock.monotonic() + wait;
    struct flock lock {};
    lock.l_type = exclusive ? F_WRLCK : F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    for (;;) {
        if (::fcntl(fd, F_OFD_SETLK, &lock) == 0)
            return;
        const int code = errno;
        if (code == EINTR)
            continue;
        if (locksUnsupported(code))
            return;
        if (code != EAGAIN && code != EACCES)
            throw LockFailure{true, systemReason(code)};
        if (clock.monotonic() >= deadline)
            throw LockFailure{true, "Another program kept the file locked."};
        clock.sleep(kLockPoll);
    }
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_ino == b.st_ino && a.st_dev == b.st_dev;
}

} // namespace

LockRec newLockRec() {
    LockRec record;
    record.ChangeCounter = 1;
    record.State = kLockFree;
    record.LastRefresh = 0.0;
    return record;
}

bool sameRefreshTime(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

std::string LockFileName(std::string_view macroFile) {
    return ReplaceExtension(macroFile, "vxs");
}

bool LockFile::ReadLockFile(LockRec& record) {
    return access(false, [&record](LockRec& read) {
        record = read;
        return false;
    });
}

bool LockFile::WriteLockFile(const LockRec& record) {
    return access(true, [&record](LockRec& stored) {
        stored = record;
        return true;
    });
}

bool LockFile::update(const std::function<bool(LockRec&)>& decide) {
    return access(true, decide);
}

bool LockFile::access(bool forWriting, const std::function<bool(LockRec&)>& decide) {
    try {
        // Whoever deletes the file between our open and our lock leaves us a file nobody else sees:
        // open again until the path and the descriptor name the same file.
        for (int attempt = 0;; ++attempt) {
            bool writable = true;
            // 0666 and the umask: the other users of a shared folder must be able to take the lock.
            UniqueFd fd(::open(m_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666));
            if (!fd && !forWriting && (errno == EACCES || errno == EROFS || errno == EPERM)) {
                writable = false;
                fd = UniqueFd(::open(m_path.c_str(), O_RDONLY | O_CLOEXEC));
            }
            if (!fd)
                throw LockFailure{!forWriting, systemReason(errno)};
            lockRecord(fd.get(), writable, m_lockWait);
            struct stat opened {
            }, named{};
            if (::fstat(fd.get(), &opened) != 0)
                throw LockFailure{true, systemReason(errno)};
            if (!S_ISREG(opened.st_mode))
                throw LockFailure{true, systemReason(S_ISDIR(opened.st_mode) ? EISDIR : EINVAL)};
            if ((::stat(m_path.c_str(), &named) != 0 || !sameFile(opened, named)) && attempt < 5)
                continue;

            LockRec record = newLockRec();
            bool write = false;
            if (opened.st_size == 0) {
                // Never written: a new file, or one whose creator ended before writing it.
                if (!writable)
                    throw LockFailure{true, systemReason(EACCES)};
                write = true;
            } else if (static_cast<std::size_t>(opened.st_size) < kRecordSize) {
                throw LockFailure{true, "The file holds " + std::to_string(opened.st_size) + " of the " +
                                            std::to_string(kRecordSize) + " bytes of a lock record."};
            } else {
                std::uint8_t bytes[kRecordSize];
                std::size_t done = 0;
                while (done < kRecordSize) {
                    const ssize_t n =
                        ::pread(fd.get(), bytes + done, kRecordSize - done, static_cast<off_t>(done));
                    if (n < 0 && errno == EINTR)
                        continue;
                    if (n < 0)
                        throw LockFailure{true, systemReason(errno)};
                    if (n == 0)
                        throw LockFailure{true, systemReason(EIO)};
                    done += static_cast<std::size_t>(n);
                }
                std::memcpy(&record, bytes, kRecordSize);
            }
            if (decide(record))
                write = true;
            if (!write)
                return true;
            if (!writable)
                throw LockFailure{false, systemReason(EACCES)};
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(&record);
            std::size_t done = 0;
            while (done < kRecordSize) {
                const ssize_t n =
                    ::pwrite(fd.get(), bytes + done, kRecordSize - done, static_cast<off_t>(done));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    throw LockFailure{false, systemReason(n < 0 ? errno : EIO)};
                done += static_cast<std::size_t>(n);
            }
            if (static_cast<std::size_t>(opened.st_size) > kRecordSize &&
                ::ftruncate(fd.get(), kRecordSize) != 0)
                throw LockFailure{false, systemReason(errno)};
            if (::fdatasync(fd.get()) != 0)
                throw LockFailure{false, systemReason(errno)};
            return true;
        }
    } catch (const LockFailure& failure) {
        report(failure.reading ? "loading" : "saving", failure.reason);
        return false;
    }
}

void LockFile::report(std::string_view action, std::string_view reason) {
    std::string text = "The following error occurred while " + std::string(action) + " the file, \"" +
                       m_path + "\":\r\n" + std::string(reason);
    if (text.size() > 255)
        text.resize(255);
    ShowMessageBox(m_owner, text, "Vexaro", mb::IconError);
}

} // namespace vx

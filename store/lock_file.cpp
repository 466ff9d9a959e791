#include "store/lock_file.h"

#include "platform/atomic_file.h"
#include "platform/clock.h"
#include "platform/text_codec.h"
#include "store/file_access.h"
#include "store/message_box.h"
#include "store/text_format.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <system_error>

namespace vx {
namespace {

constexpr std::size_t kRecordSize = sizeof(LockRec);
constexpr std::chrono::milliseconds kLockPoll{10};

// A failure the user is told about, with the words of the system where there are some.
struct LockFailure {
    bool reading;
    std::string reason;
    bool refusal = false; // the file's kind is refused: told once, not at every access
};

std::string systemReason(int code) {
    return std::error_code(code, std::generic_category()).message();
}

constexpr std::string_view kLockFileNoun = "The lock file";

// What is in the lock file's place when it cannot be used as a lock file at all.
std::optional<std::string> refusedKind(const std::string& path) {
    return platform::refusedKind(path, kLockFileNoun);
}

// Faults told to the user, by lock file: each is told once until an access of that file succeeds.
std::map<std::string, std::string>& toldFaults() {
    static std::map<std::string, std::string> told;
    return told;
}

bool rememberFault(const std::string& path, const std::string& fault) {
    auto [it, added] = toldFaults().try_emplace(path, fault);
    if (!added && it->second == fault)
        return false;
    it->second = fault;
    return true;
}

void forgetFault(const std::string& path) {
    toldFaults().erase(path);
}

// Up to one record's bytes from the start of the file; how many there were.
std::size_t readRecordBytes(int fd, std::uint8_t (&bytes)[kRecordSize]) {
    std::size_t done = 0;
    while (done < kRecordSize) {
        const ssize_t n = ::pread(fd, bytes + done, kRecordSize - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw LockFailure{true, systemReason(errno)};
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

LockRec recordOf(const std::uint8_t (&bytes)[kRecordSize]) {
    LockRec record;
    std::memcpy(&record, bytes, kRecordSize);
    return record;
}

// What is wrong with the bytes at the start of a lock file, if anything: too few for a record, or a
// record no instance writes (a state that is neither held nor free, a refresh time that is no day).
std::optional<std::string> recordDamage(const std::uint8_t (&bytes)[kRecordSize], std::size_t held) {
    if (held < kRecordSize)
        return "it held " + std::to_string(held) + " of the " + std::to_string(kRecordSize) +
               " bytes of a lock record";
    const LockRec record = recordOf(bytes);
    const double refresh = record.LastRefresh;
    if ((record.State != kLockInUse && record.State != kLockFree) || !std::isfinite(refresh) || refresh < 0)
        return std::string("it held no lock record");
    return std::nullopt;
}

// What every user reads from a damaged lock file until one of them writes it anew: free, with the
// counter the file still holds, so that all of them agree on what they have loaded.
LockRec repairedRecord(const std::uint8_t (&bytes)[kRecordSize], std::size_t held) {
    std::uint8_t counter[4] = {};
    std::memcpy(counter, bytes, std::min<std::size_t>(held, sizeof counter));
    LockRec record = newLockRec();
    std::uint32_t value = 0;
    std::memcpy(&value, counter, sizeof value);
    record.ChangeCounter = value;
    return record;
}

// The record as the whole file, synced.
void writeRecord(int fd, const LockRec& record, std::uint64_t sizeBefore) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&record);
    std::size_t done = 0;
    while (done < kRecordSize) {
        const ssize_t n = ::pwrite(fd, bytes + done, kRecordSize - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw LockFailure{false, systemReason(n < 0 ? errno : EIO)};
        done += static_cast<std::size_t>(n);
    }
    if (sizeBefore > kRecordSize && ::ftruncate(fd, kRecordSize) != 0)
        throw LockFailure{false, systemReason(errno)};
    if (::fdatasync(fd) != 0)
        throw LockFailure{false, systemReason(errno)};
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
            // Never through a link, and never blocking on a pipe: in a folder other users write, a
            // link planted in the lock file's place would have us write our record into a file of
            // theirs (or of the victim's choosing).
            constexpr int kFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
            UniqueFd fd(::open(m_path.c_str(), O_RDWR | O_CREAT | kFlags, 0666));
            if (!fd && !forWriting && (errno == EACCES || errno == EROFS || errno == EPERM)) {
                writable = false;
                fd = UniqueFd(::open(m_path.c_str(), O_RDONLY | kFlags));
            }
            if (!fd) {
                const int code = errno;
                if (std::optional<std::string> kind = refusedKind(m_path))
                    throw LockFailure{!forWriting, std::move(*kind), true};
                throw LockFailure{!forWriting, systemReason(code)};
            }
            struct stat opened {
            }, named{};
            if (::fstat(fd.get(), &opened) != 0)
                throw LockFailure{true, systemReason(errno)};
            if (!S_ISREG(opened.st_mode))
                throw LockFailure{!forWriting, std::string(kLockFileNoun) + " is not a regular file.", true};
            if (writable)
                shareLikeGuarded(fd.get(), opened);
            lockRecord(fd.get(), writable, m_lockWait);
            if ((::lstat(m_path.c_str(), &named) != 0 || !sameFile(opened, named)) && attempt < 5)
                continue;

            LockRec record = newLockRec();
            bool write = false;
            std::optional<std::string> damage;
            if (opened.st_size == 0) {
                // Never written: a new file, or one whose creator ended before writing it.
                if (!writable)
                    throw LockFailure{true, systemReason(EACCES)};
                write = true;
            } else {
                std::uint8_t bytes[kRecordSize] = {};
                const std::size_t held = readRecordBytes(fd.get(), bytes);
                damage = recordDamage(bytes, held);
                record = damage ? repairedRecord(bytes, held) : recordOf(bytes);
            }
            const LockRec asRead = record;
            if (decide(record)) {
                write = true;
            } else if (damage && forWriting) {
                // A damaged record is mended by the first access that may write, whether or not it
                // changes the record: every user reads the same mended record until then.
                record = asRead;
                write = true;
            }
            if (!write) {
                forgetFault(m_path);
                return true;
            }
            if (!writable)
                throw LockFailure{false, systemReason(EACCES)};
            writeRecord(fd.get(), record, static_cast<std::uint64_t>(opened.st_size));
            forgetFault(m_path);
            if (damage)
                ShowMessageBox(m_owner,
                               "The lock file, \"" + m_path + "\", was damaged (" + *damage +
                                   ") and has been written anew.",
                               "Vexaro", mb::IconWarning);
            return true;
        }
    } catch (const LockFailure& failure) {
        const std::string action = failure.reading ? "loading" : "saving";
        // A file of the wrong kind stays so until somebody removes it: one message, not one at start
        // and one at every write.
        if (!failure.refusal || rememberFault(m_path, failure.reason))
            report(action, failure.reason);
        return false;
    }
}

void LockFile::shareLikeGuarded(int fd, const struct stat& lock) const {
    struct stat guarded {};
    if (m_guarded.empty() || lock.st_uid != ::geteuid() || ::stat(m_guarded.c_str(), &guarded) != 0)
        return;
    // Best effort: only a member of the group may give the file to it, and the bits are what matter.
    if (lock.st_gid != guarded.st_gid && ::fchown(fd, static_cast<uid_t>(-1), guarded.st_gid) != 0)
        errno = 0;
    const mode_t mode = lock.st_mode & 07777;
    const mode_t shared = mode | (guarded.st_mode & 0066);
    if (shared != mode && ::fchmod(fd, shared) != 0)
        errno = 0;
}

void LockFile::report(std::string_view action, std::string_view reason) {
    const std::string text = "The following error occurred while " + std::string(action) + " the file, \"" +
                             m_path + "\":\r\n" + std::string(reason);
    ShowMessageBox(m_owner, utf8Prefix(text, 255), "Vexaro", mb::IconError);
}

} // namespace vx

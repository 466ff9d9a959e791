#pragma once
// The lock file beside a macro file that several users share: one 14-byte record telling how often the
// file was changed, whether somebody is changing it now, and when that holder last said it is alive.
//
// The file is opened and closed around every access, so each access sees what the other machines
// wrote (network file systems revalidate on open and on lock). Every access runs under an advisory
// record lock on the lock file with a bounded wait, so a read-check-write of one instance never
// interleaves with another's. The record is written in place as 14 bytes and synced.
//
// The folder is one that other users write, so the lock file is never opened through a symbolic link
// and something other than a regular file in its place (a link, a pipe, a folder) is refused, never
// written: told once for as long as it stays. A regular file that holds a part of a record, or bytes no
// instance writes, reads as a free record with the counter it still holds and is written anew by the
// next access that may write (the user is told). Failures are told to the user through
// ShowMessageBox with the owner window and reported by a false result. GUI thread only.

#include "platform/win_types.h"
#include "store/packed.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

struct stat;

namespace vx {

struct LockRec {
    U32 ChangeCounter; // raised by every holder that changed the macro file, when it gives the lock back
    U16 State;         // kLockInUse or kLockFree
    F64 LastRefresh;   // day value of the holder's last refresh; 0 when never
};
static_assert(offsetof(LockRec, ChangeCounter) == 0);
static_assert(offsetof(LockRec, State) == 4);
static_assert(offsetof(LockRec, LastRefresh) == 6);
static_assert(sizeof(LockRec) == 14);

constexpr std::uint16_t kLockInUse = 1;
constexpr std::uint16_t kLockFree = 2;

// What a missing lock file is created with: counter 1, free, never refreshed.
LockRec newLockRec();

// The same refresh time: compared bit for bit, so a damaged value that is not a number still equals
// itself.
bool sameRefreshTime(double a, double b);

// The lock file of a macro file: its name with the last three characters replaced by "vxs".
std::string LockFileName(std::string_view macroFile);

class LockFile {
public:
    LockFile() = default;
    // `guarded`: the macro file the lock file guards, whose users must all be able to take the lock.
    explicit LockFile(std::string path, WindowHandle owner = 0, std::string guarded = {})
        : m_path(std::move(path)), m_guarded(std::move(guarded)), m_owner(owner) {}

    const std::string& path() const { return m_path; }
    void setOwner(WindowHandle owner) { m_owner = owner; }
    // How long an access waits for another instance's access to end before it gives up.
    void setLockWait(std::chrono::milliseconds wait) { m_lockWait = wait; }

    // Reads the record. A missing or empty file is created as newLockRec(). Whoever may read or change
    // the guarded macro file may read or change its lock file: the maker gives it the macro file's group
    // and read and write bits, whatever his umask, and so mends a lock file of his that lacks them.
    bool ReadLockFile(LockRec& record);
    // Writes the record as the whole file.
    bool WriteLockFile(const LockRec& record);
    // One read-check-write: reads the record (creating the file as ReadLockFile does) and hands it to
    // `decide`, which may change it and answers whether to write it back. The other instances' accesses
    // wait until this one is done. False when the record could not be read (decide is not called) or
    // not written.
    bool update(const std::function<bool(LockRec&)>& decide);

private:
    bool access(bool forWriting, const std::function<bool(LockRec&)>& decide);
    void report(std::string_view action, std::string_view reason);
    // Gives the open lock file, when it is ours, the group and the bits of the guarded file.
    void shareLikeGuarded(int fd, const struct stat& lock) const;

    std::string m_path;
    std::string m_guarded;
    WindowHandle m_owner = 0;
    std::chrono::milliseconds m_lockWait{3000};
};

} // namespace vx

#pragma once
// The single-instance marker: an exclusive flock on a file in the user's runtime folder. The kernel
// releases it when the process ends in any way, kill -9 included, so a crash never blocks the next start.
//
// Runtime folder: $XDG_RUNTIME_DIR when it names a folder; otherwise (root, CI, a bare ssh session) the
// private folder "vexaro-runtime-<uid>" under $TMPDIR (default /tmp), created with mode 0700 and refused
// when it is a symbolic link or belongs to another user. The lock file is
// "<runtime folder>/vexaro-<name>-u<uid>-<display>.lock" (see sessionObjectName); it is never deleted,
// since removing a file others may be locking would let two processes each hold "the" lock.
//
// The lock is taken before anything else at start: see shared_memory.h for the order.

#include <sys/types.h>

#include <string>
#include <string_view>

namespace vx::platform {

// The user's runtime folder as described above, without a trailing "/"; empty with error set when no
// private folder can be had.
std::string runtimeDir(std::string* error = nullptr);

// The process that holds a lock, as its holder tells it.
struct LockHolder {
    pid_t pid = 0;       // 0: not known (the holder has not written it yet)
    std::string program; // the file it runs, else its name; empty when it cannot be seen
};

class InstanceLock {
public:
    enum class State { Held, HeldElsewhere, Failed };

    // Tries once to take the lock; never waits.
    explicit InstanceLock(std::string_view name);
    InstanceLock(InstanceLock&& other) noexcept;
    InstanceLock& operator=(InstanceLock&& other) noexcept;
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    ~InstanceLock();

    State state() const { return m_state; }
    bool held() const { return m_state == State::Held; }
    // Why the lock could not be tried (State::Failed).
    const std::string& error() const { return m_error; }
    const std::string& path() const { return m_path; }
    // The lock's descriptor while held (-1 otherwise): closing it releases the lock.
    int fd() const { return m_fd; }
    // Who holds the lock when another process does (HeldElsewhere): the holder writes its process id
    // into the file once it has the lock.
    LockHolder holder() const;

private:
    void release();

    int m_fd = -1;
    State m_state = State::Failed;
    std::string m_path;
    std::string m_error;
};

} // namespace vx::platform

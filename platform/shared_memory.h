#pragma once
// Named objects that several processes of one desktop session find by name: a block of shared memory
// (POSIX shm, mode 0600) and a named semaphore that stands for a mutex nobody waits on.
//
// Names are scoped to the user and the X display, as session-local names were on the original platform:
// sessionObjectName("ELFX9JKG") is "/vexaro-ELFX9JKG-u<uid>-<display>", where <display> is $DISPLAY
// without its screen number ("unix:0.0" and ":0" are both "_0"), or "none" when $DISPLAY is unset.
//
// Start-up order (the single-instance lock comes first, see instance_lock.h): only the process that
// holds the lock calls SharedMemory::createFresh and NamedMutex::create; they remove what a crashed
// owner left behind. A second instance that does not get the lock touches none of these objects.
// Declare the lock before the block and the mutex, so the block and mutex go first at exit.

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace vx::platform {

// "/vexaro-<name>-u<uid>-<display>", usable with shm_open and sem_open.
std::string sessionObjectName(std::string_view name);

class SharedMemory {
public:
    enum class Failure { None, Create, Map };

    SharedMemory() = default;
    // Creates a new zero-filled block of size bytes, mapped for reading and writing, replacing a block of
    // the same name left by an owner that died. The block is removed again when this object goes.
    static SharedMemory createFresh(std::string_view name, std::size_t size);
    // Maps an existing block of at least size bytes for reading and writing (the hook library's side, or
    // any other thread or process of the user). Refuses a block that another user owns or that others
    // than its owner may read.
    static SharedMemory open(std::string_view name, std::size_t size);

    SharedMemory(SharedMemory&& other) noexcept;
    SharedMemory& operator=(SharedMemory&& other) noexcept;
    SharedMemory(const SharedMemory&) = delete;
    SharedMemory& operator=(const SharedMemory&) = delete;
    ~SharedMemory();

    explicit operator bool() const { return m_data != nullptr; }
    // Which step failed (Create also covers opening an existing block), with the system's reason.
    Failure failure() const { return m_failure; }
    const std::string& error() const { return m_error; }

    void* data() const { return m_data; }
    std::size_t size() const { return m_size; }
    const std::string& objectName() const { return m_name; }
    template <typename T>
    T* as() const {
        return static_cast<T*>(m_data);
    }

    // Whether the name still refers to this block; false once a new owner has replaced it, which tells a
    // reader to open the block again.
    bool isCurrent() const;

private:
    void mapWhole(std::size_t size, const struct stat& st);
    void fail(Failure failure, std::string error);
    void release();

    std::string m_name;
    int m_fd = -1;
    void* m_data = nullptr;
    std::size_t m_size = 0;
    bool m_owner = false;
    dev_t m_dev = 0;
    ino_t m_ino = 0;
    Failure m_failure = Failure::None;
    std::string m_error;
};

// A named semaphore created beside the shared block for programs that look for it by name. Nothing in
// this system waits on it; it exists for as long as its creator runs.
class NamedMutex {
public:
    NamedMutex() = default;
    // Creates it fresh (a stale one of a crashed owner is removed first); removed when this object goes.
    static NamedMutex create(std::string_view name);

    NamedMutex(NamedMutex&& other) noexcept;
    NamedMutex& operator=(NamedMutex&& other) noexcept;
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;
    ~NamedMutex();

    explicit operator bool() const { return m_sem != nullptr; }
    const std::string& error() const { return m_error; }
    const std::string& objectName() const { return m_name; }

private:
    void release();

    std::string m_name;
    void* m_sem = nullptr; // sem_t*
    std::string m_error;
};

} // namespace vx::platform

#include "platform/shared_memory.h"

#include <fcntl.h>
#include <semaphore.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace vx::platform {
namespace {

// Characters a POSIX object name may carry safely; everything else becomes "_".
std::string sanitized(std::string_view text) {
    std::string out;
    for (char c : text) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           c == '.' || c == '-';
        out += plain ? c : '_';
    }
    return out;
}

// $DISPLAY as "<host>_<number>": the screen number does not make another session, nor does "unix".
std::string displayToken() {
    const char* env = std::getenv("DISPLAY");
    if (!env || !*env)
        return "none";
    std::string_view display = env;
    const std::size_t colon = display.rfind(':');
    if (colon == std::string_view::npos)
        return sanitized(display.substr(0, 64));
    std::string_view host = display.substr(0, colon);
    std::string_view number = display.substr(colon + 1);
    number = number.substr(0, number.find('.'));
    if (host == "unix")
        host = {};
    return sanitized(host.substr(0, 64)) + "_" + sanitized(number.substr(0, 16));
}

std::string errnoText(std::string_view what) {
    return std::string(what) + ": " + std::strerror(errno);
}

} // namespace

std::string sessionObjectName(std::string_view name) {
    return "/vexaro-" + sanitized(name) + "-u" + std::to_string(geteuid()) + "-" + displayToken();
}

// --- SharedMemory

SharedMemory SharedMemory::createFresh(std::string_view name, std::size_t size) {
    SharedMemory block;
    block.m_name = sessionObjectName(name);
    // Only the holder of the single-instance lock gets here, so a block under this name is a crashed
    // owner's and is ours to replace.
    if (shm_unlink(block.m_name.c_str()) != 0 && errno != ENOENT) {
        block.fail(Failure::Create, errnoText("cannot remove the old block " + block.m_name));
        return block;
    }
    block.m_fd = shm_open(block.m_name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (block.m_fd < 0) {
        block.fail(Failure::Create, errnoText("cannot create " + block.m_name));
        return block;
    }
    block.m_owner = true;
    struct stat st {};
    // ftruncate fills the new block with zero bytes.
    if (fchmod(block.m_fd, 0600) != 0 || ftruncate(block.m_fd, static_cast<off_t>(size)) != 0 ||
        fstat(block.m_fd, &st) != 0) {
        block.fail(Failure::Create, errnoText("cannot size " + block.m_name));
        return block;
    }
    block.mapWhole(size, st);
    return block;
}

SharedMemory SharedMemory::open(std::string_view name, std::size_t size) {
    SharedMemory block;
    block.m_name = sessionObjectName(name);
    block.m_fd = shm_open(block.m_name.c_str(), O_RDWR | O_CLOEXEC, 0);
    if (block.m_fd < 0) {
        block.fail(Failure::Create, errnoText("cannot open " + block.m_name));
        return block;
    }
    struct stat st {};
    if (fstat(block.m_fd, &st) != 0) {
        block.fail(Failure::Create, errnoText("cannot inspect " + block.m_name));
        return block;
    }
    if (st.st_uid != geteuid() || (st.st_mode & 077) != 0) {
        block.fail(Failure::Create, block.m_name + " belongs to another user or is not private");
        return block;
    }
    if (st.st_size < static_cast<off_t>(size)) {
        block.fail(Failure::Create, block.m_name + " is smaller than expected");
        return block;
    }
    block.mapWhole(size, st);
    return block;
}

SharedMemory::SharedMemory(SharedMemory&& other) noexcept {
    *this = std::move(other);
}

SharedMemory& SharedMemory::operator=(SharedMemory&& other) noexcept {
    if (this != &other) {
        release();
        m_name = std::move(other.m_name);
        m_fd = std::exchange(other.m_fd, -1);
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_owner = std::exchange(other.m_owner, false);
        m_dev = other.m_dev;
        m_ino = other.m_ino;
        m_failure = other.m_failure;
        m_error = std::move(other.m_error);
    }
    return *this;
}

SharedMemory::~SharedMemory() {
    release();
}

bool SharedMemory::isCurrent() const {
    if (m_fd < 0)
        return false;
    const int fd = shm_open(m_name.c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (fd < 0)
        return false;
    struct stat st {};
    const bool same = fstat(fd, &st) == 0 && st.st_dev == m_dev && st.st_ino == m_ino;
    ::close(fd);
    return same;
}

void SharedMemory::mapWhole(std::size_t size, const struct stat& st) {
    m_dev = st.st_dev;
    m_ino = st.st_ino;
    void* data = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, m_fd, 0);
    if (data == MAP_FAILED) {
        fail(Failure::Map, errnoText("cannot map " + m_name));
        return;
    }
    m_data = data;
    m_size = size;
}

void SharedMemory::fail(Failure failure, std::string error) {
    m_failure = failure;
    m_error = std::move(error);
    release();
}

void SharedMemory::release() {
    if (m_data)
        munmap(m_data, m_size);
    m_data = nullptr;
    m_size = 0;
    // Never remove a block that a newer owner has put under the name meanwhile.
    if (m_owner && isCurrent())
        shm_unlink(m_name.c_str());
    m_owner = false;
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

// --- NamedMutex

NamedMutex NamedMutex::create(std::string_view name) {
    NamedMutex mutex;
    mutex.m_name = sessionObjectName(name);
    sem_unlink(mutex.m_name.c_str());
    sem_t* sem = sem_open(mutex.m_name.c_str(), O_CREAT | O_EXCL, 0600, 1);
    if (sem == SEM_FAILED) {
        mutex.m_error = errnoText("cannot create " + mutex.m_name);
        return mutex;
    }
    mutex.m_sem = sem;
    return mutex;
}

NamedMutex::NamedMutex(NamedMutex&& other) noexcept {
    *this = std::move(other);
}

NamedMutex& NamedMutex::operator=(NamedMutex&& other) noexcept {
    if (this != &other) {
        release();
        m_name = std::move(other.m_name);
        m_sem = std::exchange(other.m_sem, nullptr);
        m_error = std::move(other.m_error);
    }
    return *this;
}

NamedMutex::~NamedMutex() {
    release();
}

void NamedMutex::release() {
    if (!m_sem)
        return;
    sem_close(static_cast<sem_t*>(m_sem));
    sem_unlink(m_name.c_str());
    m_sem = nullptr;
}

} // namespace vx::platform

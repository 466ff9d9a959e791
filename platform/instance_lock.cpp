#include "platform/instance_lock.h"

#include "platform/shared_memory.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <utility>

namespace vx::platform {
namespace {

bool isDirectory(const char* path) {
    struct stat st {};
    return path && *path == '/' && stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

std::string runtimeDir(std::string* error) {
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    if (isDirectory(xdg))
        return xdg;
    const char* tmp = std::getenv("TMPDIR");
    const std::string dir =
        std::string(isDirectory(tmp) ? tmp : "/tmp") + "/vexaro-runtime-" + std::to_string(geteuid());
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        if (error)
            *error = "cannot create " + dir + ": " + std::strerror(errno);
        return {};
    }
    // In a folder every user can write, someone else may have put a folder or a link there first.
    struct stat st {};
    if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) {
        if (error)
            *error = dir + " is not a private folder of this user";
        return {};
    }
    if ((st.st_mode & 077) != 0 && chmod(dir.c_str(), 0700) != 0) {
        if (error)
            *error = "cannot make " + dir + " private: " + std::strerror(errno);
        return {};
    }
    return dir;
}

InstanceLock::InstanceLock(std::string_view name) {
    const std::string dir = runtimeDir(&m_error);
    if (dir.empty())
        return;
    m_path = dir + "/" + sessionObjectName(name).substr(1) + ".lock";
    m_fd = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_fd < 0) {
        m_error = "cannot open " + m_path + ": " + std::strerror(errno);
        return;
    }
    int rc;
    do
        rc = flock(m_fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        if (errno == EWOULDBLOCK) {
            m_state = State::HeldElsewhere;
        } else {
            m_error = "cannot lock " + m_path + ": " + std::strerror(errno);
        }
        ::close(m_fd);
        m_fd = -1;
        return;
    }
    m_state = State::Held;
    // The holder's process id, for a start that finds the lock held (and a person looking at the file).
    const std::string pid = std::to_string(getpid()) + "\n";
    if (ftruncate(m_fd, 0) == 0 && ::write(m_fd, pid.data(), pid.size()) < 0) {
        // Only informative: the lock is held either way.
    }
}

LockHolder InstanceLock::holder() const {
    LockHolder holder;
    const int fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return holder;
    char text[32];
    const ssize_t n = ::read(fd, text, sizeof text);
    ::close(fd);
    if (n <= 0)
        return holder;
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(text, text + n, pid);
    if (error != std::errc() || pid <= 0 || end == text + n || *end != '\n')
        return holder;
    holder.pid = pid;
    const std::string proc = "/proc/" + std::to_string(pid);
    char program[4096];
    if (const ssize_t length = ::readlink((proc + "/exe").c_str(), program, sizeof program); length > 0) {
        holder.program.assign(program, static_cast<std::size_t>(length));
    } else {
        std::ifstream comm(proc + "/comm"); // its name alone, where its program file cannot be read
        std::getline(comm, holder.program);
    }
    return holder;
}

InstanceLock::InstanceLock(InstanceLock&& other) noexcept {
    *this = std::move(other);
}

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
    if (this != &other) {
        release();
        m_fd = std::exchange(other.m_fd, -1);
        m_state = std::exchange(other.m_state, State::Failed);
        m_path = std::move(other.m_path);
        m_error = std::move(other.m_error);
    }
    return *this;
}

InstanceLock::~InstanceLock() {
    release();
}

void InstanceLock::release() {
    if (m_fd >= 0)
        ::close(m_fd); // closing the only descriptor drops the flock
    m_fd = -1;
}

} // namespace vx::platform

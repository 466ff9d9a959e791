#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vx::platform {

bool writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool writeFileAtomically(const std::filesystem::path& target, std::string_view contents, mode_t mode,
                         std::string* error) {
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    std::string tmp = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) {
        if (error)
            *error = "Cannot write " + target.string() + ": " + std::strerror(errno);
        return false;
    }
    errno = 0;
    const bool written = fchmod(fd, mode) == 0 && writeAll(fd, contents) && fsync(fd) == 0;
    int failure = errno;
    ::close(fd);
    if (written && ::rename(tmp.c_str(), target.c_str()) == 0) {
        const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dirFd >= 0) {
            fsync(dirFd);
            ::close(dirFd);
        }
        return true;
    }
    if (written)
        failure = errno;
    ::unlink(tmp.c_str());
    if (error)
        *error = "Cannot write " + target.string() + ": " + std::strerror(failure ? failure : EIO);
    return false;
}

} // namespace vx::platform

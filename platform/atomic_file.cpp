#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>

namespace vx::platform {
namespace {

constexpr std::size_t kSuffixDigits = 16;
constexpr std::string_view kExtension = ".tmp";

// 64 fresh random bits from the kernel: no generator state that a forked process could share.
std::uint64_t freshRandom() {
    std::uint64_t value = 0;
    if (::getrandom(&value, sizeof value, 0) != static_cast<ssize_t>(sizeof value))
        value =
            static_cast<std::uint64_t>(::getpid()) << 32 ^ static_cast<std::uint64_t>(std::random_device{}());
    return value;
}

void syncFolder(const std::filesystem::path& folder) {
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
}

std::filesystem::path folderOf(const std::filesystem::path& target) {
    return target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
}

} // namespace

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

int createReplacement(const std::string& target, std::string& pathOut) {
    const std::filesystem::path path(target);
    const std::string prefix = (folderOf(path) / ("." + path.filename().string() + ".")).string();
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[kSuffixDigits + 1];
        std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(freshRandom()));
        std::string candidate = prefix + suffix + std::string(kExtension);
        const int fd = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
                const int code = errno;
                ::unlink(candidate.c_str());
                ::close(fd);
                errno = code;
                return -1;
            }
            pathOut = std::move(candidate);
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    errno = EEXIST;
    return -1;
}

bool isReplacementName(std::string_view entry, std::string_view targetName) {
    const std::size_t prefix = targetName.size() + 2; // "." + name + "."
    if (entry.size() != prefix + kSuffixDigits + kExtension.size() || !entry.starts_with('.') ||
        entry.substr(1, targetName.size()) != targetName || entry[prefix - 1] != '.' ||
        !entry.ends_with(kExtension))
        return false;
    const std::string_view digits = entry.substr(prefix, kSuffixDigits);
    return std::all_of(digits.begin(), digits.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

mode_t newFileMode() {
    // umask() can only be read by setting it, which would race with other threads creating files.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0)
            return static_cast<mode_t>(0666 & ~std::strtoul(line.c_str() + 6, nullptr, 8));
    }
    return 0644;
}

std::optional<std::string> refusedKind(const std::string& path, std::string_view noun) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return std::nullopt;
    if (S_ISLNK(st.st_mode))
        return std::string(noun) + " is a symbolic link, which Vexaro does not follow.";
    if (!S_ISREG(st.st_mode))
        return std::string(noun) + " is not a regular file.";
    return std::nullopt;
}

FileReplacement::FileReplacement(std::filesystem::path target) : m_target(std::move(target)) {
    m_fd = createReplacement(m_target.string(), m_path);
    if (m_fd < 0)
        fail(errno);
}

FileReplacement::~FileReplacement() {
    if (m_fd >= 0)
        ::close(m_fd);
    if (!m_done && !m_path.empty())
        ::unlink(m_path.c_str());
}

std::string FileReplacement::descriptorPath() const {
    return "/proc/self/fd/" + std::to_string(m_fd);
}

bool FileReplacement::fail(int code) {
    m_error = std::strerror(code ? code : EIO);
    return false;
}

bool FileReplacement::write(std::string_view text) {
    if (m_fd < 0)
        return false;
    errno = 0;
    return writeAll(m_fd, text) || fail(errno);
}

bool FileReplacement::commit(mode_t mode) {
    if (m_fd < 0)
        return false;
    if (::fchmod(m_fd, mode) != 0 || ::fsync(m_fd) != 0 || ::rename(m_path.c_str(), m_target.c_str()) != 0)
        return fail(errno);
    m_done = true;
    ::close(m_fd); // the copy is the file now: its flock goes
    m_fd = -1;
    syncFolder(folderOf(m_target));
    return true;
}

bool writeFileAtomically(const std::filesystem::path& target, std::string_view contents, mode_t mode,
                         std::string* error) {
    FileReplacement file(target);
    if (file.write(contents) && file.commit(mode))
        return true;
    if (error)
        *error = "Cannot write " + target.string() + ": " + file.error();
    return false;
}

std::optional<std::string> refusedUserFile(const std::string& path) {
    return refusedKind(path, "The file");
}

bool replaceUserFile(const std::filesystem::path& target, mode_t mode,
                     const std::function<bool(FileReplacement&)>& fill, std::string* error) {
    std::optional<std::string> refusal = refusedUserFile(target.string());
    if (!refusal) {
        // A file the user replaces keeps who may read it.
        struct stat st {};
        if (::lstat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            mode = st.st_mode & 0777;
        FileReplacement file(target);
        if (file && fill(file) && file.commit(mode))
            return true;
        refusal = file.error();
    }
    if (error)
        *error = std::move(*refusal);
    return false;
}

bool writeUserFile(const std::filesystem::path& target, std::string_view contents, mode_t mode,
                   std::string* error) {
    return replaceUserFile(
        target, mode, [contents](FileReplacement& file) { return file.write(contents); }, error);
}

} // namespace vx::platform

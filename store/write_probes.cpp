#include "store/write_probes.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <string>

namespace vx {

using platform::RegKey;

bool CanWriteRegKey(std::string_view keyPath, platform::RootKey root, std::string* reason) {
    if (!RegKey::exists(root, keyPath))
        return RegKey::open(root, keyPath, RegKey::Access::Create, reason).has_value();
    // Whether a value could be stored is whether the hive's file can be replaced; storing and removing
    // a probe value would tell no more and rewrite the hive twice at every probe.
    return platform::hiveWritable(root, reason);
}

bool CanWriteDir(std::string_view folder) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::random_device entropy;
    std::string dir(folder);
    if (dir.empty())
        return false;
    if (dir.back() != '/')
        dir += '/';
    for (int attempt = 0; attempt < 8; ++attempt) {
        std::string name;
        for (int i = 0; i < 40; ++i)
            name += kHex[entropy() & 15];
        const std::string path = dir + name;
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0) {
            ::close(fd);
            ::unlink(path.c_str());
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

} // namespace vx

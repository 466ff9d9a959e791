#include "store/write_probes.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <string>

namespace vx {

using platform::RegKey;

bool CanWriteRegKey(std::string_view keyPath, platform::RootKey root) {
    if (!RegKey::exists(root, keyPath))
        return RegKey::open(root, keyPath, RegKey::Access::Create).has_value();
    constexpr std::string_view kProbe = "amdk328wlskdjf";
    {
        std::optional<RegKey> key = RegKey::open(root, keyPath, RegKey::Access::Read);
        if (!key)
            return false;
        key->writeInteger(kProbe, 0);
        if (!key->flush())
            return false;
    }
    std::optional<RegKey> check = RegKey::open(root, keyPath, RegKey::Access::Read);
    if (!check || !check->valueExists(kProbe))
        return false;
    check->deleteValue(kProbe);
    check->flush();
    return true;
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

// Feeds arbitrary bytes to the settings hive reader: the text parser and the registry's reading of a
// hive file (size bound included). A hive may be refused line by line, never crash the reader; what
// was read writes back as a hive that reads the same, with no line lost.

#include "platform/registry.h"
#include "platform/registry_tree.h"
#include "tests/fuzz/fuzz_support.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace vx::platform;
using vx::fuzz::require;

namespace {

// A registry folder of its own, in memory where the system offers it.
const std::string& registryDir() {
    static const std::string dir = [] {
        std::string pattern =
            (::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + std::string("/vxfuzzXXXXXX");
        require(::mkdtemp(pattern.data()) != nullptr);
        ::setenv("VEXARO_USER_REGISTRY_DIR", pattern.c_str(), 1);
        ::setenv("VEXARO_MACHINE_REGISTRY_DIR", pattern.c_str(), 1);
        ::setenv("VEXARO_CLASSES_REGISTRY_DIR", pattern.c_str(), 1);
        std::atexit([] {
            ::unlink(hiveFile(RootKey::CurrentUser).c_str());
            ::rmdir(registryDir().c_str());
        });
        return pattern;
    }();
    return dir;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const ParsedHive parsed = parseHive(text);
    require(parsed.badLines >= 0);
    // What the reader kept is what a write stores: read back whole and unchanged.
    const std::string written = formatHive(parsed.root, "HKEY_CURRENT_USER");
    const ParsedHive again = parseHive(written);
    require(again.badLines == 0);
    require(again.root == parsed.root);
    require(formatHive(again.root, "HKEY_CURRENT_USER") == written);

    // The same bytes as a hive file, read through the registry.
    registryDir();
    const std::string file = hiveFile(RootKey::CurrentUser).string();
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    require(fd >= 0);
    require(::write(fd, data, size) == static_cast<ssize_t>(size));
    ::close(fd);
    const std::optional<RegNode> tree = RegKey::readTree(RootKey::CurrentUser, "Software");
    const RegNode* fromText = findKey(parsed.root, {"Software"});
    require(tree.has_value() == (fromText != nullptr));
    if (tree)
        require(*tree == *fromText);
    takeHiveDamage();
    return 0;
}

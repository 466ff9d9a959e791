// Feeds arbitrary bytes to the settings text file's import (Tools menu, "/IC"), into a registry of its
// own. An import may refuse a file, never crash on it; every value it stored must read back from the
// hive files, so a text that imports can never leave a hive that loses lines.

#include "platform/registry.h"
#include "platform/registry_tree.h"
#include "store/settings_text.h"
#include "tests/fuzz/fuzz_support.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

using namespace vx;
using vx::fuzz::require;
using namespace vx::platform;

namespace {

constexpr RootKey kRoots[] = {RootKey::CurrentUser, RootKey::LocalMachine, RootKey::ClassesRoot};

// Registry folders of their own, in memory where the system offers it.
const std::string& scratchDir() {
    static const std::string dir = [] {
        std::string base =
            (::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + std::string("/vxfuzzXXXXXX");
        require(::mkdtemp(base.data()) != nullptr);
        for (const char* name : {"user", "machine", "classes"})
            require(::mkdir((base + "/" + name).c_str(), 0700) == 0);
        ::setenv("VEXARO_USER_REGISTRY_DIR", (base + "/user").c_str(), 1);
        ::setenv("VEXARO_MACHINE_REGISTRY_DIR", (base + "/machine").c_str(), 1);
        ::setenv("VEXARO_CLASSES_REGISTRY_DIR", (base + "/classes").c_str(), 1);
        return base;
    }();
    return dir;
}

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::silentBoxes();
    const std::string dir = scratchDir();
    for (RootKey root : kRoots) {
        ::unlink(hiveFile(root).c_str());
        ::unlink((hiveFile(root).string() + ".bad").c_str());
    }
    const std::string file = dir + "/import.vxc";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    ImportRegistryFile(RootKey::CurrentUser, file, ImportMode::Both, "Vexaro");
    for (RootKey root : kRoots) {
        const ParsedHive stored = parseHive(readAll(hiveFile(root).string()));
        require(stored.badLines == 0);
    }
    takeHiveDamage();
    return 0;
}

#include "store/desktop_folders.h"

#include "platform/registry.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace vx {
namespace {

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string withSlash(std::string path) {
    if (path.empty() || path.back() != '/')
        path += '/';
    return path;
}

bool isDir(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_directory(path, ec);
}

std::string home() {
    const std::string h = env("HOME");
    return h.empty() ? std::string("/tmp") : h;
}

std::string configHome() {
    const std::string c = env("XDG_CONFIG_HOME");
    return c.empty() ? home() + "/.config" : c;
}

// The first entry of a colon-separated XDG list, or the fallback.
std::string firstOf(const std::string& list, const std::string& fallback) {
    const std::string first = list.substr(0, list.find(':'));
    return first.empty() ? fallback : first;
}

// XDG_DOCUMENTS_DIR from user-dirs.dirs: a line such as XDG_DOCUMENTS_DIR="$HOME/Documents".
std::string userDocumentsDir() {
    std::ifstream in(configHome() + "/user-dirs.dirs");
    std::string line;
    const std::string key = "XDG_DOCUMENTS_DIR=";
    while (std::getline(in, line)) {
        if (line.rfind(key, 0) != 0)
            continue;
        std::string value = line.substr(key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        if (value.rfind("$HOME", 0) == 0)
            value = home() + value.substr(5);
        return value;
    }
    return {};
}

// A folder an administrator has set in the machine-wide registry; empty when none is set.
std::string machineValue(std::string_view key, std::string_view name) {
    const auto k =
        platform::RegKey::open(platform::RootKey::LocalMachine, key, platform::RegKey::Access::Read);
    return k ? k->readString(name, {}) : std::string();
}

} // namespace

std::string GetStartupDir(bool user) {
    const std::string own = withSlash(configHome() + "/autostart");
    if (user)
        return own;
    const std::string common = firstOf(env("XDG_CONFIG_DIRS"), "/etc/xdg") + "/autostart";
    return isDir(common) ? withSlash(common) : own;
}

std::string GetCommonFilesDir() {
    const std::string configured =
        machineValue("Software\\Microsoft\\Windows\\CurrentVersion", "CommonFilesDir");
    if (!configured.empty())
        return withSlash(configured);
    const std::string dir = env("VEXARO_COMMON_FILES");
    return withSlash(dir.empty() ? std::string("/usr/local/lib") : dir);
}

std::string GetCommonAppDataDir() {
    const std::string configured = machineValue(
        "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", "Common AppData");
    if (!configured.empty())
        return withSlash(configured);
    return withSlash(firstOf(env("XDG_DATA_DIRS"), "/usr/local/share"));
}

std::string GetMyDocumentsDir(bool common) {
    if (common) {
        const std::string shared = env("VEXARO_COMMON_DOCUMENTS");
        if (isDir(shared))
            return withSlash(shared);
    }
    const std::string docs = userDocumentsDir();
    if (isDir(docs))
        return withSlash(docs);
    if (isDir(home() + "/Documents"))
        return withSlash(home() + "/Documents");
    return withSlash(home());
}

std::string GetUserDataDir() {
    // The XDG rules ignore a relative path in the variable.
    const std::string data = env("XDG_DATA_HOME");
    return withSlash((!data.empty() && data.front() == '/' ? data : home() + "/.local/share") + "/vexaro");
}

std::string GetProgramDir() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string("./") : withSlash(exe.parent_path().string());
}

std::string GetWindowsDir() {
    return withSlash(platform::registryFolder(platform::RootKey::CurrentUser).string());
}

} // namespace vx

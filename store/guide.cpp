#include "store/guide.h"

#include "platform/launcher.h"
#include "platform/registry.h"
#include "store/desktop_folders.h"
#include "store/file_access.h"
#include "store/settings.h"

#include <filesystem>

namespace vx {

using platform::RegKey;
using platform::RootKey;

namespace {

std::string guideKey(std::string_view product) {
    return "Software\\Corvane\\Lumora Guide\\" + std::string(product);
}

bool isFile(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(std::filesystem::path(path), ec);
}

} // namespace

std::string GetLinkIdSuffix() {
    std::string installer;
    for (RootKey root : {RootKey::LocalMachine, RootKey::CurrentUser}) {
        if (const auto key = RegKey::open(root, kSettingsKey, RegKey::Access::Read))
            installer = key->readString("Install File", "");
        if (!installer.empty())
            break;
    }
    // The name alone, from a path of either system, without its extension.
    std::string name = installer.substr(
        installer.find_last_of("/\\") == std::string::npos ? 0 : installer.find_last_of("/\\") + 1);
    if (const auto dot = name.rfind('.'); dot != std::string::npos)
        name.erase(dot);
    const auto dash = name.find('-');
    if (dash == std::string::npos)
        return {};
    return "?ID=" + name.substr(dash + 1);
}

bool LoadShowGuide(std::string_view product) {
    const auto key = RegKey::open(RootKey::CurrentUser, guideKey(product), RegKey::Access::Create);
    const std::optional<std::int32_t> load = key ? key->readInteger("Load Lumora") : std::nullopt;
    return !load || *load == 0;
}

void SaveShowGuide(std::string_view product, bool show) {
    if (auto key = RegKey::open(RootKey::CurrentUser, guideKey(product), RegKey::Access::Create)) {
        key->writeBool("Load Lumora", !show);
        key->flush();
    }
}

std::optional<std::string> guideLauncherPath() {
    for (const std::string& path : {GetCommonFilesDir() + "Corvane/lumora", GetProgramDir() + "lumora"})
        if (isFile(path))
            return path;
    return std::nullopt;
}

std::string guideDocumentPath(std::string_view file) {
    const std::filesystem::path path{std::string(file)};
    if (path.has_parent_path()) {
        std::error_code ec;
        const std::filesystem::path full = std::filesystem::absolute(path, ec);
        return ec ? std::string(file) : full.lexically_normal().string();
    }
    return GetProgramDir() + std::string(file);
}

bool StartLauncher(std::string_view product, std::string_view file) {
    const std::optional<std::string> launcher = guideLauncherPath();
    if (!launcher)
        return false;
    // The paths are the system's bytes, in whatever script the programs were installed under.
    const std::string arguments[] = {"/F" + guideDocumentPath(file), "/N" + std::string(product)};
    return platform::launcher().startProgram(*launcher, arguments, {});
}

bool guideInstalled() {
    return guideLauncherPath().has_value() && fileExists(guideDocumentPath(kGuideDocument));
}

} // namespace vx

#include "platform/registry.h"

#include "platform/atomic_file.h"
#include "platform/registry_tree.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <utility>

namespace fs = std::filesystem;

namespace vx::platform {
namespace {

std::string envOr(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    return (v && *v) ? std::string(v) : fallback;
}

std::string userFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && *config == '/')
        return envOr("VEXARO_USER_REGISTRY_DIR", std::string(config) + "/vexaro");
    return envOr("VEXARO_USER_REGISTRY_DIR", envOr("HOME", "/tmp") + "/.config/vexaro");
}

bool isMachineWide(RootKey root) {
    return root == RootKey::LocalMachine;
}

std::string systemError(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

// The whole file; an absent file is an empty hive. nullopt (with the reason) when it cannot be read.
std::optional<std::string> readHiveText(const fs::path& file, std::string* error) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return std::string();
        if (error)
            *error = systemError("Cannot read " + file.string());
        return std::nullopt;
    }
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            if (error)
                *error = systemError("Cannot read " + file.string());
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return text;
}

// Holds an exclusive flock on a folder for as long as it lives.
class FolderLock {
public:
    explicit FolderLock(const fs::path& folder) {
        m_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_fd >= 0) {
            int rc;
            do
                rc = flock(m_fd, LOCK_EX);
            while (rc != 0 && errno == EINTR);
        }
    }
    ~FolderLock() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd = -1;
};

bool makeFolder(const fs::path& folder, RootKey root, std::string* error) {
    std::error_code ec;
    if (fs::is_directory(folder, ec))
        return true;
    if (!fs::create_directories(folder, ec) && !fs::is_directory(folder)) {
        if (error)
            *error = "Cannot create " + folder.string() + ": " + ec.message();
        return false;
    }
    ::chmod(folder.c_str(), isMachineWide(root) ? 0755 : 0700);
    return true;
}

// Reads the hive, lets change alter it, and stores it when change reports a change. All under the
// folder's lock, so two processes changing one hive never lose each other's changes.
bool modifyHive(RootKey root, const std::function<bool(RegNode&)>& change, std::string* error) {
    const fs::path file = hiveFile(root);
    if (!makeFolder(file.parent_path(), root, error))
        return false;
    FolderLock lock(file.parent_path());
    if (lock.fd() < 0) {
        if (error)
            *error = systemError("Cannot open " + file.parent_path().string());
        return false;
    }
    const std::optional<std::string> text = readHiveText(file, error);
    if (!text)
        return false;
    ParsedHive hive = parseHive(*text);
    if (!change(hive.root))
        return true;
    const mode_t mode = isMachineWide(root) ? 0644 : 0600;
    if (hive.badLines > 0) {
        // Lines this version cannot read would be lost by the rewrite: keep the file as it was.
        fs::path bad = file;
        bad += ".bad";
        if (!writeFileAtomically(bad, *text, 0600, error))
            return false;
    }
    return writeFileAtomically(file, formatHive(hive.root, rootKeyName(root)), mode, error);
}

// The hive as stored, without taking the lock: a rename always leaves a whole file to read.
std::optional<RegNode> loadKey(RootKey root, const std::vector<std::string>& parts) {
    const std::optional<std::string> text = readHiveText(hiveFile(root), nullptr);
    if (!text)
        return std::nullopt;
    ParsedHive hive = parseHive(*text);
    RegNode* node = findKey(hive.root, parts);
    if (!node)
        return std::nullopt;
    return std::move(*node);
}

} // namespace

std::string_view rootKeyName(RootKey root) {
    switch (root) {
    case RootKey::ClassesRoot:
        return "HKEY_CLASSES_ROOT";
    case RootKey::CurrentUser:
        return "HKEY_CURRENT_USER";
    case RootKey::LocalMachine:
        return "HKEY_LOCAL_MACHINE";
    }
    return {};
}

std::optional<RootKey> rootKeyFromName(std::string_view name) {
    for (RootKey root : {RootKey::ClassesRoot, RootKey::CurrentUser, RootKey::LocalMachine})
        if (sameName(name, rootKeyName(root)))
            return root;
    return std::nullopt;
}

fs::path registryFolder(RootKey root) {
    switch (root) {
    case RootKey::CurrentUser:
        return userFolder();
    case RootKey::LocalMachine:
        return envOr("VEXARO_MACHINE_REGISTRY_DIR", "/etc/xdg/vexaro");
    case RootKey::ClassesRoot:
        return envOr("VEXARO_CLASSES_REGISTRY_DIR", userFolder());
    }
    return userFolder();
}

fs::path hiveFile(RootKey root) {
    switch (root) {
    case RootKey::CurrentUser:
        return registryFolder(root) / "current_user.reg";
    case RootKey::LocalMachine:
        return registryFolder(root) / "local_machine.reg";
    case RootKey::ClassesRoot:
        return registryFolder(root) / "classes_root.reg";
    }
    return {};
}

// --- RegKey

RegKey::RegKey(RootKey root, std::string path, std::vector<std::string> parts, RegNode node)
    : m_root(root), m_path(std::move(path)), m_parts(std::move(parts)), m_values(std::move(node.values)) {
    for (const RegNode& sub : node.subkeys)
        m_subkeys.push_back(sub.name);
}

std::optional<RegKey> RegKey::open(RootKey root, std::string_view path, Access access, std::string* error) {
    std::optional<std::vector<std::string>> parts = splitKeyPath(path);
    if (!parts) {
        if (error)
            *error = "Invalid key name: " + std::string(path);
        return std::nullopt;
    }
    if (std::optional<RegNode> node = loadKey(root, *parts))
        return RegKey(root, std::string(path), std::move(*parts), std::move(*node));
    if (access == Access::Read) {
        if (error)
            *error =
                "The key " + std::string(rootKeyName(root)) + "\\" + std::string(path) + " does not exist";
        return std::nullopt;
    }
    RegNode created;
    const bool ok = modifyHive(
        root,
        [&](RegNode& hive) {
            bool added = false;
            created = ensureKey(hive, *parts, &added);
            return added;
        },
        error);
    if (!ok)
        return std::nullopt;
    return RegKey(root, std::string(path), std::move(*parts), std::move(created));
}

bool RegKey::exists(RootKey root, std::string_view path) {
    const std::optional<std::vector<std::string>> parts = splitKeyPath(path);
    return parts && loadKey(root, *parts).has_value();
}

bool RegKey::remove(RootKey root, std::string_view path, std::string* error) {
    const std::optional<std::vector<std::string>> parts = splitKeyPath(path);
    if (!parts || parts->empty()) {
        if (error)
            *error = "Invalid key name: " + std::string(path);
        return false;
    }
    bool removed = false;
    const bool ok = modifyHive(
        root, [&](RegNode& hive) { return removed = removeKey(hive, *parts); }, error);
    if (ok && !removed && error)
        *error = "The key " + std::string(rootKeyName(root)) + "\\" + std::string(path) + " does not exist";
    return ok && removed;
}

std::optional<RegNode> RegKey::readTree(RootKey root, std::string_view path) {
    const std::optional<std::vector<std::string>> parts = splitKeyPath(path);
    return parts ? loadKey(root, *parts) : std::nullopt;
}

bool RegKey::updateTree(RootKey root, std::string_view path, const std::function<void(RegNode&)>& change,
                        std::string* error) {
    const std::optional<std::vector<std::string>> parts = splitKeyPath(path);
    if (!parts || parts->empty()) {
        if (error)
            *error = "Invalid key name: " + std::string(path);
        return false;
    }
    return modifyHive(
        root,
        [&](RegNode& hive) {
            RegNode& key = ensureKey(hive, *parts);
            const std::string name = key.name;
            change(key);
            key.name = name;
            return true;
        },
        error);
}

RegKey::RegKey(RegKey&& other) noexcept {
    *this = std::move(other);
}

RegKey& RegKey::operator=(RegKey&& other) noexcept {
    if (this != &other) {
        flush();
        m_root = other.m_root;
        m_path = std::move(other.m_path);
        m_parts = std::move(other.m_parts);
        m_values = std::move(other.m_values);
        m_subkeys = std::move(other.m_subkeys);
        m_pending = std::exchange(other.m_pending, {});
    }
    return *this;
}

RegKey::~RegKey() {
    flush();
}

const RegValue* RegKey::find(std::string_view name) const {
    for (const RegValue& v : m_values)
        if (sameName(v.name, name))
            return &v;
    return nullptr;
}

bool RegKey::valueExists(std::string_view name) const {
    return find(name) != nullptr;
}

std::optional<ValueType> RegKey::valueType(std::string_view name) const {
    const RegValue* v = find(name);
    return v ? std::optional<ValueType>(v->type) : std::nullopt;
}

const std::vector<RegValue>& RegKey::values() const {
    return m_values;
}

std::vector<std::string> RegKey::subkeyNames() const {
    return m_subkeys;
}

std::optional<std::string> RegKey::readString(std::string_view name) const {
    const RegValue* v = find(name);
    return v && v->type == ValueType::String ? std::optional<std::string>(v->text) : std::nullopt;
}

std::optional<std::int32_t> RegKey::readInteger(std::string_view name) const {
    const RegValue* v = find(name);
    return v && v->type == ValueType::Integer ? std::optional<std::int32_t>(v->integer) : std::nullopt;
}

std::optional<std::vector<std::uint8_t>> RegKey::readBinary(std::string_view name) const {
    const RegValue* v = find(name);
    return v && v->type == ValueType::Binary ? std::optional<std::vector<std::uint8_t>>(v->bytes)
                                             : std::nullopt;
}

std::string RegKey::readString(std::string_view name, std::string_view fallback) const {
    return readString(name).value_or(std::string(fallback));
}

std::int32_t RegKey::readInteger(std::string_view name, std::int32_t fallback) const {
    return readInteger(name).value_or(fallback);
}

bool RegKey::readBool(std::string_view name, bool fallback) const {
    const std::optional<std::int32_t> v = readInteger(name);
    return v ? *v != 0 : fallback;
}

void RegKey::put(RegValue value) {
    RegNode view{{}, std::move(m_values), {}};
    view.setValue(value);
    m_values = std::move(view.values);
    m_pending.push_back({false, std::move(value)});
}

void RegKey::writeString(std::string_view name, std::string_view text) {
    put(RegValue{std::string(name), ValueType::String, std::string(text), 0, {}});
}

void RegKey::writeInteger(std::string_view name, std::int32_t value) {
    put(RegValue{std::string(name), ValueType::Integer, {}, value, {}});
}

void RegKey::writeBinary(std::string_view name, std::span<const std::uint8_t> bytes) {
    put(RegValue{std::string(name), ValueType::Binary, {}, 0, {bytes.begin(), bytes.end()}});
}

void RegKey::deleteValue(std::string_view name) {
    RegNode view{{}, std::move(m_values), {}};
    view.removeValue(name);
    m_values = std::move(view.values);
    m_pending.push_back({true, RegValue{std::string(name), ValueType::String, {}, 0, {}}});
}

bool RegKey::flush(std::string* error) {
    if (m_pending.empty())
        return true;
    const std::vector<Pending> pending = std::exchange(m_pending, {});
    const bool ok = modifyHive(
        m_root,
        [&](RegNode& hive) {
            // A key removed meanwhile by someone else comes back with these values, as a write to an open
            // key would bring it back.
            RegNode& node = ensureKey(hive, m_parts);
            for (const Pending& p : pending) {
                if (p.remove)
                    node.removeValue(p.value.name);
                else
                    node.setValue(p.value);
            }
            return true;
        },
        error);
    if (!ok) {
        std::optional<RegNode> stored = loadKey(m_root, m_parts);
        m_values = stored ? std::move(stored->values) : std::vector<RegValue>{};
    }
    return ok;
}

} // namespace vx::platform

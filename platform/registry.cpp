#include "platform/registry.h"

#include "platform/atomic_file.h"
#include "platform/registry_tree.h"
#include "platform/user_name.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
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

std::string systemError(const std::string& what, int code = errno) {
    return what + ": " + std::strerror(code);
}

// --- damage reports

struct DamageLog {
    std::mutex mutex;
    std::set<fs::path> told;
    std::vector<HiveDamage> pending;
};

DamageLog& damageLog() {
    static DamageLog log;
    return log;
}

void reportDamage(const fs::path& file, int badLines, bool notAFile, std::string unreadable = {},
                  std::string foreignOwner = {}) {
    DamageLog& log = damageLog();
    const std::lock_guard lock(log.mutex);
    if (log.told.insert(file).second)
        log.pending.push_back({file, badLines, notAFile, std::move(unreadable), std::move(foreignOwner)});
}

// The user's own settings folder may be a link (settings kept with his other files), but not into a
// folder of somebody else's: that user would choose the settings, the macro file among them, and read
// what is stored. The link is the user's own, in his own folder, so nobody else can turn it elsewhere
// between this look and the use. The machine-wide folder is the administrator's to place.
// The owner's name when the folder of the root's hive is such a link (reported once).
std::optional<std::string> foreignFolderOwner(RootKey root) {
    if (isMachineWide(root))
        return std::nullopt;
    const fs::path folder = registryFolder(root);
    struct stat link {
    }, target{};
    if (::lstat(folder.c_str(), &link) != 0 || !S_ISLNK(link.st_mode) ||
        ::stat(folder.c_str(), &target) != 0 || target.st_uid == ::geteuid())
        return std::nullopt;
    std::string owner = userName(target.st_uid);
    reportDamage(folder, 0, false, {}, owner);
    return owner;
}

std::string foreignFolderReason(RootKey root, const std::string& owner) {
    return registryFolder(root).string() + " is a link into a folder of another user (" + owner + ")";
}

// Keeps the file as it is under another name before it is replaced, by giving it that name too: no
// byte is copied, however large it is, and the file never stops being at its own name meanwhile.
bool keepAside(const fs::path& file, const fs::path& aside, std::string* error) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string spare = aside.string() + ".XXXXXX";
        // A name nobody uses: mkstemp makes one, and it goes again for link() to take.
        const int fd = ::mkostemp(spare.data(), O_CLOEXEC);
        if (fd < 0)
            break;
        ::close(fd);
        ::unlink(spare.c_str());
        if (::link(file.c_str(), spare.c_str()) == 0) {
            if (::rename(spare.c_str(), aside.c_str()) == 0)
                return true;
            const int code = errno;
            ::unlink(spare.c_str());
            errno = code;
            break;
        }
        if (errno == EEXIST)
            continue;
        if (errno == EPERM || errno == EOPNOTSUPP || errno == EMLINK) {
            // A file system without hard links: the file moves aside, and its replacement follows at once.
            if (::rename(file.c_str(), aside.c_str()) == 0)
                return true;
        }
        break;
    }
    if (error)
        *error = systemError("Cannot keep " + file.string() + " as " + aside.string());
    return false;
}

int& writeCount() {
    static int count = 0;
    return count;
}

// --- reading a hive file

// The most of a hive file that is read. A hive holds a few kilobytes of settings; what lies beyond this
// is damage (a file extended with zeros, a runaway line) and is never held in memory, nor copied.
constexpr std::size_t kMaxHiveBytes = std::size_t(4) << 20;

// The text of a hive file and what identifies this version of it.
struct HiveText {
    std::string text;
    bool exists = false;
    bool cut = false; // the file is longer than kMaxHiveBytes: text ends at the last whole line before
    struct stat st {};
};

// The file up to kMaxHiveBytes; an absent file is an empty hive. nullopt (with the reason) when it cannot
// be read or something other than a regular file is in its place (reported as damage).
std::optional<HiveText> readHiveText(const fs::path& file, std::string* error) {
    HiveText out;
    // Non-blocking: a pipe in the file's place must not hang the program until someone writes to it.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        const int code = errno;
        if (code == ENOENT)
            return out;
        if (code == EISDIR || code == ENXIO)
            reportDamage(file, 0, true);
        else
            reportDamage(file, 0, false, std::strerror(code)); // a link that loops, a file we may not read
        if (error)
            *error = systemError("Cannot read " + file.string(), code);
        return std::nullopt;
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    if (::fstat(fd, &out.st) != 0) {
        if (error)
            *error = systemError("Cannot read " + file.string());
        return std::nullopt;
    }
    if (!S_ISREG(out.st.st_mode)) {
        reportDamage(file, 0, true);
        if (error)
            *error = "Cannot read " + file.string() + ": not a regular file";
        return std::nullopt;
    }
    out.exists = true;
    // One byte past the bound tells a file that is too long; the file may grow after the fstat.
    out.text.resize(static_cast<std::size_t>(
        std::min<std::uint64_t>(static_cast<std::uint64_t>(out.st.st_size), kMaxHiveBytes) + 1));
    std::size_t done = 0;
    while (done < out.text.size()) {
        const ssize_t n = ::read(fd, out.text.data() + done, out.text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            if (error)
                *error = systemError("Cannot read " + file.string());
            return std::nullopt;
        }
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
        if (done == out.text.size() && done <= kMaxHiveBytes)
            out.text.resize(std::min(done + 65536, kMaxHiveBytes + 1)); // grew since the fstat
    }
    out.text.resize(done);
    if (done > kMaxHiveBytes) {
        // The rest is not read: the lines before the cut are kept, the line it falls in is not.
        out.cut = true;
        const std::size_t lastBreak = out.text.rfind('\n', kMaxHiveBytes - 1);
        out.text.resize(lastBreak == std::string::npos ? 0 : lastBreak + 1);
        out.text.shrink_to_fit();
    }
    return out;
}

// The hive a file's text holds; what lies past a cut counts as one line that cannot be read.
ParsedHive parseHiveText(const HiveText& text) {
    ParsedHive hive = parseHive(text.text);
    if (text.cut)
        ++hive.badLines;
    return hive;
}

bool sameVersion(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// Parsed hives by file, each kept with the version of the file it came from: a file read again and
// again (every key the settings open) is parsed once until it changes.
struct HiveCache {
    std::mutex mutex;
    struct Entry {
        struct stat st {};
        std::shared_ptr<const ParsedHive> hive;
    };
    std::map<fs::path, Entry> entries;
};

HiveCache& hiveCache() {
    static HiveCache cache;
    return cache;
}

void remember(const fs::path& file, const struct stat& st, std::shared_ptr<const ParsedHive> hive) {
    HiveCache& cache = hiveCache();
    const std::lock_guard lock(cache.mutex);
    cache.entries[file] = {st, std::move(hive)};
}

void forget(const fs::path& file) {
    HiveCache& cache = hiveCache();
    const std::lock_guard lock(cache.mutex);
    cache.entries.erase(file);
}

// The hive as stored, without taking the lock: a rename always leaves a whole file to read. An absent
// or unreadable file is an empty hive.
std::shared_ptr<const ParsedHive> storedHive(RootKey root) {
    if (foreignFolderOwner(root))
        return std::make_shared<const ParsedHive>();
    const fs::path file = hiveFile(root);
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        HiveCache& cache = hiveCache();
        const std::lock_guard lock(cache.mutex);
        const auto it = cache.entries.find(file);
        if (it != cache.entries.end() && sameVersion(it->second.st, st))
            return it->second.hive;
    }
    std::optional<HiveText> text = readHiveText(file, nullptr);
    if (!text || !text->exists)
        return std::make_shared<const ParsedHive>();
    auto hive = std::make_shared<const ParsedHive>(parseHiveText(*text));
    if (hive->badLines > 0)
        reportDamage(file, hive->badLines, false);
    remember(file, text->st, hive);
    return hive;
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
    if (const std::optional<std::string> owner = foreignFolderOwner(root)) {
        if (error)
            *error = foreignFolderReason(root, *owner);
        return false;
    }
    const fs::path file = hiveFile(root);
    if (!makeFolder(file.parent_path(), root, error))
        return false;
    FolderLock lock(file.parent_path());
    if (lock.fd() < 0) {
        if (error)
            *error = systemError("Cannot open " + file.parent_path().string());
        return false;
    }
    const std::optional<HiveText> text = readHiveText(file, error);
    if (!text)
        return false; // unreadable, or no file in its place: never replaced by a partial picture
    ParsedHive hive = parseHiveText(*text);
    if (!change(hive.root))
        return true;
    const mode_t mode = isMachineWide(root) ? 0644 : 0600;
    if (hive.badLines > 0) {
        // Lines this version cannot read would be lost by the rewrite: keep the file as it was.
        reportDamage(file, hive.badLines, false);
        fs::path bad = file;
        bad += ".bad";
        if (!keepAside(file, bad, error))
            return false;
    }
    if (!writeFileAtomically(file, formatHive(hive.root, rootKeyName(root)), mode, error))
        return false;
    ++writeCount();
    // What was just written is the stored hive: the next read need not parse it again.
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0)
        remember(file, st, std::make_shared<const ParsedHive>(ParsedHive{std::move(hive.root), 0}));
    else
        forget(file);
    return true;
}

// A key as stored: its values, and its subkeys by name only.
struct StoredKey {
    std::vector<RegValue> values;
    std::vector<std::string> subkeys;
};

StoredKey storedKeyOf(const RegNode& node) {
    StoredKey key;
    key.values = node.values;
    for (const RegNode& sub : node.subkeys)
        key.subkeys.push_back(sub.name);
    return key;
}

std::optional<StoredKey> loadKey(RootKey root, const std::vector<std::string>& parts) {
    const std::shared_ptr<const ParsedHive> hive = storedHive(root);
    const RegNode* node = findKey(hive->root, parts);
    if (!node)
        return std::nullopt;
    return storedKeyOf(*node);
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

bool hiveWritable(RootKey root, std::string* reason) {
    if (const std::optional<std::string> owner = foreignFolderOwner(root)) {
        if (reason)
            *reason = foreignFolderReason(root, *owner);
        return false;
    }
    const fs::path file = hiveFile(root);
    struct stat st {};
    if (::lstat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
        if (reason)
            *reason = file.string() + " is not a regular file";
        return false;
    }
    // A link that loops or leads where we may not look: the hive cannot be read, so it is not replaced.
    if (S_ISLNK(st.st_mode) && ::stat(file.c_str(), &st) != 0 && errno != ENOENT) {
        if (reason)
            *reason = systemError("Cannot read " + file.string());
        return false;
    }
    // The folder, or where it would be made.
    fs::path folder = file.parent_path();
    std::error_code ec;
    while (!folder.empty() && !fs::exists(folder, ec) && folder != folder.parent_path())
        folder = folder.parent_path();
    if (::access(folder.c_str(), W_OK | X_OK) == 0)
        return true;
    if (reason)
        *reason = systemError("Cannot write " + file.string());
    return false;
}

std::vector<HiveDamage> takeHiveDamage() {
    DamageLog& log = damageLog();
    const std::lock_guard lock(log.mutex);
    return std::exchange(log.pending, {});
}

namespace testing {
int hiveWrites() {
    return writeCount();
}
} // namespace testing

// --- RegKey

RegKey::RegKey(RootKey root, std::string path, std::vector<std::string> parts, std::vector<RegValue> values,
               std::vector<std::string> subkeys)
    : m_root(root), m_path(std::move(path)), m_parts(std::move(parts)), m_subkeys(std::move(subkeys)) {
    setValues(std::move(values));
}

void RegKey::setValues(std::vector<RegValue> values) {
    m_values = std::move(values);
    m_index.clear();
    m_index.reserve(m_values.size());
    for (std::size_t i = 0; i < m_values.size(); ++i)
        m_index.emplace(foldedName(m_values[i].name), i);
}

std::optional<RegKey> RegKey::open(RootKey root, std::string_view path, Access access, std::string* error) {
    std::optional<std::vector<std::string>> parts = splitKeyPath(path);
    if (!parts) {
        if (error)
            *error = "Invalid key name: " + std::string(path);
        return std::nullopt;
    }
    if (std::optional<StoredKey> stored = loadKey(root, *parts))
        return RegKey(root, std::string(path), std::move(*parts), std::move(stored->values),
                      std::move(stored->subkeys));
    if (access == Access::Read) {
        if (error)
            *error =
                "The key " + std::string(rootKeyName(root)) + "\\" + std::string(path) + " does not exist";
        return std::nullopt;
    }
    if (access == Access::CreateOnFlush)
        return RegKey(root, std::string(path), std::move(*parts), {}, {});
    StoredKey created;
    const bool ok = modifyHive(
        root,
        [&](RegNode& hive) {
            bool added = false;
            created = storedKeyOf(ensureKey(hive, *parts, &added));
            return added;
        },
        error);
    if (!ok)
        return std::nullopt;
    return RegKey(root, std::string(path), std::move(*parts), std::move(created.values),
                  std::move(created.subkeys));
}

bool RegKey::exists(RootKey root, std::string_view path) {
    const std::optional<std::vector<std::string>> parts = splitKeyPath(path);
    return parts && findKey(storedHive(root)->root, *parts) != nullptr;
}

std::optional<RegNode> RegKey::readTree(RootKey root, std::string_view path) {
    const std::optional<std::vector<std::string>> parts = splitKeyPath(path);
    if (!parts)
        return std::nullopt;
    const std::shared_ptr<const ParsedHive> hive = storedHive(root);
    const RegNode* node = findKey(hive->root, *parts);
    return node ? std::optional<RegNode>(*node) : std::nullopt;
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
            bool created = false;
            RegNode& key = ensureKey(hive, *parts, &created);
            const RegNode before = key;
            change(key);
            key.name = before.name;
            return created || !(key == before);
        },
        error);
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

bool RegKey::createAll(RootKey root, std::span<const std::string> paths, std::string* error) {
    std::vector<std::vector<std::string>> parts;
    for (const std::string& path : paths) {
        std::optional<std::vector<std::string>> split = splitKeyPath(path);
        if (!split) {
            if (error)
                *error = "Invalid key name: " + path;
            return false;
        }
        if (!exists(root, path))
            parts.push_back(std::move(*split));
    }
    if (parts.empty())
        return true;
    return modifyHive(
        root,
        [&](RegNode& hive) {
            bool added = false;
            for (const auto& p : parts)
                ensureKey(hive, p, &added);
            return added;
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
        m_index = std::move(other.m_index);
        m_subkeys = std::move(other.m_subkeys);
        m_pending = std::exchange(other.m_pending, {});
    }
    return *this;
}

RegKey::~RegKey() {
    flush();
}

const RegValue* RegKey::find(std::string_view name) const {
    const auto it = m_index.find(foldedName(name));
    return it == m_index.end() ? nullptr : &m_values[it->second];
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
    auto [it, added] = m_index.try_emplace(foldedName(value.name), m_values.size());
    if (added) {
        m_values.push_back(value);
    } else {
        value.name = m_values[it->second].name; // the case it was created with stays
        m_values[it->second] = value;
    }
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
    if (const RegValue* found = find(name)) {
        m_values.erase(m_values.begin() + (found - m_values.data()));
        setValues(std::move(m_values));
    }
    m_pending.push_back({true, RegValue{std::string(name), ValueType::String, {}, 0, {}}});
}

bool RegKey::applyPending(RegNode& hive) {
    // A key removed meanwhile by someone else comes back with these values, as a write to an open key
    // would bring it back.
    bool changed = false;
    ValueIndex node(ensureKey(hive, m_parts, &changed));
    for (Pending& p : std::exchange(m_pending, {})) {
        if (p.remove)
            changed = node.remove(p.value.name) || changed;
        else
            changed = node.set(std::move(p.value)) || changed;
    }
    return changed;
}

void RegKey::reloadStored() {
    std::optional<StoredKey> stored = loadKey(m_root, m_parts);
    setValues(stored ? std::move(stored->values) : std::vector<RegValue>{});
}

bool RegKey::flush(std::string* error) {
    if (m_pending.empty())
        return true;
    RegKey* self = this;
    return flushAll(std::span<RegKey* const>(&self, 1), error);
}

bool RegKey::flushAll(std::span<RegKey* const> keys, std::string* error) {
    bool ok = true;
    for (RootKey root : {RootKey::ClassesRoot, RootKey::CurrentUser, RootKey::LocalMachine}) {
        std::vector<RegKey*> mine;
        for (RegKey* key : keys)
            if (key && key->m_root == root && !key->m_pending.empty())
                mine.push_back(key);
        if (mine.empty())
            continue;
        const bool stored = modifyHive(
            root,
            [&](RegNode& hive) {
                bool changed = false;
                for (RegKey* key : mine)
                    changed = key->applyPending(hive) || changed;
                return changed;
            },
            error);
        if (!stored) {
            for (RegKey* key : mine) {
                key->m_pending.clear();
                key->reloadStored();
            }
            ok = false;
        }
    }
    return ok;
}

} // namespace vx::platform

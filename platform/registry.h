#pragma once
// The registry: a typed key/value store with the three roots the program uses, kept as one text file per
// hive. Keys are paths of names joined by "\" ("Software\Corvane\Vexaro"); key and value names are
// matched without regard to case and keep the case they were created with. Values are strings
// (Windows-1252 bytes), 32-bit integers or binary data.
//
// Where the hives live (each folder can be moved with an environment variable, as the tests do):
//   HKEY_CURRENT_USER   $VEXARO_USER_REGISTRY_DIR/current_user.reg,
//                       default $XDG_CONFIG_HOME/vexaro (or ~/.config/vexaro), folder mode 0700, file 0600
//   HKEY_LOCAL_MACHINE  $VEXARO_MACHINE_REGISTRY_DIR/local_machine.reg,
//                       default /etc/xdg/vexaro, folder mode 0755, file 0644 (all users read it)
//   HKEY_CLASSES_ROOT   $VEXARO_CLASSES_REGISTRY_DIR/classes_root.reg,
//                       default the HKEY_CURRENT_USER folder: file associations are made per user here
//
// A change is written as a whole new file beside the old one (fsync, then rename), under an flock on the
// hive's folder, so readers always see a complete hive and writers never lose each other's changes; a
// write that changes nothing writes nothing, and keys flushed together are written together. A hive
// that cannot be written reports it: writes fail with the system's reason (a folder the process cannot
// write, a read-only file system), never silently. A hive file is parsed once per version of it, in
// time linear in its size, and an open key finds its values in constant time. The file format is text,
// one line per key ("[Software\Corvane]") and per value ("integer<TAB>name<TAB>1"); a line that cannot
// be read is skipped, and before such a hive is written again the file is kept as "<file>.bad" (by
// renaming, never by copying). Only the first 4 MB of a hive file are read, far more than any settings
// take: what lies beyond counts as a line that cannot be read, so a damaged file of any size costs
// neither time nor memory. A hive file that cannot be opened (a link that loops) reads as empty.
// Something other than a regular file in a hive's place (a pipe, a folder) is never read or replaced:
// the hive reads as empty and writes to it fail. So is every hive of a per-user folder that is a link
// into a folder of another user: he would choose the settings and read what is stored. Each kind of
// damage is reported once per file (once per folder for a folder refused) through takeHiveDamage().

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vx::platform {

enum class RootKey { ClassesRoot, CurrentUser, LocalMachine };

// "HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE".
std::string_view rootKeyName(RootKey root);
// The root of such a name (any case); nullopt for a root this registry does not keep.
std::optional<RootKey> rootKeyFromName(std::string_view name);

std::filesystem::path registryFolder(RootKey root);
std::filesystem::path hiveFile(RootKey root);
// Whether changes to the hive can be stored: its folder can be written (or made) and nothing but a
// regular file is in the hive's place. Nothing is written to find out. When not, why in reason (the
// file and the system's reason).
bool hiveWritable(RootKey root, std::string* reason = nullptr);

// A hive file found damaged, or a settings folder refused.
struct HiveDamage {
    std::filesystem::path file; // the folder, for a folder refused
    int badLines = 0;           // lines that could not be read (kept in "<file>.bad" at the next write)
    bool notAFile = false;      // something other than a regular file is in its place
    std::string unreadable;     // the system's reason when the file cannot be opened (a link that loops)
    std::string foreignOwner;   // the folder is a link into a folder of this other user
};
// The damage found since the last call; each file is reported once per process.
std::vector<HiveDamage> takeHiveDamage();

enum class ValueType { String, Integer, Binary };

struct RegValue {
    std::string name;
    ValueType type = ValueType::String;
    std::string text;                // String
    std::int32_t integer = 0;        // Integer
    std::vector<std::uint8_t> bytes; // Binary
    friend bool operator==(const RegValue&, const RegValue&) = default;
};

// Binary data as text: two upper-case hexadecimal digits and a blank per byte ("0A FF "), the form both
// the hive files and the settings text file use.
std::string formatHexBytes(std::span<const std::uint8_t> bytes);
// That form read back: of every three characters the first two are one byte and the third a blank (the
// last blank may be missing). nullopt for anything else.
std::optional<std::vector<std::uint8_t>> parseHexBytes(std::string_view text);

// A key with its values and everything below it. Its finders look through the lists in order; bulk work
// on large keys goes through an index (registry_tree.h).
struct RegNode {
    std::string name;
    std::vector<RegValue> values;
    std::vector<RegNode> subkeys;

    RegValue* findValue(std::string_view valueName);
    const RegValue* findValue(std::string_view valueName) const;
    RegNode* findSubkey(std::string_view keyName);
    const RegNode* findSubkey(std::string_view keyName) const;
    // Sets a value, keeping the place and the stored name of one that exists; false when the value was
    // already so.
    bool setValue(RegValue value);
    bool removeValue(std::string_view valueName);
    friend bool operator==(const RegNode&, const RegNode&) = default;
};

// An open key. Reads come from the key as it was when opened, with this object's own writes on top;
// writes are kept until flush() (or the destructor) stores them together.
class RegKey {
public:
    // Read: the key must exist. Create: missing keys on the path are created and stored at once.
    // CreateOnFlush: a missing key opens empty and is created by the flush that stores into it.
    enum class Access { Read, Create, CreateOnFlush };

    // Opens a key; nullopt (and the reason in error) when the key does not exist and cannot be created,
    // or the path is invalid.
    static std::optional<RegKey> open(RootKey root, std::string_view path, Access access,
                                      std::string* error = nullptr);
    static bool exists(RootKey root, std::string_view path);
    // Deletes a key with its subkeys and values; false when it did not exist or the hive could not be
    // written (error says which).
    static bool remove(RootKey root, std::string_view path, std::string* error = nullptr);
    // The key with all its subkeys as stored, read at once; nullopt when it does not exist.
    static std::optional<RegNode> readTree(RootKey root, std::string_view path);
    // Lets change alter the key (created when missing) and everything below it, and stores the result in
    // one write of the hive under its lock (none when nothing changed), so that readers see the whole key
    // either as it was or as changed. false (reason in error) when the path is invalid or the hive could
    // not be written.
    static bool updateTree(RootKey root, std::string_view path, const std::function<void(RegNode&)>& change,
                           std::string* error = nullptr);

    RegKey(RegKey&& other) noexcept;
    RegKey& operator=(RegKey&& other) noexcept;
    RegKey(const RegKey&) = delete;
    RegKey& operator=(const RegKey&) = delete;
    // Stores pending writes; call flush() first where a failure matters.
    ~RegKey();

    RootKey root() const { return m_root; }
    const std::string& path() const { return m_path; }

    bool valueExists(std::string_view name) const;
    std::optional<ValueType> valueType(std::string_view name) const;
    // The values in stored order (a new value goes last; a rewritten one keeps its place).
    const std::vector<RegValue>& values() const;
    std::vector<std::string> subkeyNames() const;

    // nullopt when the value is missing or of another type.
    std::optional<std::string> readString(std::string_view name) const;
    std::optional<std::int32_t> readInteger(std::string_view name) const;
    std::optional<std::vector<std::uint8_t>> readBinary(std::string_view name) const;
    // With a default for a value that is missing or of another type. A Boolean is an integer, non-zero
    // meaning true.
    std::string readString(std::string_view name, std::string_view fallback) const;
    std::int32_t readInteger(std::string_view name, std::int32_t fallback) const;
    bool readBool(std::string_view name, bool fallback) const;

    void writeString(std::string_view name, std::string_view text);
    void writeInteger(std::string_view name, std::int32_t value);
    void writeBool(std::string_view name, bool value) { writeInteger(name, value ? 1 : 0); }
    void writeBinary(std::string_view name, std::span<const std::uint8_t> bytes);
    void deleteValue(std::string_view name);

    // Stores the pending writes; false (reason in error) when the hive could not be written, after
    // which the key reads as stored. Writes nothing when the stored key already holds them.
    bool flush(std::string* error = nullptr);
    // Flushes several keys with one write per hive; false when any hive could not be written.
    static bool flushAll(std::span<RegKey* const> keys, std::string* error = nullptr);
    // Creates the keys that are missing, with one write; false when the hive could not be written.
    static bool createAll(RootKey root, std::span<const std::string> paths, std::string* error = nullptr);

private:
    RegKey(RootKey root, std::string path, std::vector<std::string> parts, std::vector<RegValue> values,
           std::vector<std::string> subkeys);
    void put(RegValue value);
    const RegValue* find(std::string_view name) const;
    void setValues(std::vector<RegValue> values);
    // Applies the pending writes to the key as stored in the hive; true when anything changed.
    bool applyPending(RegNode& hive);
    void reloadStored();

    struct Pending {
        bool remove = false;
        RegValue value;
    };
    RootKey m_root = RootKey::CurrentUser;
    std::string m_path;
    std::vector<std::string> m_parts;
    std::vector<RegValue> m_values;
    std::unordered_map<std::string, std::size_t> m_index; // value positions by folded name
    std::vector<std::string> m_subkeys;
    std::vector<Pending> m_pending;
};

namespace testing {
// How many times a hive file has been written by this process.
int hiveWrites();
} // namespace testing

} // namespace vx::platform

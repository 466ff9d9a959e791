#pragma once
// The in-memory form of one registry hive and its text file format (see registry.h). Internal to the
// registry; the tests use it for the format.

#include "platform/registry.h"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vx::platform {

// Windows-1252 names compared without regard to case.
bool sameName(std::string_view a, std::string_view b);
// The name as names are compared: every letter in upper case.
std::string foldedName(std::string_view name);

// Finds a node's values by name in constant time while it lives, for work on many values of one key;
// the node's values must change only through it meanwhile.
class ValueIndex {
public:
    explicit ValueIndex(RegNode& node);
    RegValue* find(std::string_view name);
    // As RegNode::setValue and removeValue.
    bool set(RegValue value);
    bool remove(std::string_view name);

private:
    void reindex();
    RegNode& m_node;
    std::unordered_map<std::string, std::size_t> m_positions;
};

// The names of a key path; leading, trailing and doubled "\" are ignored. nullopt when a name holds a
// control character.
std::optional<std::vector<std::string>> splitKeyPath(std::string_view path);

RegNode* findKey(RegNode& root, const std::vector<std::string>& parts);
const RegNode* findKey(const RegNode& root, const std::vector<std::string>& parts);
// Finds or creates; created tells whether anything was added.
RegNode& ensureKey(RegNode& root, const std::vector<std::string>& parts, bool* created = nullptr);
bool removeKey(RegNode& root, const std::vector<std::string>& parts);

struct ParsedHive {
    RegNode root;
    int badLines = 0;
};
ParsedHive parseHive(std::string_view text);
std::string formatHive(const RegNode& root, std::string_view rootName);

} // namespace vx::platform

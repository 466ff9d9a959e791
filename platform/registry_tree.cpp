#include "platform/registry_tree.h"

#include "platform/text_codec.h"
#include "platform/text_lines.h"

#include <algorithm>
#include <charconv>
#include <memory>
#include <unordered_map>
#include <utility>

namespace vx::platform {
namespace {

constexpr std::string_view kHeader = "; Vexaro registry hive ";
constexpr char kHex[] = "0123456789ABCDEF";

bool isControl(char c) {
    const auto b = static_cast<unsigned char>(c);
    return b < 0x20 || b == 0x7F;
}

// Names and strings may hold any byte; the ones that would break a line are escaped.
std::string escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            if (isControl(c)) {
                const auto b = static_cast<unsigned char>(c);
                out += "\\x";
                out += kHex[b >> 4];
                out += kHex[b & 15];
            } else {
                out += c;
            }
        }
    }
    return out;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::optional<std::string> unescaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (++i >= text.size())
            return std::nullopt;
        switch (text[i]) {
        case '\\':
            out += '\\';
            break;
        case 't':
            out += '\t';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 'x': {
            if (i + 2 >= text.size())
                return std::nullopt;
            const int hi = hexDigit(text[i + 1]);
            const int lo = hexDigit(text[i + 2]);
            if (hi < 0 || lo < 0)
                return std::nullopt;
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
            break;
        }
        default:
            return std::nullopt;
        }
    }
    return out;
}

std::optional<RegValue> parseValueLine(std::string_view line) {
    const std::size_t tab1 = line.find('\t');
    if (tab1 == std::string_view::npos)
        return std::nullopt;
    const std::size_t tab2 = line.find('\t', tab1 + 1);
    if (tab2 == std::string_view::npos)
        return std::nullopt;
    const std::string_view type = line.substr(0, tab1);
    const std::optional<std::string> name = unescaped(line.substr(tab1 + 1, tab2 - tab1 - 1));
    const std::string_view data = line.substr(tab2 + 1);
    if (!name)
        return std::nullopt;
    RegValue value;
    value.name = *name;
    if (type == "string") {
        std::optional<std::string> text = unescaped(data);
        if (!text)
            return std::nullopt;
        value.type = ValueType::String;
        value.text = std::move(*text);
    } else if (type == "integer") {
        const auto [end, ec] = std::from_chars(data.data(), data.data() + data.size(), value.integer);
        if (ec != std::errc() || end != data.data() + data.size() || data.empty())
            return std::nullopt;
        value.type = ValueType::Integer;
    } else if (type == "binary") {
        std::optional<std::vector<std::uint8_t>> bytes = parseHexBytes(data);
        if (!bytes)
            return std::nullopt;
        value.type = ValueType::Binary;
        value.bytes = std::move(*bytes);
    } else {
        return std::nullopt;
    }
    return value;
}

void formatKey(const RegNode& node, const std::string& path, bool isRoot, std::string& out) {
    if (!isRoot || !node.values.empty())
        out += "[" + path + "]\n";
    for (const RegValue& v : node.values) {
        switch (v.type) {
        case ValueType::String:
            out += "string\t" + escaped(v.name) + "\t" + escaped(v.text) + "\n";
            break;
        case ValueType::Integer:
            out += "integer\t" + escaped(v.name) + "\t" + std::to_string(v.integer) + "\n";
            break;
        case ValueType::Binary:
            out += "binary\t" + escaped(v.name) + "\t" + formatHexBytes(v.bytes) + "\n";
            break;
        }
    }
    for (const RegNode& sub : node.subkeys)
        formatKey(sub, isRoot ? sub.name : path + "\\" + sub.name, false, out);
}

} // namespace

std::string formatHexBytes(std::span<const std::uint8_t> bytes) {
    std::string out;
    for (std::uint8_t b : bytes) {
        out += kHex[b >> 4];
        out += kHex[b & 15];
        out += ' ';
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> parseHexBytes(std::string_view text) {
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < text.size(); i += 3) {
        const int hi = hexDigit(text[i]);
        const int lo = i + 1 < text.size() ? hexDigit(text[i + 1]) : -1;
        if (hi < 0 || lo < 0 || (i + 2 < text.size() && text[i + 2] != ' '))
            return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
    }
    return bytes;
}

bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return upperCp1252(static_cast<std::uint8_t>(x)) == upperCp1252(static_cast<std::uint8_t>(y));
           });
}

std::string foldedName(std::string_view name) {
    std::string out(name.size(), '\0');
    std::transform(name.begin(), name.end(), out.begin(),
                   [](char c) { return static_cast<char>(upperCp1252(static_cast<std::uint8_t>(c))); });
    return out;
}

const RegValue* RegNode::findValue(std::string_view valueName) const {
    const auto it = std::find_if(values.begin(), values.end(),
                                 [&](const RegValue& v) { return sameName(v.name, valueName); });
    return it == values.end() ? nullptr : &*it;
}

RegValue* RegNode::findValue(std::string_view valueName) {
    return const_cast<RegValue*>(std::as_const(*this).findValue(valueName));
}

const RegNode* RegNode::findSubkey(std::string_view keyName) const {
    const auto it = std::find_if(subkeys.begin(), subkeys.end(),
                                 [&](const RegNode& k) { return sameName(k.name, keyName); });
    return it == subkeys.end() ? nullptr : &*it;
}

RegNode* RegNode::findSubkey(std::string_view keyName) {
    return const_cast<RegNode*>(std::as_const(*this).findSubkey(keyName));
}

bool RegNode::setValue(RegValue value) {
    if (RegValue* existing = findValue(value.name)) {
        value.name = existing->name; // the case it was created with stays
        if (*existing == value)
            return false;
        *existing = std::move(value);
    } else {
        values.push_back(std::move(value));
    }
    return true;
}

bool RegNode::removeValue(std::string_view valueName) {
    const auto it = std::find_if(values.begin(), values.end(),
                                 [&](const RegValue& v) { return sameName(v.name, valueName); });
    if (it == values.end())
        return false;
    values.erase(it);
    return true;
}

ValueIndex::ValueIndex(RegNode& node) : m_node(node) {
    reindex();
}

void ValueIndex::reindex() {
    m_positions.clear();
    m_positions.reserve(m_node.values.size());
    for (std::size_t i = 0; i < m_node.values.size(); ++i)
        m_positions.emplace(foldedName(m_node.values[i].name), i);
}

RegValue* ValueIndex::find(std::string_view name) {
    const auto it = m_positions.find(foldedName(name));
    return it == m_positions.end() ? nullptr : &m_node.values[it->second];
}

bool ValueIndex::set(RegValue value) {
    if (RegValue* existing = find(value.name)) {
        value.name = existing->name;
        if (*existing == value)
            return false;
        *existing = std::move(value);
        return true;
    }
    m_positions.emplace(foldedName(value.name), m_node.values.size());
    m_node.values.push_back(std::move(value));
    return true;
}

bool ValueIndex::remove(std::string_view name) {
    const RegValue* found = find(name);
    if (!found)
        return false;
    m_node.values.erase(m_node.values.begin() + (found - m_node.values.data()));
    reindex(); // the values behind it moved
    return true;
}

std::optional<std::vector<std::string>> splitKeyPath(std::string_view path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('\\', start);
        if (end == std::string_view::npos)
            end = path.size();
        const std::string_view part = path.substr(start, end - start);
        if (std::any_of(part.begin(), part.end(), isControl))
            return std::nullopt;
        if (!part.empty())
            parts.emplace_back(part);
        start = end + 1;
    }
    return parts;
}

const RegNode* findKey(const RegNode& root, const std::vector<std::string>& parts) {
    const RegNode* node = &root;
    for (const std::string& part : parts) {
        node = node->findSubkey(part);
        if (!node)
            return nullptr;
    }
    return node;
}

RegNode* findKey(RegNode& root, const std::vector<std::string>& parts) {
    return const_cast<RegNode*>(findKey(std::as_const(root), parts));
}

RegNode& ensureKey(RegNode& root, const std::vector<std::string>& parts, bool* created) {
    RegNode* node = &root;
    for (const std::string& part : parts) {
        RegNode* next = node->findSubkey(part);
        if (!next) {
            node->subkeys.push_back(RegNode{part, {}, {}});
            next = &node->subkeys.back();
            if (created)
                *created = true;
        }
        node = next;
    }
    return *node;
}

bool removeKey(RegNode& root, const std::vector<std::string>& parts) {
    if (parts.empty())
        return false;
    RegNode* parent = findKey(root, std::vector<std::string>(parts.begin(), parts.end() - 1));
    if (!parent)
        return false;
    const auto it = std::find_if(parent->subkeys.begin(), parent->subkeys.end(),
                                 [&](const RegNode& k) { return sameName(k.name, parts.back()); });
    if (it == parent->subkeys.end())
        return false;
    parent->subkeys.erase(it);
    return true;
}

namespace {

// A key while a hive is read: its values and subkeys found by name in constant time, at addresses that
// stay put as the tree grows.
struct KeyBuilder {
    std::string name;
    std::vector<RegValue> values;
    std::unordered_map<std::string, std::size_t> valueAt;
    std::vector<std::unique_ptr<KeyBuilder>> subkeys;
    std::unordered_map<std::string, KeyBuilder*> subkeyAt;

    KeyBuilder& subkey(const std::string& keyName) {
        auto [it, added] = subkeyAt.try_emplace(foldedName(keyName), nullptr);
        if (added) {
            subkeys.push_back(std::make_unique<KeyBuilder>());
            subkeys.back()->name = keyName;
            it->second = subkeys.back().get();
        }
        return *it->second;
    }
    void setValue(RegValue value) {
        auto [it, added] = valueAt.try_emplace(foldedName(value.name), values.size());
        if (added) {
            values.push_back(std::move(value));
        } else {
            value.name = values[it->second].name;
            values[it->second] = std::move(value);
        }
    }
    RegNode take() {
        RegNode node{std::move(name), std::move(values), {}};
        node.subkeys.reserve(subkeys.size());
        for (auto& sub : subkeys)
            node.subkeys.push_back(sub->take());
        return node;
    }
};

} // namespace

ParsedHive parseHive(std::string_view text) {
    ParsedHive hive;
    KeyBuilder root;
    KeyBuilder* current = nullptr;
    for (std::string_view line : splitLines(text)) {
        if (line.empty() || line.front() == ';')
            continue;
        if (line.front() == '[' && line.back() == ']' && line.size() >= 2) {
            const std::optional<std::vector<std::string>> parts =
                splitKeyPath(line.substr(1, line.size() - 2));
            current = nullptr;
            if (parts) {
                current = &root;
                for (const std::string& part : *parts)
                    current = &current->subkey(part);
            } else {
                ++hive.badLines;
            }
            continue;
        }
        std::optional<RegValue> value = parseValueLine(line);
        if (value && current)
            current->setValue(std::move(*value));
        else
            ++hive.badLines;
    }
    hive.root = root.take();
    return hive;
}

std::string formatHive(const RegNode& root, std::string_view rootName) {
    std::string out = std::string(kHeader) + std::string(rootName) + "\n";
    formatKey(root, {}, true, out);
    return out;
}

} // namespace vx::platform

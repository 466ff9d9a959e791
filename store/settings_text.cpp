#include "store/settings_text.h"

#include "platform/atomic_file.h"
#include "platform/text_codec.h"
#include "platform/text_lines.h"
#include "store/message_box.h"
#include "store/settings.h"
#include "store/write_probes.h"

#include <sys/utsname.h>

#include <charconv>
#include <chrono>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>
#include <vector>

namespace vx {

using platform::RegKey;
using platform::RootKey;
using platform::ValueType;

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kBreak = "\n\r"; // the line break of this program's message texts
constexpr std::string_view kGuideKey = "Software\\Corvane\\Lumora Guide\\Vexaro 3";

void appendKey(RootKey root, const std::string& path, std::string& out) {
    const std::optional<RegKey> key = RegKey::open(root, path, RegKey::Access::Read);
    if (!key)
        return;
    out += "[" + path + "]";
    out += kLineEnd;
    for (const platform::RegValue& v : key->values()) {
        switch (v.type) {
        case ValueType::String:
            out += "string\t" + v.name + "\t" + v.text;
            break;
        case ValueType::Integer:
            out += "integer\t" + v.name + "\t" + std::to_string(v.integer);
            break;
        case ValueType::Binary:
            out += "binary\t" + v.name + "\t" + platform::formatHexBytes(v.bytes);
            break;
        }
        out += kLineEnd;
    }
    for (const std::string& sub : key->subkeyNames())
        appendKey(root, path.empty() ? sub : path + "\\" + sub, out);
}

std::string systemHeader() {
    utsname u{};
    const std::string release = uname(&u) == 0 ? std::string(u.release) : std::string("unknown");
    return "<<Linux " + release + ">>" + std::string(kLineEnd);
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0';
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

std::optional<std::int32_t> parseInteger(std::string_view text) {
    text = trimmed(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    std::int32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

void importError(std::string_view message) {
    ShowMessageBox(0,
                   "Could not complete the import due to the following error:" + std::string(kBreak) +
                       std::string(message),
                   "Import Error", mb::Ok | mb::IconError);
}

bool writeLoading(std::int32_t value, std::string* error) {
    std::optional<RegKey> key =
        RegKey::open(RootKey::CurrentUser, "Software\\Corvane", RegKey::Access::Create, error);
    if (!key)
        return false;
    key->writeInteger("Loading", value);
    return key->flush(error);
}

// The marker other programs watch: 0 while an import runs, 1 for a moment when it has finished.
bool finishLoading(std::string* error) {
    if (!writeLoading(1, error))
        return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (;;) {
        const std::optional<RegKey> key =
            RegKey::open(RootKey::CurrentUser, "Software\\Corvane", RegKey::Access::Read);
        if ((key && key->readInteger("Loading", 0) == 1) || std::chrono::steady_clock::now() > deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::optional<RegKey> key =
        RegKey::open(RootKey::CurrentUser, "Software\\Corvane", RegKey::Access::Read, error);
    if (!key)
        return false;
    key->deleteValue("Loading");
    return key->flush(error);
}

bool writingAllowed(std::optional<RootKey> root, ImportMode mode) {
    if (!root)
        return false; // a root this registry does not keep
    switch (*root) {
    case RootKey::CurrentUser:
        return mode == ImportMode::PerUser || mode == ImportMode::Both;
    case RootKey::LocalMachine:
        return mode == ImportMode::MachineWide || mode == ImportMode::Both;
    case RootKey::ClassesRoot:
        return true;
    }
    return false;
}

// The name of a product-check line "<[name]>", or nullopt for any other line.
std::optional<std::string_view> productCheck(std::string_view line) {
    if (line.size() < 4 || line.substr(0, 2) != "<[" || line.substr(line.size() - 2) != "]>")
        return std::nullopt;
    return line.substr(2, line.size() - 4);
}

} // namespace

std::string registryKeyText(RootKey root, std::string_view keyPath, bool writeRootLine) {
    std::string out;
    if (writeRootLine)
        out += "<" + std::string(platform::rootKeyName(root)) + ">" + std::string(kLineEnd);
    appendKey(root, std::string(keyPath), out);
    return out;
}

bool ExportRegistryKey(RootKey root, std::string_view keyPath, const std::string& file, bool append,
                       bool writeRootLine, std::string* error) {
    const std::string text = registryKeyText(root, keyPath, writeRootLine);
    if (!append)
        return platform::writeFileAtomically(file, text, 0644, error);
    std::ofstream out(file, std::ios::binary | std::ios::app);
    out << text;
    out.flush();
    if (!out) {
        if (error)
            *error = "Cannot write " + file;
        return false;
    }
    return true;
}

bool ImportRegistryFile(RootKey root, const std::string& file, ImportMode mode,
                        std::string_view productName) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        importError("Cannot open " + file);
        return false;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        importError("Cannot read " + file);
        return false;
    }
    const std::vector<std::string_view> lines = platform::splitLines(text);

    // A file of another product is refused before anything is written.
    for (std::string_view raw : lines) {
        const std::optional<std::string_view> product = productCheck(trimmed(raw));
        if (product && *product != productName) {
            ShowMessageBox(0,
                           "This configuration file belongs to " + utf8OrCp1252ToUtf8(*product) +
                               std::string(kBreak) + "and is not compatible with this program.",
                           "Import Error", mb::Ok | mb::IconError);
            return false;
        }
    }

    std::string error;
    if (!writeLoading(0, &error)) {
        importError(error);
        return false;
    }
    std::optional<RootKey> current = root;
    std::optional<RegKey> key;
    const auto closeKey = [&]() {
        const bool ok = !key || key->flush(&error);
        key.reset();
        return ok;
    };
    for (std::string_view raw : lines) {
        std::string_view line = raw;
        while (!line.empty() && isBlank(line.front()))
            line.remove_prefix(1);
        if (line.empty())
            continue;
        if (line.front() == '[') {
            const std::string_view keyLine = trimmed(line);
            if (keyLine.back() != ']')
                continue;
            if (!closeKey()) {
                importError(error);
                return false;
            }
            if (!writingAllowed(current, mode))
                continue;
            const std::string path(keyLine.substr(1, keyLine.size() - 2));
            if (!CanWriteRegKey(path, *current)) {
                ShowMessageBox(0,
                               "Cannot continue writing because you do not have the right to" +
                                   std::string(kBreak) + "write to the " +
                                   std::string(platform::rootKeyName(*current)) + ":" +
                                   utf8OrCp1252ToUtf8(path) + " registry key.",
                               "Registry Error", mb::Ok | mb::IconError);
                return false;
            }
            key = RegKey::open(*current, path, RegKey::Access::Create, &error);
            if (!key) {
                importError(error);
                return false;
            }
            continue;
        }
        if (line.front() == '<') {
            line = trimmed(line);
            if (line.size() >= 2 && (line[1] == '<' || line[1] == '['))
                continue; // the header, or a product check already passed
            if (!closeKey()) {
                importError(error);
                return false;
            }
            const std::size_t close = line.find('>');
            current = platform::rootKeyFromName(
                line.substr(1, close == std::string_view::npos ? line.size() - 1 : close - 1));
            continue;
        }
        // A value line: type, name and data at the first two tabs. Its data is taken as it stands, blanks
        // at the end included, so a text survives the round trip exactly.
        const std::size_t tab1 = line.find('\t');
        const std::size_t tab2 = tab1 == std::string_view::npos ? tab1 : line.find('\t', tab1 + 1);
        if (tab1 == std::string_view::npos || !key)
            continue;
        const std::string_view type = line.substr(0, tab1);
        const std::string_view name =
            tab2 == std::string_view::npos ? line.substr(tab1 + 1) : line.substr(tab1 + 1, tab2 - tab1 - 1);
        const std::string_view data =
            tab2 == std::string_view::npos ? std::string_view() : line.substr(tab2 + 1);
        if (type == "string") {
            key->writeString(name, data);
        } else if (type == "integer") {
            const std::optional<std::int32_t> value = parseInteger(data);
            if (!value) {
                closeKey();
                importError("\"" + utf8OrCp1252ToUtf8(trimmed(data)) +
                            "\" is not a valid integer value for \"" + utf8OrCp1252ToUtf8(name) + "\".");
                return false;
            }
            key->writeInteger(name, *value);
        } else if (type == "binary") {
            const std::optional<std::vector<std::uint8_t>> bytes = platform::parseHexBytes(trimmed(data));
            if (!bytes) {
                closeKey();
                importError("\"" + utf8OrCp1252ToUtf8(data) + "\" is not valid binary data for \"" +
                            utf8OrCp1252ToUtf8(name) + "\".");
                return false;
            }
            key->writeBinary(name, *bytes);
        }
    }
    if (!closeKey() || !finishLoading(&error)) {
        importError(error);
        return false;
    }
    return true;
}

bool ExportSettings(ConfigRec& config, const std::string& file) {
    SaveSettings(config);
    const std::string text = systemHeader() + registryKeyText(RootKey::CurrentUser, kSettingsKey, true) +
                             registryKeyText(RootKey::LocalMachine, kSettingsKey, true) +
                             registryKeyText(RootKey::CurrentUser, kGuideKey, true);
    std::string error;
    if (platform::writeUserFile(file, text, 0644, &error))
        return true;
    ShowMessageBox(0,
                   "Could not complete the export due to the following error:" + std::string(kBreak) + error,
                   "Export Error", mb::Ok | mb::IconError);
    return false;
}

bool ImportSettings(ConfigRec& config, const std::string& file) {
    const bool imported = ImportRegistryFile(RootKey::CurrentUser, file, ImportMode::Both, "Vexaro");
    LoadSettings(config);
    return imported;
}

} // namespace vx

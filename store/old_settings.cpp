#include "store/old_settings.h"

#include "platform/atomic_file.h"
#include "platform/text_codec.h"
#include "platform/text_lines.h"
#include "store/hot_keys.h"
#include "store/macro_record.h"
#include "store/packed.h"
#include "store/settings_fields.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>

namespace fs = std::filesystem;

namespace vx {
namespace {

using settings_fields::Subkey;

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A file of the folder whose name equals name but for case; empty when there is none.
fs::path findNoCase(const fs::path& folder, std::string_view name) {
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec))
        if (entry.is_regular_file(ec) && upperCp1252(entry.path().filename().string()) == upperCp1252(name))
            return entry.path();
    return {};
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// An INI file as the profile functions read it: sections and keys without regard to case, the first
// of two equal keys wins, values trimmed and freed of enclosing quotes.
class IniFile {
public:
    explicit IniFile(std::string_view text) {
        std::map<std::string, std::string>* section = nullptr;
        for (std::string_view raw : platform::splitLines(text)) {
            const std::string_view line = trimmed(raw);
            if (line.empty() || line.front() == ';')
                continue;
            if (line.front() == '[') {
                const std::size_t close = line.find(']');
                section = &m_sections[upperCp1252(
                    line.substr(1, close == std::string_view::npos ? line.size() - 1 : close - 1))];
                continue;
            }
            const std::size_t eq = line.find('=');
            if (!section || eq == std::string_view::npos)
                continue;
            std::string_view value = trimmed(line.substr(eq + 1));
            if (value.size() >= 2 && value.front() == value.back() &&
                (value.front() == '"' || value.front() == '\''))
                value = value.substr(1, value.size() - 2);
            section->try_emplace(upperCp1252(trimmed(line.substr(0, eq))), value);
        }
    }
    std::optional<std::string> value(std::string_view section, std::string_view key) const {
        const auto s = m_sections.find(upperCp1252(section));
        if (s == m_sections.end())
            return std::nullopt;
        const auto k = s->second.find(upperCp1252(key));
        return k == s->second.end() ? std::nullopt : std::optional<std::string>(k->second);
    }

private:
    std::map<std::string, std::map<std::string, std::string>> m_sections;
};

// Reads one section of "Vexaro2.ini" the way the settings are read from the registry.
class IniReader {
public:
    IniReader(const IniFile& ini, std::string_view section) : m_ini(ini), m_section(section) {}
    void boolean(std::string_view name, bool& field, bool fallback) const {
        const std::optional<std::string> v = m_ini.value(m_section, name);
        field = v ? upperCp1252(*v) == "YES" : fallback;
    }
    template <typename T>
    void number(std::string_view name, T& field, T fallback, std::int64_t low, std::int64_t high) const {
        const std::optional<std::string> v = m_ini.value(m_section, name);
        std::int64_t n = 0;
        const auto parsed = v ? std::from_chars(v->data(), v->data() + v->size(), n)
                              : std::from_chars_result{nullptr, std::errc::invalid_argument};
        const bool whole =
            v && parsed.ec == std::errc() && parsed.ptr == v->data() + v->size() && !v->empty();
        field = whole ? settings_fields::inRange<T>(n, fallback, low, high) : fallback;
    }
    void text(std::string_view name, std::string& field, const std::string& fallback) const {
        field = m_ini.value(m_section, name).value_or(fallback);
    }

private:
    const IniFile& m_ini;
    std::string_view m_section;
};

// The 5141-byte record of the older, headerless macro file, as far as a migrated macro fills it.
struct OldMacroRecord {
    ShortString<50> Nickname;
    ShortString<30> WindowTitle;
    U16 HotKey;
    U16 Scope;
    std::uint8_t Enabled;
    std::uint8_t ClipboardMode;
    U16 TextLengthPlusOne;
    std::array<char, kMaxMacroText + 1> Text;
    std::array<std::uint8_t, 50> Schedule;
};
static_assert(sizeof(OldMacroRecord) == 5141);
static_assert(offsetof(OldMacroRecord, HotKey) == 82);
static_assert(offsetof(OldMacroRecord, Enabled) == 86);
static_assert(offsetof(OldMacroRecord, TextLengthPlusOne) == 88);
static_assert(offsetof(OldMacroRecord, Text) == 90);
static_assert(offsetof(OldMacroRecord, Schedule) == 5091);

// The macros of "vexaro.INI": one section per hot key of the six modifier blocks, named like the key.
void migrateIniMacros(const fs::path& iniFile, const fs::path& folder) {
    const IniFile ini(readAll(iniFile));
    std::string records;
    for (std::uint16_t code = 0; code < 288; ++code) {
        const std::string_view section = HotKeyNames[code];
        if (upperCp1252(ini.value(section, "In Use").value_or("")) != "YES")
            continue;
        OldMacroRecord r{};
        r.Nickname = ini.value(section, "Name").value_or("");
        const std::string text = ini.value(section, "Key Strokes").value_or("");
        const std::size_t n = std::min(text.size(), kMaxMacroText);
        std::copy_n(text.begin(), n, r.Text.begin());
        r.TextLengthPlusOne = static_cast<std::uint16_t>(n + 1);
        r.HotKey = code;
        r.Scope = ScopeGlobal;
        r.Enabled = 1;
        records.append(reinterpret_cast<const char*>(&r), sizeof r);
    }
    if (records.empty())
        return;
    fs::path target = findNoCase(folder, "KEY.vx2");
    if (target.empty())
        target = folder / "KEY.vx2";
    const std::string existing = readAll(target);
    // Only a file of whole older records can take more of them.
    if (existing.size() % sizeof(OldMacroRecord) == 0)
        platform::writeFileAtomically(target, existing + records, 0600);
}

// "KEY.CFG" (52-byte records whose first 51 bytes are a name) into "KEY.vxe" (364 records of 73 bytes).
void migrateKeyCfg(const fs::path& folder) {
    const fs::path cfg = findNoCase(folder, "KEY.CFG");
    if (cfg.empty() || !findNoCase(folder, "KEY.vxe").empty())
        return;
    const std::string old = readAll(cfg);
    std::string out(364 * 73, '\0');
    for (std::size_t i = 0; i < 288 && (i + 1) * 52 <= old.size(); ++i) {
        const std::size_t length = std::min<std::size_t>(static_cast<std::uint8_t>(old[i * 52]), 50);
        out[i * 73] = static_cast<char>(length);
        std::copy_n(old.begin() + static_cast<std::ptrdiff_t>(i * 52 + 1), length,
                    out.begin() + static_cast<std::ptrdiff_t>(i * 73 + 1));
    }
    platform::writeFileAtomically(folder / "KEY.vxe", out, 0600);
}

void renameDataFiles(const fs::path& folder) {
    for (int n = 0; n <= 28; ++n) {
        const fs::path from = findNoCase(folder, "KEY" + std::to_string(n) + ".DAT");
        std::string number = std::to_string(n);
        number.insert(0, 3 - number.size(), '0');
        const fs::path to = folder / ("KEY." + number);
        std::error_code ec;
        if (!from.empty() && !fs::exists(to, ec))
            fs::rename(from, to, ec);
    }
}

} // namespace

std::string findOldSettingsFile(const std::string& folder) {
    return findNoCase(folder, "Vexaro2.ini").string();
}

void MigrateOldSettings(ConfigRec& config, const SettingsSources& sources) {
    const fs::path folder = sources.windowsDir;
    if (const fs::path macros = findNoCase(folder, "vexaro.INI"); !macros.empty())
        migrateIniMacros(macros, folder);
    migrateKeyCfg(folder);
    renameDataFiles(folder);

    const fs::path file = findNoCase(folder, "Vexaro2.ini");
    if (file.empty())
        return;
    const IniFile ini(readAll(file));
    ConfigRec defaults = settingsDefaults();
    defaults.CurrentFile = (folder / "KEY.vx2").lexically_normal().string();
    defaults.PrintListFont.Name = "Arial";
    for (Subkey s : {Subkey::Misc, Subkey::Network, Subkey::PrintListFont, Subkey::Scheduler}) {
        IniReader reader(ini, settings_fields::subkeyName(s));
        settings_fields::visit(s, reader, config, defaults);
    }
    settings_fields::applyCorrections(config);
    SaveMiscSettings(config);
    SaveNetworkSettings(config);
    SavePrintListFontSettings(config);
    SaveSchedulerSettings(config);
}

} // namespace vx

#include "tests/e2e/support/test_macros.h"

#include "store/hot_keys.h"
#include "store/macro_file.h"

#include <QFile>

#include <algorithm>
#include <memory>

namespace vx::test {

std::uint16_t hotKeyCode(std::string_view name) {
    return hotKeyCodeOf(name).value_or(kTimedMacroCode);
}

MacroRecord toRecord(const TestMacro& m, std::uint32_t position) {
    MacroRecord record{};
    record.Nickname = m.nickname;
    record.WindowTitle = m.window;
    record.HotKey = hotKeyCode(m.hotKey);
    record.Scope = m.scope;
    record.TopMostOnly = m.topMostOnly ? 1 : 0;
    record.Enabled = 1;
    record.ListPosition = position;
    record.setText(m.text);
    return record;
}

bool writeMacroFile(const QString& path, const std::vector<MacroRecord>& records) {
    return WriteNewMacroFile(QFile::encodeName(path).toStdString(), records);
}

bool writeMacroFile(const QString& path, const std::vector<TestMacro>& macros) {
    std::vector<MacroRecord> records;
    for (const TestMacro& m : macros) {
        if (hotKeyCode(m.hotKey) == kTimedMacroCode)
            return false; // a name the table does not have
        records.push_back(toRecord(m, static_cast<std::uint32_t>(records.size() + 1)));
    }
    return writeMacroFile(path, records);
}

QByteArray storedText(const QString& file, int slot) {
    auto share = std::make_unique<HookShare>();
    ConfigRec config;
    config.CurrentFile = file.toStdString();
    MacroFile macros(*share, config);
    MacroRecord record{};
    if (!macros.ReadMacro(slot, record))
        return "(unreadable)";
    return QByteArray::fromStdString(std::string(record.text()));
}

std::vector<MacroRecord> fullMacroFile(int count, const std::vector<TestMacro>& macros) {
    const auto taken = [&macros](std::uint16_t code) {
        return std::any_of(macros.begin(), macros.end(),
                           [code](const TestMacro& m) { return hotKeyCode(m.hotKey) == code; });
    };
    std::vector<MacroRecord> records;
    const auto fillers = static_cast<std::size_t>(std::max<int>(count - static_cast<int>(macros.size()), 0));
    for (std::uint16_t code = 0; code < kHotKeyCount && records.size() < fillers; ++code) {
        const std::string name(hotKeyName(code));
        if (name.empty() || name.find("Mouse") != std::string::npos || hotKeyCode(name) != code ||
            taken(code))
            continue;
        const TestMacro filler{"Macro " + std::to_string(code), name,
                               "Text of macro " + std::to_string(code)};
        records.push_back(toRecord(filler, static_cast<std::uint32_t>(records.size() + 1)));
    }
    for (const TestMacro& m : macros)
        records.push_back(toRecord(m, static_cast<std::uint32_t>(records.size() + 1)));
    return records;
}

} // namespace vx::test

#include "tests/e2e/support/test_macros.h"

#include "store/hot_keys.h"
#include "store/macro_file.h"

#include <QFile>

#include <memory>

namespace vx::test {

std::uint16_t hotKeyCode(std::string_view name) {
    for (std::size_t code = 0; code < HotKeyNames.size(); ++code)
        if (HotKeyNames[code] == name)
            return static_cast<std::uint16_t>(code);
    return kTimedMacroCode;
}

bool writeMacroFile(const QString& path, const std::vector<TestMacro>& macros) {
    auto share = std::make_unique<HookShare>();
    auto config = std::make_unique<ConfigRec>();
    MacroFile file(*share, *config);
    const std::string name = QFile::encodeName(path).toStdString();
    if (!file.CreateMacroFile(name) || !file.LoadMacroIndex(name))
        return false;
    std::uint32_t position = 0;
    for (const TestMacro& m : macros) {
        MacroRecord record{};
        record.Nickname = m.nickname;
        record.WindowTitle = m.window;
        record.HotKey = hotKeyCode(m.hotKey);
        record.Scope = m.scope;
        record.TopMostOnly = m.topMostOnly ? 1 : 0;
        record.Enabled = 1;
        record.ListPosition = ++position;
        record.setText(m.text);
        share->MacroCount = share->MacroCount + 1;
        if (record.HotKey == kTimedMacroCode || !file.WriteMacro(-1, record))
            return false;
    }
    return true;
}

} // namespace vx::test

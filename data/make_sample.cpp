// Writes the sample macro file a newcomer starts with: a few macros that show a global hot key, a
// window-specific one, a repeat with its counter and a date.

#include "store/hot_keys.h"
#include "store/macro_file.h"

#include <cstdio>
#include <memory>

using namespace vx;

namespace {

struct Sample {
    const char* nickname;
    const char* hotKey;
    std::uint16_t scope;
    const char* window;
    const char* text;
};

constexpr Sample kSamples[] = {
    {"Signature", "Ctrl+Alt+Shift+S", ScopeGlobal, "", "Best regards,<ENTER>Ann Example<ENTER>"},
    {"List the folder in a terminal", "Ctrl+Alt+Shift+L", ScopeWindow, "Terminal", "ls -la<ENTER>"},
    {"Numbered lines", "Ctrl+Alt+Shift+R", ScopeGlobal, "", "<REPEAT:0005>Line <I><ENTER><ENDREP>"},
    {"Today's date", "Ctrl+Alt+Shift+D", ScopeGlobal, "",
     "<DT:dddd, d mmmm yyyy\x01"
     "F:00:1:>"},
};

std::uint16_t codeOf(std::string_view name) {
    for (std::size_t code = 0; code < HotKeyNames.size(); ++code)
        if (HotKeyNames[code] == name)
            return static_cast<std::uint16_t>(code);
    return kTimedMacroCode;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <file.vxm>\n", argv[0]);
        return 2;
    }
    auto share = std::make_unique<HookShare>();
    auto config = std::make_unique<ConfigRec>();
    MacroFile file(*share, *config);
    if (!file.CreateMacroFile(argv[1]) || !file.LoadMacroIndex(argv[1]))
        return 1;
    std::uint32_t position = 0;
    for (const Sample& s : kSamples) {
        MacroRecord record{};
        record.Nickname = s.nickname;
        record.WindowTitle = s.window;
        record.HotKey = codeOf(s.hotKey);
        record.Scope = s.scope;
        record.Enabled = 1;
        record.ListPosition = ++position;
        record.setText(s.text);
        share->MacroCount = share->MacroCount + 1;
        if (record.HotKey == kTimedMacroCode || !file.WriteMacro(-1, record))
            return 1;
    }
    return 0;
}

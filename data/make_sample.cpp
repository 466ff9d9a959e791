// Writes the sample macro file a newcomer starts with: a few macros that show a global hot key, a
// window-specific one, a repeat with its counter and a date. The window-specific one acts only in the
// window in front whose title holds "@", as terminals' titles do on Linux desktops ("ann@pc: ~"): it is
// tried in whatever terminal the user has, and never brings another window forward to type there.

#include "store/hot_keys.h"
#include "store/macro_file.h"

#include <cstdio>
#include <vector>

using namespace vx;

namespace {

struct Sample {
    const char* nickname;
    const char* hotKey;
    std::uint16_t scope;
    const char* window;
    bool topMostOnly;
    const char* text;
};

constexpr Sample kSamples[] = {
    {"Signature", "Ctrl+Alt+Shift+S", ScopeGlobal, "", false, "Best regards,<ENTER>Ann Example<ENTER>"},
    {"List the folder in a terminal", "Ctrl+Alt+Shift+L", ScopeWindow, "@", true, "ls -la<ENTER>"},
    {"Numbered lines", "Ctrl+Alt+Shift+R", ScopeGlobal, "", false, "<REPEAT:0005>Line <I><ENTER><ENDREP>"},
    {"Today's date", "Ctrl+Alt+Shift+D", ScopeGlobal, "", false,
     "<DT:dddd, d mmmm yyyy\x01"
     "F:00:1:>"},
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <file.vxm>\n", argv[0]);
        return 2;
    }
    std::vector<MacroRecord> records;
    std::uint32_t position = 0;
    for (const Sample& s : kSamples) {
        const auto code = hotKeyCodeOf(s.hotKey);
        if (!code)
            return 1;
        MacroRecord& record = records.emplace_back();
        record.Nickname = s.nickname;
        record.WindowTitle = s.window;
        record.HotKey = *code;
        record.Scope = s.scope;
        record.TopMostOnly = s.topMostOnly ? 1 : 0;
        record.Enabled = 1;
        record.ListPosition = ++position;
        record.setText(s.text);
    }
    return WriteNewMacroFile(argv[1], records) ? 0 : 1;
}

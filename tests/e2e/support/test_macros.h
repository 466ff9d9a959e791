#pragma once
// Macro files for end-to-end tests, written by the program's own macro file code, so the program reads
// them exactly as it reads a file its editor saved.

#include "store/macro_record.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vx::test {

struct TestMacro {
    std::string nickname{};
    std::string hotKey{}; // a name of the hot-key table: "Ctrl+Alt+Shift+S", "F9"
    std::string text{};   // macro text, Windows-1252
    std::uint16_t scope = ScopeGlobal;
    std::string window{}; // the window title of a window-specific macro
    bool topMostOnly = false;
};

// The code of a hot-key name; kTimedMacroCode when the table has no such name.
std::uint16_t hotKeyCode(std::string_view name);

// The record of a macro at a drag-and-drop position.
MacroRecord toRecord(const TestMacro& macro, std::uint32_t position);

// Writes a new macro file holding the macros in slot order (slot 1 first); false when it failed.
bool writeMacroFile(const QString& path, const std::vector<TestMacro>& macros);
bool writeMacroFile(const QString& path, const std::vector<MacroRecord>& records);

// The text of a macro of a file (the first by default) as the program stored it; "(unreadable)" when it
// cannot be read.
QByteArray storedText(const QString& file, int slot = 1);

// A full file as a user's grows: `count` macros in all, `macros` last, after global hot-key macros on the
// first key combinations of the table (mouse buttons and the codes of `macros` left out), in code order.
std::vector<MacroRecord> fullMacroFile(int count, const std::vector<TestMacro>& macros = {});

} // namespace vx::test

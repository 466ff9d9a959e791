#pragma once
// The one process-wide settings record. Texts are Windows-1252. Loaded from and saved to the registry
// store by settings.h; the nicknames and list positions are filled from the macro file.

#include <array>
#include <cstdint>
#include <string>

namespace vx {

struct PrintFont {
    std::int32_t Color = 0;
    std::string Name; // empty: the desktop's default sans-serif font
    std::int32_t Size = 10;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool Strikeout = false;
};

struct ConfigRec {
    bool AllUsersSame = true;
    bool NoMouseHook = false;
    std::int32_t LastDateFormat = 0;
    std::int32_t LastTimeFormat = 0;
    bool SuppressZerosInDate = true;
    bool SuppressZerosInTime = true;
    bool ShowDate = false;
    bool UseTray = true;
    bool ShowEditor = true;
    bool UseClose = true;
    bool DisableScreenSaver = true;
    bool NetworkMode = false;
    bool AutoSync = true;
    std::uint16_t SyncMinutes = 10;
    bool UseWaveFile = false;
    bool WaveFileWait = false;
    std::string WaveFile;
    std::uint16_t TimerSeconds = 10;
    std::string CurrentFile;
    std::array<std::string, 6> LastFiles; // newest first
    std::int32_t AbortKey = 0;
    std::int32_t PauseKey = 1;
    bool HighSpeedTimer = true;
    bool UseTextDelay = true;
    std::int32_t TextDelay = 1; // microseconds between keys
    std::uint16_t ProgramHotKey = 1;
    std::uint16_t SortMethod = 1;
    bool ReverseSort = false;
    PrintFont PrintListFont;
    bool ShowCategories = true;
    bool ShowActions = true;
    std::array<std::string, 500> Nickname;        // slot i at index i - 1
    std::array<std::int32_t, 500> ListPosition{}; // slot i at index i - 1
    std::int32_t WindowLeft = 0;
    std::int32_t WindowTop = 0;
    std::int32_t WindowWidth = 701;
    std::int32_t WindowHeight = 531;
    bool Maximized = false;
    std::int32_t Col1Width = 100;
    std::int32_t Col2Width = 150;
    std::int32_t Col3Width = 100;
    std::int32_t CategoriesWidth = 133;
    std::int32_t LastCategory = -1;
    std::int32_t CommandsWidth = 153;
    std::int32_t KeyHeight = 78;
    bool AskFileAssociation = true;
    bool AskMacroNickname = true;
};

} // namespace vx

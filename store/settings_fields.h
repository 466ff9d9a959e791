#pragma once
// Every settings value once: its subkey, its name, its field, its default and the range it must lie in.
// Loading, saving and the migration from old settings files all walk these lists with a visitor that
// has three members:
//   boolean(name, field, bool fallback)
//   number(name, field, T fallback, std::int64_t low, std::int64_t high)   for T = std::int32_t,
//   std::uint16_t text(name, field, const std::string& fallback)
// where field is a reference to the ConfigRec member, const when the visitor only reads it.

#include "store/config_rec.h"

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace vx::settings_fields {

enum class Subkey {
    Appearance,
    Dialogs,
    MainWindow,
    Misc,
    Network,
    PrintListFont,
    Editor,
    Scheduler,
    AdvOptions
};

constexpr std::string_view subkeyName(Subkey subkey) {
    switch (subkey) {
    case Subkey::Appearance:
        return "Appearance";
    case Subkey::Dialogs:
        return "Dialogs";
    case Subkey::MainWindow:
        return "Main Window";
    case Subkey::Misc:
        return "Misc";
    case Subkey::Network:
        return "Network";
    case Subkey::PrintListFont:
        return "Print List Font";
    case Subkey::Editor:
        return "Editor";
    case Subkey::Scheduler:
        return "Scheduler";
    case Subkey::AdvOptions:
        return "AdvOptions";
    }
    return {};
}

// The choices of the lists that store a position.
constexpr std::int64_t kDateFormatCount = 40;
constexpr std::int64_t kTimeFormatCount = 21;
constexpr std::int64_t kBreakKeyChoices = 4; // "Abort Key" and "Pause Key"

// Places and sizes of windows: what a window system can show at all. The main window also keeps to the
// screen it is on.
constexpr std::int64_t kLowestCoordinate = -32768;
constexpr std::int64_t kHighestCoordinate = 32767;

template <typename T>
constexpr std::int64_t lowest = std::numeric_limits<T>::min();
template <typename T>
constexpr std::int64_t highest = std::numeric_limits<T>::max();

// Config is ConfigRec for reading into it, const ConfigRec for writing from it.
template <typename Visitor, typename Config>
void visit(Subkey subkey, Visitor& v, Config& c, const ConfigRec& d) {
    using I32 = std::int32_t;
    using U16 = std::uint16_t;
    switch (subkey) {
    case Subkey::Appearance:
        v.boolean("Show Categories", c.ShowCategories, d.ShowCategories);
        v.boolean("Show Actions", c.ShowActions, d.ShowActions);
        break;
    case Subkey::Dialogs:
        v.boolean("Ask File Association", c.AskFileAssociation, d.AskFileAssociation);
        v.boolean("Ask Macro Nickname", c.AskMacroNickname, d.AskMacroNickname);
        break;
    case Subkey::MainWindow:
        v.number("Left", c.WindowLeft, d.WindowLeft, kLowestCoordinate, kHighestCoordinate);
        v.number("Top", c.WindowTop, d.WindowTop, kLowestCoordinate, kHighestCoordinate);
        v.number("Width", c.WindowWidth, d.WindowWidth, 0, kHighestCoordinate);
        v.number("Height", c.WindowHeight, d.WindowHeight, 0, kHighestCoordinate);
        v.boolean("Maximized", c.Maximized, d.Maximized);
        v.number("Col 1", c.Col1Width, d.Col1Width, 0, kHighestCoordinate);
        v.number("Col 2", c.Col2Width, d.Col2Width, 0, kHighestCoordinate);
        v.number("Col 3", c.Col3Width, d.Col3Width, 0, kHighestCoordinate);
        v.number("Categories", c.CategoriesWidth, d.CategoriesWidth, 0, kHighestCoordinate);
        v.number("Last Category", c.LastCategory, d.LastCategory, lowest<I32>, highest<I32>);
        break;
    case Subkey::Misc:
        v.number("Sort Method", c.SortMethod, d.SortMethod, lowest<U16>, highest<U16>);
        v.boolean("Reverse Sort", c.ReverseSort, d.ReverseSort);
        v.number("Program Hot Key", c.ProgramHotKey, d.ProgramHotKey, lowest<U16>, highest<U16>);
        v.number("Last Date Format", c.LastDateFormat, d.LastDateFormat, 0, kDateFormatCount - 1);
        v.number("Last Time Format", c.LastTimeFormat, d.LastTimeFormat, 0, kTimeFormatCount - 1);
        v.boolean("Suppress Zeros in Date", c.SuppressZerosInDate, d.SuppressZerosInDate);
        v.boolean("Suppress Zeros in Time", c.SuppressZerosInTime, d.SuppressZerosInTime);
        v.boolean("Show Date", c.ShowDate, d.ShowDate);
        v.boolean("Use Tray", c.UseTray, d.UseTray);
        v.boolean("Show Editor", c.ShowEditor, d.ShowEditor);
        v.boolean("Use Close", c.UseClose, d.UseClose);
        v.boolean("Disable Screen Saver", c.DisableScreenSaver, d.DisableScreenSaver);
        v.text("Current File", c.CurrentFile, d.CurrentFile);
        v.number("Abort Key", c.AbortKey, d.AbortKey, 0, kBreakKeyChoices - 1);
        v.number("Pause Key", c.PauseKey, d.PauseKey, 0, kBreakKeyChoices - 1);
        v.boolean("High Speed Timer", c.HighSpeedTimer, d.HighSpeedTimer);
        v.boolean("Use Text Delay", c.UseTextDelay, d.UseTextDelay);
        v.number("Text Delay", c.TextDelay, d.TextDelay, 0, highest<I32>);
        for (std::size_t i = 0; i < c.LastFiles.size(); ++i)
            v.text("Last File " + std::to_string(i), c.LastFiles[i], d.LastFiles[i]);
        break;
    case Subkey::Network:
        v.boolean("Network Mode", c.NetworkMode, d.NetworkMode);
        v.boolean("Auto Sync", c.AutoSync, d.AutoSync);
        v.number("Sync Minutes", c.SyncMinutes, d.SyncMinutes, lowest<U16>, highest<U16>);
        break;
    case Subkey::PrintListFont:
        v.number("Color", c.PrintListFont.Color, d.PrintListFont.Color, lowest<I32>, highest<I32>);
        v.text("Font Name", c.PrintListFont.Name, d.PrintListFont.Name);
        v.number("Size", c.PrintListFont.Size, d.PrintListFont.Size, lowest<I32>, highest<I32>);
        v.boolean("Bold", c.PrintListFont.Bold, d.PrintListFont.Bold);
        v.boolean("Italic", c.PrintListFont.Italic, d.PrintListFont.Italic);
        v.boolean("Underline", c.PrintListFont.Underline, d.PrintListFont.Underline);
        v.boolean("Strikeout", c.PrintListFont.Strikeout, d.PrintListFont.Strikeout);
        break;
    case Subkey::Editor:
        v.number("Commands Width", c.CommandsWidth, d.CommandsWidth, 0, kHighestCoordinate);
        v.number("Key Height", c.KeyHeight, d.KeyHeight, 0, kHighestCoordinate);
        break;
    case Subkey::Scheduler:
        v.boolean("Use Wave File", c.UseWaveFile, d.UseWaveFile);
        v.boolean("Wave File Wait", c.WaveFileWait, d.WaveFileWait);
        v.text("Wave File", c.WaveFile, d.WaveFile);
        v.number("Timer Seconds", c.TimerSeconds, d.TimerSeconds, lowest<U16>, highest<U16>);
        break;
    case Subkey::AdvOptions:
        v.boolean("No Mouse Hook", c.NoMouseHook, d.NoMouseHook);
        break;
    }
}

// A number as read, as its field when it lies in [low, high], else the fallback: checked before it is
// narrowed, so 65537 never passes as 1.
template <typename T>
T inRange(std::int64_t value, T fallback, std::int64_t low, std::int64_t high) {
    return value >= low && value <= high ? static_cast<T>(value) : fallback;
}

// The corrections every load ends with.
inline void applyCorrections(ConfigRec& c) {
    if (c.ProgramHotKey > 7)
        c.ProgramHotKey = 0;
    if (c.TimerSeconds == 0 || c.TimerSeconds > 60)
        c.TimerSeconds = 10;
}

} // namespace vx::settings_fields

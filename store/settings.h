#pragma once
// Loading and saving ConfigRec in the registry under "Software\Corvane\Vexaro", per user or, when the
// machine-wide key is writable and its "All Users Same" says so, shared by all users. Every value is
// read with its default; a value outside what its field can hold or what its choices allow reads as its
// default; then "Program Hot Key" above 7 becomes 0 and "Timer Seconds" of 0 or above 60 becomes 10.
//
// On the first start the settings are seeded from "defprefs.vxc" beside the program (or in
// ../share/vexaro/ from it), else from the "Vexaro2.ini" of an old version in the user's Vexaro folder
// (GetWindowsDir).

#include "platform/registry.h"
#include "store/config_rec.h"

#include <optional>
#include <string>
#include <string_view>

namespace vx {

constexpr std::string_view kSettingsKey = "Software\\Corvane\\Vexaro";

// The record with every default, the current file included.
ConfigRec settingsDefaults();

// Where the first start looks for files to take settings from; the defaults are the real places.
struct SettingsSources {
    std::string programDir; // "defprefs.vxc"
    std::string windowsDir; // "Vexaro2.ini" and the files of still older versions
};
SettingsSources defaultSettingsSources();

void LoadSettings(ConfigRec& config);
void LoadSettings(ConfigRec& config, const SettingsSources& sources);
// Writes every part but AdvOptions; true when they were stored. Settings that cannot be stored (no root
// is writable, the disk is full) are told to the user with the system's reason, once for each reason.
bool SaveSettings(ConfigRec& config);

// The machine-wide root when allUsers is set and the key is writable there; else the per-user root
// when writable there; else none (why the per-user root is not, in reason), and every value then reads
// as its default.
std::optional<platform::RootKey> GetSettingsRoot(std::string_view keyPath, bool allUsers,
                                                 std::string* reason = nullptr);

// Puts the settings back to those of a first start: every subkey of the settings key goes from the root
// the settings are kept in (the key's own values, such as the installer's name, stay), then the
// defaults file seeds them as on a first start. False with the reason in error when they could not be
// cleared.
bool RestoreProgramDefaults(std::string* error = nullptr);
// "defprefs.vxc" in the program's folder or the installed share folder; empty when there is none.
std::string findDefaultsFile(const std::string& programDir);

// One part each, for the dialogs that change only that part; true when it was stored, else told as
// SaveSettings tells it.
bool SaveAppearanceSettings(const ConfigRec& config);
bool SaveDialogSettings(const ConfigRec& config);
bool SaveMainWindowSettings(const ConfigRec& config);
bool SaveMiscSettings(const ConfigRec& config);
bool SaveNetworkSettings(const ConfigRec& config);
bool SavePrintListFontSettings(const ConfigRec& config);
bool SaveEditorSettings(const ConfigRec& config);
bool SaveSchedulerSettings(const ConfigRec& config);

} // namespace vx

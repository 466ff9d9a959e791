#pragma once
// The first-start migration from the settings files of older versions. On Linux there is no Windows
// directory and the program's folder is not the user's to write: both are taken to be the user's own
// Vexaro folder (GetWindowsDir), where a user who carries these files over puts them. File names are
// matched without regard to case, as they were where they came from.

#include "store/config_rec.h"
#include "store/settings.h"

#include <string>

namespace vx {

// The path of "Vexaro2.ini" in the folder, empty when there is none.
std::string findOldSettingsFile(const std::string& folder);

// Takes the sections "Misc", "Network", "Print List Font" and "Scheduler" of "Vexaro2.ini" into the
// record and the registry (the current file defaulting to "KEY.vx2" and the font to "Arial"). Before
// that it carries over what the still older version left: the macros of "vexaro.INI" appended to
// "KEY.vx2" as records of the older file format (converted when that file is opened), "KEY.CFG" into
// "KEY.vxe", and "KEY<n>.DAT" renamed to "KEY.<nnn>". Nothing that exists is overwritten.
void MigrateOldSettings(ConfigRec& config, const SettingsSources& sources);

} // namespace vx

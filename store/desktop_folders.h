#pragma once
// Where the program finds and puts files on the desktop, from the XDG base and user directories.
// Every folder path ends with "/".

#include <string>

namespace vx {

// The user's autostart folder when user is set, else the machine-wide one (the user's when there is
// none).
std::string GetStartupDir(bool user);
// The folders shared by all programs and users. An administrator can set them in the machine-wide
// registry ("CommonFilesDir" under "Software\Microsoft\Windows\CurrentVersion", "Common AppData" under
// "...\CurrentVersion\Explorer\Shell Folders"); otherwise $VEXARO_COMMON_FILES or /usr/local/lib/, and
// the first of $XDG_DATA_DIRS or /usr/local/share/.
std::string GetCommonFilesDir();
std::string GetCommonAppDataDir();
// The user's documents folder, or with common the folder shared by all users (the user's own when
// there is none).
std::string GetMyDocumentsDir(bool common);
// The folder of the running program.
std::string GetProgramDir();
// The user's own data folder of Vexaro, where its default macro file lives: $XDG_DATA_HOME/vexaro/,
// else ~/.local/share/vexaro/.
std::string GetUserDataDir();
// What stands for the Windows directory: the user's own Vexaro folder, where the per-user registry hive
// lives ($VEXARO_USER_REGISTRY_DIR, else $XDG_CONFIG_HOME/vexaro/). Settings files of older versions
// are looked for here.
std::string GetWindowsDir();

} // namespace vx

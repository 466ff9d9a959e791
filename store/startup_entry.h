#pragma once
// Starting the program when the user logs in: an XDG autostart entry ("Vexaro 3.desktop") in the user's
// autostart folder, or in the machine-wide one for every user. Older versions named theirs
// "Vexaro.desktop"; both names count when asking whether the program starts, and the older one is
// removed whenever the entry is set.
//
// A machine-wide entry that this user cannot remove is switched off for him by an entry of the same name
// in his own folder that says "Hidden=true", as the autostart rules provide; such an entry counts as no
// entry, and it hides the machine-wide one.

#include <string>
#include <string_view>

namespace vx {

inline constexpr std::string_view kStartupEntryName = "Vexaro 3";
inline constexpr std::string_view kOldStartupEntryName = "Vexaro";

// The entry that starts the program: its command, its icon and its folder as the working folder.
std::string startupEntryText(std::string_view program);

// True when an entry of either name starts the program at log-in for this user.
bool StartupEntryExists();

// Removes the older entry from both folders, then makes or removes "Vexaro 3.desktop": made in the
// machine-wide folder when allUsers is set and that folder can be written, else in the user's. Failures
// are not reported: the next StartupEntryExists tells what stands.
void SetStartupEntry(bool run, bool allUsers);

} // namespace vx

#pragma once
// Macro files (*.vxm and the older *.vx2) open in the program when the user double-clicks them. The
// association is kept twice: as the class keys of the registry store, and for the desktop, where it is
// real: a MIME type for the two extensions (a shared-mime-info package in the user's data folder), a
// desktop entry that starts the program with "/F" and the file, and that entry made the default for the
// type. Associated means both stand and our entry is the desktop's default.

#include <filesystem>
#include <string>
#include <string_view>

namespace vx {

inline constexpr std::string_view kMacroMimeType = "application/x-vexaro-macro";
inline constexpr std::string_view kMacroDesktopEntry = "vexaro.desktop";
inline constexpr std::string_view kMacroClassName = "Vexaro.multi";
inline constexpr std::string_view kMacroClassText = "Vexaro Macro file";

// The user's data folder: $XDG_DATA_HOME, else ~/.local/share.
std::filesystem::path userDataFolder();
// The program the association starts: vexaro in the running program's folder.
std::string associatedProgram();

// The shared-mime-info package that names the type and its two extensions.
std::string macroMimePackage();
// The desktop entry that opens a macro file with the program.
std::string macroDesktopEntry(std::string_view program);
// A word of a desktop entry's command line, quoted and escaped as the desktop entry format asks.
std::string desktopExecWord(std::string_view word);

bool IsAssociated();

struct AssociationResult {
    enum Kind { Done, NoPermission, Failed } kind = Done;
    std::string error; // Failed: what went wrong
};
// Writes what is missing or different (nothing when all stands) and makes our entry the default.
AssociationResult AssociateFiles();
// What the user is told when the association could not be made; empty after Done.
std::string associationFailureText(const AssociationResult& result);

} // namespace vx

#pragma once
// The program's command line: the switches, in the order given, as the main window applies them.
// Arguments are taken as the shell split them; a path given to /F or /IC runs over the following
// arguments (a path with blanks, unquoted) up to the next argument that is one of the switches.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

struct CommandParam {
    enum Kind {
        BrowseMode,
        AutoSync,
        BrowseAllMode,
        NoGuide,
        OpenFile,
        NetworkMode,
        ProgramHotKey,
        SyncMinutes
    };
    Kind kind;
    std::string path; // OpenFile
    int value = 0;    // ProgramHotKey 0..7, SyncMinutes 1..98
    friend bool operator==(const CommandParam&, const CommandParam&) = default;
};

struct CommandLine {
    std::vector<CommandParam> params;          // in the order given
    std::optional<std::string> importSettings; // /IC
    bool hide = false;                         // "/HIDE" anywhere
};

// args: the arguments after the program name.
CommandLine ParseCommandLine(std::span<const std::string> args);

// A macro file named relative to the current folder, made absolute: the folder changes (a macro's
// change of folder, the next start from elsewhere), the file must not.
std::string absoluteFileName(std::string_view name);

} // namespace vx

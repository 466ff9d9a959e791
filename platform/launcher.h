#pragma once
// Starting programs and opening documents or addresses, as the shell's "open" verb did. No word of a
// caller's text is ever run by a shell.

#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace vx::platform {

class Launcher {
public:
    virtual ~Launcher() = default;
    // An executable path or a program name found on PATH is started detached, its parameters split by
    // shell-word rules; anything else (a document, an address) goes to the desktop's opener as one
    // argument. False when nothing could be started.
    virtual bool shellOpen(std::string_view target, std::string_view parameters,
                           std::string_view workDir) = 0;
    // A program named by its full path, started detached with exactly these arguments. Path, arguments
    // and folder are the system's own bytes (a file name as the system spells it, an argument as a
    // program received it) and go on unchanged, never read as macro text nor split. False when it is
    // no executable file or could not be started.
    virtual bool startProgram(std::string_view program, std::span<const std::string> arguments,
                              std::string_view workDir) = 0;
    // shellOpen for a document or an address, and `ended` is told the exit status of what was started
    // for it (the desktop's opener, which starts the browser) once it ends, on a thread of its own: a
    // status other than 0 means nothing was opened. False when nothing could be started (`ended` is
    // never called then).
    virtual bool openWatched(std::string_view target, std::function<void(int status)> ended) = 0;
};

Launcher& launcher();

} // namespace vx::platform

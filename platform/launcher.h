#pragma once
// Starting programs and opening documents or addresses, as the shell's "open" verb did. No word of a
// caller's text is ever run by a shell.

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
};

Launcher& launcher();

} // namespace vx::platform

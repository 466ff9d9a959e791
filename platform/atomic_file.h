#pragma once
// Replacing a file so that it is always either the old or the new one: the text goes to a temporary
// file beside the target, is synced, and is renamed over it; then the folder is synced so the rename
// itself survives a power cut.

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace vx::platform {

// Writes all of text to fd, going on after a signal interrupts; false on an error or a full disk.
// Only write(2) is called, so the crash handler may use it too.
bool writeAll(int fd, std::string_view text);

// false with the system's reason in error; the old file is then untouched and no temporary file stays.
bool writeFileAtomically(const std::filesystem::path& target, std::string_view contents, mode_t mode,
                         std::string* error = nullptr);

} // namespace vx::platform

#pragma once
// Replacing a file so that it is always either the old or the new one: the text goes to a temporary
// file beside the target, is synced, and is renamed over it; then the folder is synced so the rename
// itself survives a power cut.

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace vx::platform {

// false with the system's reason in error; the old file is then untouched and no temporary file stays.
bool writeFileAtomically(const std::filesystem::path& target, std::string_view contents, mode_t mode,
                         std::string* error = nullptr);

} // namespace vx::platform

#pragma once
// Probes that tell whether the program may write somewhere: a registry key (through the registry store,
// so a read-only hive folder or file system answers no) and a folder (by trying it).

#include "platform/registry.h"

#include <string>
#include <string_view>

namespace vx {

// A key that does not exist yet is created, and the answer is whether that worked (the key stays).
// An existing key answers whether a value could be stored in it, without storing one. When not, the
// system's reason goes to reason.
bool CanWriteRegKey(std::string_view keyPath, platform::RootKey root, std::string* reason = nullptr);

// Creates a probe file with a new random name of 40 hexadecimal digits (never one that exists, so a
// file of the user's is never touched) and removes it; true when the creation succeeded.
bool CanWriteDir(std::string_view folder);

} // namespace vx

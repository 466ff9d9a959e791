#pragma once
// Runs a piece of a test where a folder can be made a full or a read-only file system, as a user's
// disk fills up or is mounted read-only, without touching the machine's: a child process with mounts of
// its own (a user namespace of its own as well when the test does not run as root) mounts a small
// tmpfs over the folder.

#include <cstddef>
#include <functional>
#include <string>

namespace vx::test {

// The exit code of body, run in a child process with mounts of its own; -1 when the child died,
// kNoOwnMounts when the system gives the test no mounts of its own.
constexpr int kNoOwnMounts = 78;
int runWithOwnMounts(const std::function<int()>& body);

// In such a child: a new, empty tmpfs of `bytes` over the folder (what was there is hidden while it
// is mounted); false when it could not be mounted.
bool mountSmallFileSystem(const std::string& folder, std::size_t bytes);
// In such a child: fills the file system the folder is on with a file of its own, to the last byte.
bool fillUp(const std::string& folder);
// In such a child: the file system mounted over the folder becomes read-only.
bool remountReadOnly(const std::string& folder);

} // namespace vx::test

#pragma once
// Runs a piece of a test where permission bits really hold. Tests may run as root, whom a read-only
// folder does not stop; then the piece runs in a child process that has dropped to the user "nobody".

#include <functional>

namespace vx::test {

// The exit code of body, run in a child process (as nobody when the test runs as root); -1 when the
// child died, kCannotDropRights when root could not give up its rights. Anything body needs to reach
// must be open to that user.
constexpr int kCannotDropRights = 77;
int runUnprivileged(const std::function<int()>& body);

} // namespace vx::test

#pragma once
// Who a user id is, as the user reads it.

#include <sys/types.h>

#include <string>

namespace vx::platform {

// The login name of the user, or "user <id>" for an id the system has no name for.
std::string userName(uid_t uid);

} // namespace vx::platform

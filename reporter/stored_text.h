#pragma once
// Text that faultpost reads from files and the registry: UTF-8 as faultpost and Vexaro write it, or
// Windows-1252 where an older program or a person wrote it.

#include <string>
#include <string_view>

namespace vx::reporter {

// Bytes that are valid UTF-8 unchanged; anything else read as Windows-1252 and given as UTF-8.
std::string asUtf8(std::string_view bytes);

} // namespace vx::reporter

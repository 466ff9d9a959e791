#pragma once
// The desktop's clipboard text, as Windows-1252 bytes.

#include <string>
#include <string_view>

namespace vx::platform {

class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual void setText(std::string_view text) = 0;
    virtual std::string text() = 0;
};

Clipboard& clipboard();

} // namespace vx::platform

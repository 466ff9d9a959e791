#include "platform/wave_header.h"

#include <string_view>

namespace vx::platform {
namespace {

std::uint32_t le32(std::span<const std::uint8_t> b, std::size_t at) {
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}

std::uint16_t le16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

bool idIs(std::span<const std::uint8_t> b, std::size_t at, std::string_view id) {
    for (std::size_t i = 0; i < 4; ++i)
        if (b[at + i] != static_cast<std::uint8_t>(id[i]))
            return false;
    return true;
}

} // namespace

bool isRiffWave(std::span<const std::uint8_t> head) {
    if (head.size() < 12 || !idIs(head, 0, "RIFF") || !idIs(head, 8, "WAVE"))
        return false;
    std::size_t at = 12;
    while (at + 8 <= head.size()) {
        const std::uint64_t size = le32(head, at + 4);
        if (idIs(head, at, "data"))
            return false; // sound data before its format
        if (idIs(head, at, "fmt ")) {
            if (size < 16 || at + 8 + 16 > head.size())
                return false;
            const std::size_t f = at + 8;
            const std::uint16_t formatTag = le16(head, f);
            const std::uint16_t channels = le16(head, f + 2);
            const std::uint32_t rate = le32(head, f + 4);
            const std::uint16_t blockAlign = le16(head, f + 12);
            return formatTag != 0 && channels >= 1 && channels <= 64 && rate != 0 && blockAlign != 0;
        }
        at += 8 + size + (size & 1); // chunks are padded to an even length
    }
    return false;
}

} // namespace vx::platform

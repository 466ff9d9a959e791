#pragma once
// Building blocks of the fixed-layout records that live on disk and in shared memory: unaligned
// little-endian integers and doubles, short strings (a length byte and up to N characters) and
// arrays indexed from 1 as the macro slots are. Every type has alignment 1, so a record made of them
// has exactly the layout its offsets say, without a packing pragma.

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace vx {

static_assert(std::endian::native == std::endian::little, "records are stored little-endian");

template <typename T>
struct Packed {
    std::array<std::uint8_t, sizeof(T)> bytes{};

    operator T() const {
        T v;
        std::memcpy(&v, bytes.data(), sizeof v);
        return v;
    }
    Packed& operator=(T v) {
        std::memcpy(bytes.data(), &v, sizeof v);
        return *this;
    }
};

using U16 = Packed<std::uint16_t>;
using I16 = Packed<std::int16_t>;
using U32 = Packed<std::uint32_t>;
using I32 = Packed<std::int32_t>;
using F64 = Packed<double>;

// A length byte followed by up to N characters. Bytes behind the length are ignored; a length byte
// larger than N is read as N.
template <std::size_t N>
struct ShortString {
    std::uint8_t length = 0;
    std::array<char, N> chars{};

    std::string_view view() const { return {chars.data(), std::min<std::size_t>(length, N)}; }
    std::string str() const { return std::string(view()); }
    operator std::string_view() const { return view(); }
    // Longer texts are cut to N characters.
    ShortString& operator=(std::string_view text) {
        const std::size_t n = std::min(text.size(), N);
        std::copy_n(text.data(), n, chars.data()); // an empty view may have no data at all
        length = static_cast<std::uint8_t>(n);
        return *this;
    }
};

// N elements numbered 1..N, as the macro slots are.
template <typename E, std::size_t N>
struct SlotArray {
    std::array<E, N> items{};

    E& operator[](int slot) {
        assert(slot >= 1 && static_cast<std::size_t>(slot) <= N);
        return items[static_cast<std::size_t>(slot - 1)];
    }
    const E& operator[](int slot) const {
        assert(slot >= 1 && static_cast<std::size_t>(slot) <= N);
        return items[static_cast<std::size_t>(slot - 1)];
    }
    static constexpr int size() { return static_cast<int>(N); }
};

// A NUL-terminated text in a fixed array; reading stops at the array's end when the NUL is missing.
template <std::size_t N>
std::string_view fixedText(const std::array<char, N>& chars) {
    const auto* end = std::find(chars.begin(), chars.end(), '\0');
    return {chars.data(), static_cast<std::size_t>(end - chars.begin())};
}

} // namespace vx

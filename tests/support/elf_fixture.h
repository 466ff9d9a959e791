#pragma once
// Small ELF images made in memory for the version block reader: a header, one note area and a section
// or program header table that points at it, in the 64- or 32-bit form.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vx::test {

using Bytes = std::vector<std::uint8_t>;

inline void putLe(Bytes& out, std::uint64_t value, int width) {
    for (int i = 0; i < width; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}
inline void pad4(Bytes& out) {
    while (out.size() % 4)
        out.push_back(0);
}

// A version block: the fixed record, the string values and an icon.
inline Bytes versionBlock(std::uint16_t major, std::uint16_t minor, std::uint16_t release,
                          std::uint16_t build, std::uint32_t flags,
                          const std::vector<std::pair<std::string, std::string>>& strings,
                          const Bytes& icon = {}) {
    Bytes out;
    putLe(out, 1, 4);
    putLe(out, 12, 4);
    for (std::uint16_t n : {major, minor, release, build})
        putLe(out, n, 2);
    putLe(out, flags, 4);
    for (const auto& [name, value] : strings) {
        const std::string text = name + '\0' + value;
        putLe(out, 2, 4);
        putLe(out, text.size(), 4);
        out.insert(out.end(), text.begin(), text.end());
        pad4(out);
    }
    if (!icon.empty()) {
        putLe(out, 3, 4);
        putLe(out, icon.size(), 4);
        out.insert(out.end(), icon.begin(), icon.end());
        pad4(out);
    }
    return out;
}

// One note: sizes, type, owner name with its NUL, description.
inline Bytes note(std::string_view owner, std::uint32_t type, const Bytes& desc) {
    Bytes out;
    putLe(out, owner.size() + 1, 4);
    putLe(out, desc.size(), 4);
    putLe(out, type, 4);
    out.insert(out.end(), owner.begin(), owner.end());
    out.push_back(0);
    pad4(out);
    out.insert(out.end(), desc.begin(), desc.end());
    pad4(out);
    return out;
}

struct ElfOptions {
    bool wide = true;                  // ELFCLASS64, else ELFCLASS32
    bool useSegments = false;          // a program header table instead of sections
    std::uint64_t noteOffsetShift = 0; // added to the note area's recorded offset (to point outside)
};

// An ELF file with the notes as its only note area.
inline Bytes elfWithNotes(const Bytes& notes, const ElfOptions& o = {}) {
    const int word = o.wide ? 8 : 4;
    const std::size_t headerSize = o.wide ? 64 : 52;
    const std::size_t entrySize = o.useSegments ? (o.wide ? 56 : 32) : (o.wide ? 64 : 40);
    const std::size_t entries = o.useSegments ? 1 : 2; // sections: the null section, then the note
    const std::size_t notesAt = headerSize;
    std::size_t tableAt = notesAt + notes.size();
    tableAt = (tableAt + 7) & ~std::size_t(7);

    Bytes out = {0x7f, 'E', 'L', 'F', static_cast<std::uint8_t>(o.wide ? 2 : 1), 1, 1, 0};
    out.resize(16, 0);
    putLe(out, 3, 2);  // ET_DYN
    putLe(out, 62, 2); // x86-64
    putLe(out, 1, 4);
    putLe(out, 0, word);                           // entry
    putLe(out, o.useSegments ? tableAt : 0, word); // phoff
    putLe(out, o.useSegments ? 0 : tableAt, word); // shoff
    putLe(out, 0, 4);                              // flags
    putLe(out, headerSize, 2);                     // ehsize
    putLe(out, o.useSegments ? entrySize : 0, 2);  // phentsize
    putLe(out, o.useSegments ? entries : 0, 2);    // phnum
    putLe(out, o.useSegments ? 0 : entrySize, 2);  // shentsize
    putLe(out, o.useSegments ? 0 : entries, 2);    // shnum
    putLe(out, 0, 2);                              // shstrndx
    out.insert(out.end(), notes.begin(), notes.end());
    out.resize(tableAt, 0);
    const std::uint64_t offset = notesAt + o.noteOffsetShift;
    if (o.useSegments) {
        putLe(out, 4, 4); // PT_NOTE
        if (o.wide) {
            putLe(out, 4, 4); // flags
            putLe(out, offset, 8);
            putLe(out, 0, 8);
            putLe(out, 0, 8);
            putLe(out, notes.size(), 8);
            putLe(out, notes.size(), 8);
            putLe(out, 4, 8);
        } else {
            putLe(out, offset, 4);
            putLe(out, 0, 4);
            putLe(out, 0, 4);
            putLe(out, notes.size(), 4);
            putLe(out, notes.size(), 4);
            putLe(out, 4, 4);
            putLe(out, 4, 4);
        }
    } else {
        out.resize(out.size() + entrySize, 0); // the null section
        putLe(out, 0, 4);                      // name
        putLe(out, 7, 4);                      // SHT_NOTE
        putLe(out, 2, word);
        putLe(out, 0, word);
        putLe(out, offset, word);
        putLe(out, notes.size(), word);
        putLe(out, 0, 4);
        putLe(out, 0, 4);
        putLe(out, 4, word);
        putLe(out, 0, word);
    }
    return out;
}

} // namespace vx::test

#pragma once
// Macro files with categories, written byte by byte for the tests of the main window's views.

#include "tests/store/macro_file_fixture.h"

#include <vector>

namespace vx::test {

// A file of `macros` after a category table given as (name, id, parent) records.
struct FixtureCategory {
    QByteArray name;
    std::int32_t id;
    std::int32_t parent = -1;
};
inline FileBytes fileWith(const std::vector<FixtureCategory>& categories,
                          const std::vector<FixtureMacro>& macros) {
    const auto c = static_cast<qsizetype>(categories.size());
    FileBytes f = headerBytes(0, static_cast<std::uint32_t>(c), static_cast<std::uint32_t>(macros.size()));
    for (qsizetype i = 0; i < c; ++i)
        putCategory(f, i, categories[static_cast<std::size_t>(i)].name,
                    categories[static_cast<std::size_t>(i)].id,
                    categories[static_cast<std::size_t>(i)].parent);
    for (std::size_t i = 0; i < macros.size(); ++i)
        putMacro(f, fixtureRecordAt(c, static_cast<qsizetype>(i) + 1), macros[i]);
    f.fill(fixtureRecordAt(c, static_cast<qsizetype>(macros.size()) + 1));
    f.u32(6, static_cast<std::uint32_t>(f.bytes.size()));
    return f;
}

inline FixtureMacro fixtureMacro(const QByteArray& nickname, std::uint32_t category = 0,
                                 std::uint16_t hotKey = 5) {
    FixtureMacro m;
    m.nickname = nickname;
    m.category = category;
    m.hotKey = hotKey;
    return m;
}

} // namespace vx::test

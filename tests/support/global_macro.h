#pragma once
// A macro record as most tests need one: enabled, global, on a hot key named as the user reads it.

#include "store/hot_keys.h"
#include "store/macro_record.h"

#include <string_view>

namespace vx::test {

inline MacroRecord globalMacro(std::string_view nickname, std::string_view key, std::string_view text) {
    MacroRecord r{};
    r.Nickname = nickname;
    r.HotKey = *hotKeyCodeOf(key);
    r.Scope = ScopeGlobal;
    r.Enabled = 1;
    r.setText(text);
    return r;
}

} // namespace vx::test

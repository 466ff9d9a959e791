#include "editor/desktop_hot_keys.h"

#include "platform/hot_key_probe.h"

#include <vector>

namespace vx {

HotKeySet desktopHotKeys(const HookShare& share, const HotKeySet& refusedToHook) {
    const HotKeySet hookTakes = hookWantedCodes(share);
    std::vector<platform::KeyCombination> combinations;
    std::vector<std::size_t> codes;
    for (std::size_t code = 0; code < hookTakes.size(); ++code) {
        if (hookTakes[code])
            continue;
        const HotKeyPress press = hotKeyPressOf(static_cast<std::uint16_t>(code));
        combinations.push_back({press.vk, (press.mods & kModCtrl) != 0, (press.mods & kModAlt) != 0,
                                (press.mods & kModShift) != 0, (press.mods & kModWin) != 0});
        codes.push_back(code);
    }
    const std::vector<bool> held = platform::hotKeyProbe().heldByOthers(combinations);
    HotKeySet desktop = refusedToHook & hookTakes;
    for (std::size_t i = 0; i < codes.size() && i < held.size(); ++i)
        if (held[i])
            desktop.set(codes[i]);
    return desktop;
}

} // namespace vx

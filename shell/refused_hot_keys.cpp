#include "shell/refused_hot_keys.h"

#include "store/message_box.h"

#include <vector>

namespace vx {

namespace {
// The hook reports what one change of its grabs found at once: the notice waits a moment to name them all.
constexpr auto kGather = std::chrono::milliseconds(100);
// A notice held back (a macro plays) is tried again this often.
constexpr auto kRetry = std::chrono::milliseconds(500);
} // namespace

std::string refusedHotKeysNotice(std::span<const std::uint16_t> codes) {
    if (codes.size() == 1)
        return std::string(hotKeyName(codes[0])) +
               " is held by the desktop: another program takes this key for itself, so macros on it cannot "
               "play.\r\nChoose another hot key for them, or free the key in the program that holds it.";
    std::string text = "These hot keys are held by the desktop: other programs take them for themselves, so "
                       "macros on them cannot play.\r\n";
    for (const std::uint16_t code : codes)
        text += std::string(hotKeyName(code)) + "\r\n";
    return text + "Choose other hot keys for them, or free the keys in the programs that hold them.";
}

RefusedHotKeys::RefusedHotKeys(const HookShare& share, std::function<bool()> mayTell,
                               std::function<WindowHandle()> owner, QObject* parent)
    : QObject(parent), m_share(share), m_mayTell(std::move(mayTell)), m_owner(std::move(owner)) {
    m_timer.setSingleShot(true);
    m_timer.callOnTimeout(this, [this] { tell(); });
}

void RefusedHotKeys::hookReport(WParam code, LParam held) {
    if (code >= kHotKeyCount)
        return;
    m_refused[code] = held != 0;
    // The activation key, or a key no macro uses any more, is no macro's.
    if (held == 0 || m_told[code] || m_share.HotKeyInUse[code] != 1)
        return;
    m_pending.set(code);
    if (!m_timer.isActive() && !m_telling)
        m_timer.start(kGather);
}

void RefusedHotKeys::tell() {
    if (!m_mayTell()) {
        m_timer.start(kRetry);
        return;
    }
    HotKeySet now = m_pending & m_refused & ~m_told;
    m_pending.reset();
    std::vector<std::uint16_t> codes;
    for (std::size_t code = 0; code < now.size(); ++code) {
        if (now[code] && m_share.HotKeyInUse[code] == 1)
            codes.push_back(static_cast<std::uint16_t>(code));
        else
            now.reset(code);
    }
    if (codes.empty())
        return;
    m_told |= now;
    m_telling = true;
    ShowMessageBox(m_owner(), refusedHotKeysNotice(codes), "Vexaro", mb::Ok | mb::IconWarning);
    m_telling = false;
    // Keys refused while the box was up.
    if (m_pending.any())
        m_timer.start(kGather);
}

} // namespace vx

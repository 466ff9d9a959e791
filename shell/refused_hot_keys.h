#pragma once
// The hot keys the hook library could not take because another program holds them (the desktop keeps
// them), as the hook reports them, and the notice that tells the user, once for each key, that macros on
// it cannot play: nothing else would say why pressing the key does nothing.

#include "platform/win_types.h"
#include "store/hook_share.h"
#include "store/hot_keys.h"

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace vx {

// The notice for keys that macros use and the desktop holds, naming each (Windows-1252, CR LF breaks).
std::string refusedHotKeysNotice(std::span<const std::uint16_t> codes);

class RefusedHotKeys final : public QObject {
public:
    // mayTell: whether a box may come up now (not while a macro plays into a window or a capture
    // records); owner: the window the box stands on, 0 for none.
    RefusedHotKeys(const HookShare& share, std::function<bool()> mayTell, std::function<WindowHandle()> owner,
                   QObject* parent = nullptr);

    // A report of the hook library (kHookRefusedMessage): held 1 when another program holds the code's
    // combination, 0 when the hook holds it now.
    void hookReport(WParam code, LParam held);
    // The codes the hook found held by other programs.
    const HotKeySet& refused() const { return m_refused; }

private:
    void tell();

    const HookShare& m_share;
    std::function<bool()> m_mayTell;
    std::function<WindowHandle()> m_owner;
    HotKeySet m_refused, m_pending, m_told;
    QTimer m_timer;
    bool m_telling = false;
};

} // namespace vx

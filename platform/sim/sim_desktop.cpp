#include "platform/sim/sim_desktop.h"

#include "platform/alt_code.h"
#include "platform/sim/sim_layouts.h"
#include "platform/text_codec.h"

#include <QCoreApplication>
#include <QTimeZone>

#include <algorithm>
#include <filesystem>
#include <utility>

namespace vx::sim {

class Desktop::SimMessageWindow final : public platform::MessageWindow {
public:
    SimMessageWindow(Desktop& desktop, WindowHandle handle) : m_desktop(desktop), m_handle(handle) {}
    ~SimMessageWindow() override { m_desktop.m_messageWindows.erase(m_handle); }
    WindowHandle handle() const override { return m_handle; }

private:
    Desktop& m_desktop;
    WindowHandle m_handle;
};

Desktop& Desktop::instance() {
    static Desktop desktop;
    return desktop;
}

void Desktop::reset() {
    m_windows.clear();
    m_stack.clear();
    m_foreground = m_focus = 0;
    m_nextHandle = 0x1000;
    m_screen = {1024, 768};
    m_layout = Layout::Us;
    m_capsLock = false;
    m_noSpareKeys = false;
    m_leftOut = 0;
    m_down.fill(false);
    m_injected.fill(false);
    m_injectedExt.fill(false);
    m_altDigits.clear();
    m_altCodeActive = false;
    m_events.clear();
    m_monotonic = std::chrono::seconds(1000);
    m_monoAtBase = m_monotonic;
    m_localBase = QDateTime(QDate(2004, 2, 29), QTime(9, 5, 7));
    m_pumpStep = std::chrono::milliseconds(1);
    m_pumpHook = nullptr;
    m_sleepHook = nullptr;
    m_pumpCount = 0;
    m_pumpsQtEvents = false;
    m_queue.clear();
    // Message windows are owned by their creators and unregister themselves.
    m_clipboard.clear();
    m_clipboardUnicode.reset();
    m_clipboardBusy = false;
    m_started.clear();
    m_startHook = nullptr;
    m_openerStatus = 0;
    m_sounds.clear();
    m_beeps = 0;
    m_screenSaverInhibited = false;
    m_heldByOthers.clear();
    m_probes = 0;
}

// ---------------------------------------------------------------- windows

WindowHandle Desktop::createWindow(std::string title, WindowHandle parent) {
    const WindowHandle handle = m_nextHandle++;
    SimWindow w;
    w.handle = handle;
    w.title = std::move(title);
    w.parent = parent;
    m_windows.emplace(handle, std::move(w));
    if (parent == 0)
        m_stack.push_back(handle); // new windows start behind the others until activated
    return handle;
}

void Desktop::destroyWindow(WindowHandle window) {
    std::vector<WindowHandle> children;
    for (const auto& [h, w] : m_windows)
        if (w.parent == window)
            children.push_back(h);
    for (WindowHandle child : children)
        destroyWindow(child);
    m_windows.erase(window);
    std::erase(m_stack, window);
    if (m_focus == window || topLevelOf(m_focus) == 0)
        m_focus = 0;
    if (m_foreground == window) {
        m_foreground = 0;
        m_focus = 0;
    }
}

SimWindow* Desktop::find(WindowHandle window) {
    const auto it = m_windows.find(window);
    return it == m_windows.end() ? nullptr : &it->second;
}

void Desktop::setTitle(WindowHandle window, std::string title) {
    if (auto* w = find(window))
        w->title = std::move(title);
}

WindowHandle Desktop::topLevelOf(WindowHandle window) {
    for (int depth = 0; depth < 64; ++depth) {
        const SimWindow* w = find(window);
        if (!w)
            return 0;
        if (w->parent == 0)
            return window;
        window = w->parent;
    }
    return 0;
}

void Desktop::raise(WindowHandle topLevel) {
    std::erase(m_stack, topLevel);
    m_stack.insert(m_stack.begin(), topLevel);
}

void Desktop::setForeground(WindowHandle window) {
    const WindowHandle top = topLevelOf(window);
    if (!top)
        return;
    SimWindow& w = *find(top);
    w.minimized = false;
    w.visible = true;
    raise(top);
    m_foreground = top;
    m_focus = window;
}

QString Desktop::typedText(WindowHandle window) {
    const SimWindow* w = find(window);
    return w ? w->text : QString();
}

WindowHandle Desktop::foregroundWindow() {
    return find(m_foreground) ? m_foreground : 0;
}

WindowHandle Desktop::focusWindow() {
    return find(m_focus) ? m_focus : foregroundWindow();
}

WindowHandle Desktop::findWindowByTitle(std::string_view title) {
    if (title.empty())
        return 0;
    const std::string wanted = upperCp1252(title);
    for (WindowHandle h : m_stack)
        if (upperCp1252(find(h)->title) == wanted)
            return h;
    return 0;
}

std::string Desktop::windowText(WindowHandle window, std::size_t maxChars) {
    const SimWindow* w = find(window);
    if (!w || maxChars == 0)
        return {};
    return w->title.substr(0, maxChars - 1); // the buffer holds the terminating zero too
}

WindowHandle Desktop::parentWindow(WindowHandle window) {
    const SimWindow* w = find(window);
    return w ? w->parent : 0;
}

bool Desktop::isMinimized(WindowHandle window) {
    const SimWindow* w = find(window);
    return w && w->minimized;
}

bool Desktop::isVisible(WindowHandle window) {
    const SimWindow* w = find(window);
    return w && w->visible;
}

void Desktop::showWindow(WindowHandle window, ShowCommand command) {
    SimWindow* w = find(window);
    if (!w)
        return;
    switch (command) {
    case ShowCommand::Hide:
        w->visible = false;
        break;
    case ShowCommand::Minimize:
        w->minimized = true;
        break;
    case ShowCommand::Restore:
    case ShowCommand::ShowNormal:
        w->minimized = false;
        w->visible = true;
        break;
    case ShowCommand::Show:
        w->visible = true;
        break;
    }
    if ((command == ShowCommand::Hide || command == ShowCommand::Minimize) && m_foreground == window) {
        m_foreground = 0;
        m_focus = 0;
        for (WindowHandle h : m_stack) {
            const SimWindow& other = *find(h);
            if (h != window && other.visible && !other.minimized) {
                m_foreground = m_focus = h;
                break;
            }
        }
    }
}

bool Desktop::activate(WindowHandle window) {
    const WindowHandle top = topLevelOf(window);
    if (!top || find(top)->refusesActivation || find(window)->refusesActivation)
        return false;
    setForeground(window);
    return true;
}

bool Desktop::passFocus(WindowHandle from, WindowHandle to) {
    if (!from || topLevelOf(focusWindow()) != topLevelOf(from))
        return false;
    return activate(to);
}

bool Desktop::setWindowPos(WindowHandle window, int x, int y, int cx, int cy, std::uint32_t flags) {
    SimWindow* w = find(window);
    if (!w)
        return false;
    Rect r = w->rect;
    if (!(flags & SWP_NOMOVE)) {
        r = {x, y, x + r.width(), y + r.height()};
    }
    if (!(flags & SWP_NOSIZE)) {
        r.right = r.left + cx;
        r.bottom = r.top + cy;
    }
    w->rect = r;
    if (!(flags & SWP_NOZORDER) && w->parent == 0)
        raise(window);
    return true;
}

Rect Desktop::windowRect(WindowHandle window) {
    const SimWindow* w = find(window);
    return w ? w->rect : Rect{};
}

// ---------------------------------------------------------------- keyboard

void Desktop::setPhysicalKeyDown(std::uint8_t vk, bool down) {
    m_down[vk] = down;
}

bool Desktop::anyDown(std::initializer_list<std::uint8_t> keys) const {
    return std::any_of(keys.begin(), keys.end(), [this](std::uint8_t k) { return m_down[k]; });
}

std::int16_t Desktop::vkKeyScan(char ch) {
    return layoutScan(m_layout, ch);
}

std::int16_t Desktop::asyncKeyState(int vk) {
    if (vk < 0 || vk > 255)
        return 0;
    bool down = m_down[static_cast<std::size_t>(vk)];
    if (vk == vk::Shift)
        down = down || anyDown({vk::LShift, vk::RShift});
    else if (vk == vk::Control)
        down = down || anyDown({vk::LControl, vk::RControl});
    else if (vk == vk::Menu)
        down = down || anyDown({vk::LMenu, vk::RMenu});
    return down ? static_cast<std::int16_t>(0x8000) : 0;
}

void Desktop::deliverChar(char32_t ch) {
    SimWindow* w = find(focusWindow());
    if (!w)
        return;
    if (ch == U'\b') {
        if (!w->text.isEmpty())
            w->text.chop(1);
        return;
    }
    w->text.append(QString::fromUcs4(&ch, 1));
}

void Desktop::typeKey(std::uint8_t vk, bool extended) {
    const bool ctrl = anyDown({vk::Control, vk::LControl, vk::RControl});
    const bool alt = anyDown({vk::Menu, vk::LMenu, vk::RMenu});
    const bool shift = anyDown({vk::Shift, vk::LShift, vk::RShift});

    if (ctrl && alt) {
        if (const char32_t c = layoutChar(m_layout, vk, Level::AltGr))
            deliverChar(c);
        return;
    }
    if (ctrl) {
        if (vk == 'V' && !shift) {
            SimWindow* w = find(focusWindow());
            if (w)
                w->text.append(fromCp1252(m_clipboard));
        }
        return;
    }
    if (alt)
        return; // a menu accelerator, no text
    if (vk == vk::Insert && shift && extended) {
        // A window of a toolkit pastes the clipboard.
        if (SimWindow* w = find(focusWindow()))
            w->text.append(fromCp1252(m_clipboard));
        return;
    }

    switch (vk) {
    case vk::Return:
        deliverChar(U'\n');
        return;
    case vk::Tab:
        deliverChar(U'\t');
        return;
    case vk::Back:
        deliverChar(U'\b');
        return;
    default:
        break;
    }
    if (vk >= vk::Numpad0 && vk <= vk::Numpad0 + 9 && !extended) {
        deliverChar(static_cast<char32_t>(U'0' + (vk - vk::Numpad0)));
        return;
    }
    switch (vk) {
    case vk::Multiply:
        deliverChar(U'*');
        return;
    case vk::Add:
        deliverChar(U'+');
        return;
    case vk::Subtract:
        deliverChar(U'-');
        return;
    case vk::Decimal:
        deliverChar(U'.');
        return;
    case vk::Divide:
        deliverChar(U'/');
        return;
    default:
        break;
    }
    const bool letter = vk >= 'A' && vk <= 'Z';
    const bool upper = shift != (letter && m_capsLock);
    const char32_t c = layoutChar(m_layout, vk, upper ? Level::Shift : Level::Base);
    if (c)
        deliverChar(c);
}

void Desktop::keybdEvent(std::uint8_t vk, std::uint8_t scan, std::uint32_t flags) {
    const bool up = (flags & KEYEVENTF_KEYUP) != 0;
    const bool extended = (flags & KEYEVENTF_EXTENDEDKEY) != 0;
    m_events.push_back({vk, scan, flags, focusWindow(), 0});

    const bool isAlt = vk == vk::Menu || vk == vk::LMenu || vk == vk::RMenu;
    if (!up) {
        m_down[vk] = true;
        m_injected[vk] = true;
        m_injectedExt[vk] = extended;
        if (vk == vk::Capital)
            m_capsLock = !m_capsLock;
        if (isAlt) {
            m_altDigits.clear();
            m_altCodeActive = true;
            return;
        }
        const bool keypadDigit = vk >= vk::Numpad0 && vk <= vk::Numpad0 + 9 && !extended;
        if (m_altCodeActive && keypadDigit && !anyDown({vk::Control, vk::LControl, vk::RControl})) {
            m_altDigits.push_back(static_cast<char>('0' + (vk - vk::Numpad0)));
            return;
        }
        m_altCodeActive = false;
        m_altDigits.clear();
        typeKey(vk, extended);
        return;
    }
    m_down[vk] = false;
    m_injected[vk] = false;
    if (isAlt && m_altCodeActive) {
        if (const auto typed = platform::decodeAltCode(m_altDigits)) {
            // Without a spare key, a character beyond ASCII has nothing to be typed with.
            if (m_noSpareKeys && *typed >= 0x80) {
                if (!m_leftOut)
                    m_leftOut = *typed;
            } else {
                deliverChar(*typed);
            }
        }
    }
    if (isAlt) {
        m_altCodeActive = false;
        m_altDigits.clear();
    }
}

bool Desktop::typeCharacter(char32_t codePoint) {
    if (codePoint < 0x20 || codePoint == 0x7F)
        return true; // a stray control byte is not a keystroke
    if (m_noSpareKeys)
        return false;
    m_events.push_back({0, 0, 0, focusWindow(), codePoint});
    deliverChar(codePoint);
    return true;
}

char32_t Desktop::takeLeftOut() {
    return std::exchange(m_leftOut, 0);
}

void Desktop::releaseAllKeys() {
    releaseKeysNotIn({});
}

platform::KeyInjector::HeldKeys Desktop::heldKeys() {
    HeldKeys held;
    for (std::size_t vk = 0; vk < m_injected.size(); ++vk)
        held[vk] = m_injected[vk];
    return held;
}

void Desktop::releaseKeysNotIn(const HeldKeys& before) {
    for (int vk = 0; vk < 256; ++vk)
        if (m_injected[static_cast<std::size_t>(vk)] && !before[static_cast<std::size_t>(vk)])
            keybdEvent(
                static_cast<std::uint8_t>(vk), platform::mapVirtualKeyToScan(static_cast<std::uint8_t>(vk)),
                KEYEVENTF_KEYUP | (m_injectedExt[static_cast<std::size_t>(vk)] ? KEYEVENTF_EXTENDEDKEY : 0));
}

bool Desktop::userKeyDown() {
    for (std::size_t vk = 0; vk < m_down.size(); ++vk)
        if (m_down[vk] && !m_injected[vk])
            return true;
    return false;
}

namespace {
std::string vkName(std::uint8_t vk) {
    switch (vk) {
    case 0x01:
        return "LButton";
    case 0x02:
        return "RButton";
    case 0x04:
        return "MButton";
    case 0x08:
        return "Back";
    case 0x09:
        return "Tab";
    case 0x0D:
        return "Enter";
    case 0x10:
        return "Shift";
    case 0x11:
        return "Ctrl";
    case 0x12:
        return "Alt";
    case 0x13:
        return "Pause";
    case 0x14:
        return "Caps";
    case 0x1B:
        return "Esc";
    case 0x20:
        return "Space";
    case 0x21:
        return "PgUp";
    case 0x22:
        return "PgDn";
    case 0x23:
        return "End";
    case 0x24:
        return "Home";
    case 0x25:
        return "Left";
    case 0x26:
        return "Up";
    case 0x27:
        return "Right";
    case 0x28:
        return "Down";
    case 0x2C:
        return "PrtScr";
    case 0x2D:
        return "Ins";
    case 0x2E:
        return "Del";
    case 0x5B:
        return "LWin";
    case 0x5C:
        return "RWin";
    case 0x5D:
        return "Apps";
    case 0x88:
        return "Marker";
    case 0x90:
        return "NumLock";
    case 0x91:
        return "Scroll";
    case 0xA2:
        return "LCtrl";
    case 0xA3:
        return "RCtrl";
    default:
        break;
    }
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z'))
        return std::string(1, static_cast<char>(vk));
    if (vk >= 0x60 && vk <= 0x69)
        return "KP" + std::to_string(vk - 0x60);
    if (vk >= 0x70 && vk <= 0x87)
        return "F" + std::to_string(vk - 0x6F);
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%02X", vk);
    return buf;
}
} // namespace

std::string Desktop::describeEvents(std::size_t from) const {
    std::string out;
    for (std::size_t i = from; i < m_events.size(); ++i) {
        const KeyEventRecord& e = m_events[i];
        if (!out.empty())
            out += ' ';
        if (e.vk == 0 && e.unicode) {
            out += "char:" + QString::fromUcs4(&e.unicode, 1).toStdString();
            continue;
        }
        out += vkName(e.vk);
        if (e.extended())
            out += '*';
        out += e.down() ? ":dn" : ":up";
    }
    return out;
}

// ---------------------------------------------------------------- messages and clock

bool Desktop::postMessage(WindowHandle target, std::uint32_t message, WParam wParam, LParam lParam) {
    if (!m_messageWindows.contains(target) && !find(target))
        return false;
    m_queue.push_back({target, message, wParam, lParam});
    return true;
}

void Desktop::processMessages() {
    ++m_pumpCount;
    m_monotonic += m_pumpStep;
    // Deliver only what was pending when the pump began: a handler that posts again is served next time.
    for (std::size_t n = m_queue.size(); n > 0 && !m_queue.empty(); --n) {
        const Posted p = m_queue.front();
        m_queue.pop_front();
        const auto it = m_messageWindows.find(p.target);
        if (it != m_messageWindows.end()) {
            const platform::MessageHandler handler = it->second; // the handler may destroy its window
            handler(p.message, p.wParam, p.lParam);
        }
    }
    if (m_pumpHook) {
        const auto hook = m_pumpHook;
        hook();
    }
    if (m_pumpsQtEvents && QCoreApplication::instance())
        QCoreApplication::processEvents();
}

std::unique_ptr<platform::MessageWindow> Desktop::createMessageWindow(platform::MessageHandler handler) {
    const WindowHandle handle = m_nextHandle++;
    m_messageWindows[handle] = std::move(handler);
    return std::make_unique<SimMessageWindow>(*this, handle);
}

void Desktop::sleep(std::chrono::milliseconds duration) {
    m_monotonic += duration;
    if (m_sleepHook) {
        const auto hook = m_sleepHook;
        hook();
    }
}

void Desktop::sleepUntil(std::chrono::nanoseconds deadline) {
    if (deadline > m_monotonic)
        m_monotonic = deadline;
    if (m_sleepHook) {
        const auto hook = m_sleepHook;
        hook();
    }
}

void Desktop::setLocalNow(const QDateTime& local) {
    m_localBase = local;
    m_monoAtBase = m_monotonic;
}

QDateTime Desktop::localNow() {
    const auto elapsedMs = std::chrono::duration_cast<std::chrono::milliseconds>(m_monotonic - m_monoAtBase);
    return m_localBase.addMSecs(elapsedMs.count());
}

// ---------------------------------------------------------------- programs and sounds

bool Desktop::shellOpen(std::string_view target, std::string_view parameters, std::string_view workDir) {
    StartedProgram p{std::string(target), std::string(parameters), std::string(workDir), {}};
    m_started.push_back(p);
    return m_startHook ? m_startHook(p) : true;
}

bool Desktop::startProgram(std::string_view program, std::span<const std::string> arguments,
                           std::string_view workDir) {
    StartedProgram p{std::string(program), {}, std::string(workDir), {arguments.begin(), arguments.end()}};
    m_started.push_back(p);
    return m_startHook ? m_startHook(p) : true;
}

bool Desktop::openWatched(std::string_view target, std::function<void(int status)> ended) {
    if (!shellOpen(target, {}, {}))
        return false;
    if (ended)
        ended(m_openerStatus);
    return true;
}

void Desktop::setUnicodeText(std::string_view utf8) {
    if (m_clipboardBusy)
        return;
    m_clipboardUnicode = std::string(utf8);
    m_clipboard = toCp1252(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

std::string Desktop::unicodeText() {
    return m_clipboardUnicode ? *m_clipboardUnicode : fromCp1252(m_clipboard).toStdString();
}

bool Desktop::playWave(std::string_view path, bool wait) {
    m_sounds.push_back({std::string(path), wait});
    std::error_code ec;
    return std::filesystem::is_regular_file(std::filesystem::path(path), ec);
}

// ---------------------------------------------------------------- hot keys of other programs

void Desktop::setHeldByOthers(const platform::KeyCombination& combination, bool held) {
    std::erase(m_heldByOthers, combination);
    if (held)
        m_heldByOthers.push_back(combination);
}

std::vector<bool> Desktop::heldByOthers(std::span<const platform::KeyCombination> combinations) {
    ++m_probes;
    std::vector<bool> held;
    held.reserve(combinations.size());
    for (const platform::KeyCombination& c : combinations)
        held.push_back(std::ranges::find(m_heldByOthers, c) != m_heldByOthers.end());
    return held;
}

} // namespace vx::sim

// The simulated desktop serves every platform interface.
namespace vx::platform {
KeyInjector& keyInjector() {
    return sim::desktop();
}
WindowSystem& windowSystem() {
    return sim::desktop();
}
MessageQueue& messageQueue() {
    return sim::desktop();
}
Clock& clock() {
    return sim::desktop();
}
Clipboard& clipboard() {
    return sim::desktop();
}
Launcher& launcher() {
    return sim::desktop();
}
Sound& sound() {
    return sim::desktop();
}
ScreenSaver& screenSaver() {
    return sim::desktop();
}

HotKeyProbe& hotKeyProbe() {
    return sim::desktop();
}
} // namespace vx::platform

#include "platform/keyboard_repair.h"

namespace vx::platform {
// The simulated desktop keeps no journal: nothing is ever left behind by a process.
KeyboardRepair repairKeyboard(bool) {
    return {};
}
} // namespace vx::platform

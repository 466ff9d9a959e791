// A text window that reads the keymap as some browsers do: it keeps a copy of the keyboard mapping and,
// when it handles a mapping change, asks the server for the new one without waiting for the answer. The
// key events already on their way to it are read with the copy it had; the answer is taken in the order
// the server sent it, so every key event sent after the server answered is read with the new mapping.
// It stamps its user time on each key press, as toolkits do, and writes what it holds to --out (UTF-8)
// and its window id to --out + ".wid", like vx_text_target.
//
//   vx_lazy_keymap_target --out <path>

#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <poll.h>

namespace {

constexpr xcb_keysym_t kReturn = 0xFF0D, kKeypadEnter = 0xFF8D, kTab = 0xFF09, kBackSpace = 0xFF08;

void writeAtomically(const std::string& path, const std::string& data) {
    const std::string temporary = path + ".new";
    if (FILE* file = std::fopen(temporary.c_str(), "wb")) {
        std::fwrite(data.data(), 1, data.size(), file);
        std::fclose(file);
        std::rename(temporary.c_str(), path.c_str());
    }
}

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

struct Mapping {
    xcb_keycode_t first = 0;
    int perKey = 0;
    std::vector<xcb_keysym_t> keysyms;

    void take(const xcb_get_keyboard_mapping_reply_t* reply, xcb_keycode_t firstKeycode) {
        first = firstKeycode;
        perKey = reply->keysyms_per_keycode;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply);
        keysyms.assign(syms, syms + xcb_get_keyboard_mapping_keysyms_length(reply));
    }
    // The core protocol's rule: the second keysym with Shift, the first when the second is none.
    xcb_keysym_t keysym(xcb_keycode_t keycode, bool shift) const {
        if (keycode < first || perKey == 0)
            return 0;
        const std::size_t at = static_cast<std::size_t>(keycode - first) * static_cast<std::size_t>(perKey);
        if (at + 1 >= keysyms.size())
            return 0;
        const xcb_keysym_t base = keysyms[at], shifted = keysyms[at + 1];
        if (!shift)
            return base;
        if (shifted != 0)
            return shifted;
        return base >= 'a' && base <= 'z' ? base - 'a' + 'A' : base;
    }
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 || std::strcmp(argv[1], "--out") != 0) {
        std::fprintf(stderr, "usage: vx_lazy_keymap_target --out <path>\n");
        return 2;
    }
    const std::string outPath = argv[2];
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection))
        return 1;
    const xcb_setup_t* setup = xcb_get_setup(connection);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);
    const xcb_screen_t* screen = screens.data;
    const xcb_keycode_t firstKeycode = setup->min_keycode;
    const auto keycodeCount = static_cast<std::uint8_t>(setup->max_keycode - setup->min_keycode + 1);

    const xcb_window_t window = xcb_generate_id(connection);
    const std::uint32_t values[] = {screen->white_pixel,
                                    XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_FOCUS_CHANGE};
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 400, 300, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    const char title[] = "Lazy Keymap Target";
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        sizeof title - 1, title);
    const char* userTimeName = "_NET_WM_USER_TIME";
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(connection,
                              xcb_intern_atom(connection, 0,
                                              static_cast<std::uint16_t>(std::strlen(userTimeName)),
                                              userTimeName),
                              nullptr),
        &std::free);
    const xcb_atom_t userTime = atom ? atom->atom : XCB_ATOM_NONE;
    const std::uint32_t zero = 0;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, userTime, XCB_ATOM_CARDINAL, 32, 1, &zero);
    xcb_map_window(connection, window);

    Mapping mapping;
    {
        std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&std::free)> reply(
            xcb_get_keyboard_mapping_reply(
                connection, xcb_get_keyboard_mapping(connection, firstKeycode, keycodeCount), nullptr),
            &std::free);
        if (!reply)
            return 1;
        mapping.take(reply.get(), firstKeycode);
    }
    writeAtomically(outPath + ".wid", std::to_string(window));

    // The mapping asked for at the last change, not read yet.
    bool asked = false;
    xcb_get_keyboard_mapping_cookie_t pending{};
    std::u32string text;
    bool changed = true;
    for (;;) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            const std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> owned(event, &std::free);
            // The answer came before every event the server sent after it.
            if (asked && static_cast<std::int32_t>(event->full_sequence - pending.sequence) >= 0) {
                std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&std::free)> reply(
                    xcb_get_keyboard_mapping_reply(connection, pending, nullptr), &std::free);
                if (reply)
                    mapping.take(reply.get(), firstKeycode);
                asked = false;
            }
            const int type = event->response_type & 0x7F;
            if (type == XCB_MAPPING_NOTIFY) {
                const auto* notify = reinterpret_cast<const xcb_mapping_notify_event_t*>(event);
                if (notify->request == XCB_MAPPING_KEYBOARD) {
                    if (asked)
                        std::free(xcb_get_keyboard_mapping_reply(connection, pending, nullptr));
                    pending = xcb_get_keyboard_mapping(connection, firstKeycode, keycodeCount);
                    asked = true;
                    xcb_flush(connection);
                }
            } else if (type == XCB_KEY_PRESS) {
                const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
                const std::uint32_t time = key->time;
                xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, userTime, XCB_ATOM_CARDINAL,
                                    32, 1, &time);
                xcb_flush(connection);
                if (key->state & (XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1))
                    continue; // a shortcut, no character
                const xcb_keysym_t sym = mapping.keysym(key->detail, (key->state & XCB_MOD_MASK_SHIFT) != 0);
                if (sym == kReturn || sym == kKeypadEnter) {
                    text += U'\n';
                } else if (sym == kTab) {
                    text += U'\t';
                } else if (sym == kBackSpace) {
                    if (!text.empty())
                        text.pop_back();
                } else if (const char32_t c = xkb_keysym_to_utf32(sym); c >= 0x20 && c != 0x7F) {
                    text += c;
                } else {
                    continue;
                }
                changed = true;
            }
        }
        if (xcb_connection_has_error(connection))
            return 0; // the server or the test closed it
        if (changed) {
            std::string utf8;
            for (const char32_t c : text)
                appendUtf8(utf8, c);
            writeAtomically(outPath, utf8);
            changed = false;
        }
        pollfd fd{xcb_get_file_descriptor(connection), POLLIN, 0};
        poll(&fd, 1, 10);
    }
}

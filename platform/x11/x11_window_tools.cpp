#include "platform/x11/x11_window_tools.h"

#include <X11/Xatom.h>

#include <map>
#include <memory>
#include <mutex>

namespace vx::platform::x11 {
namespace {

struct XFreeDeleter {
    void operator()(void* p) const {
        if (p)
            XFree(p);
    }
};
template <class T>
using XPtr = std::unique_ptr<T, XFreeDeleter>;

struct PropertyData {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    XPtr<unsigned char> data;
};

std::optional<PropertyData> readProperty(Display* display, Window window, Atom property, Atom type) {
    PropertyData p;
    unsigned long after = 0;
    unsigned char* raw = nullptr;
    // 1 << 16 longs: far beyond any title or window list, and a bound on what another program can
    // make us read.
    const int status = XGetWindowProperty(display, window, property, 0, 1L << 16, False, type, &p.type,
                                          &p.format, &p.count, &after, &raw);
    p.data.reset(raw);
    if (status != Success || p.type == None || (type != AnyPropertyType && p.type != type))
        return std::nullopt;
    return p;
}

} // namespace

const Atoms& atoms(Display* display) {
    static std::mutex mutex;
    static std::map<Display*, Atoms> cache;
    const std::lock_guard lock(mutex);
    const auto it = cache.find(display);
    if (it != cache.end())
        return it->second;
    static const char* names[] = {"_NET_SUPPORTING_WM_CHECK",
                                  "_NET_CLIENT_LIST",
                                  "_NET_CLIENT_LIST_STACKING",
                                  "_NET_ACTIVE_WINDOW",
                                  "_NET_WM_NAME",
                                  "UTF8_STRING",
                                  "_NET_WM_STATE",
                                  "_NET_WM_STATE_HIDDEN",
                                  "_NET_WM_STATE_MAXIMIZED_VERT",
                                  "_NET_WM_STATE_MAXIMIZED_HORZ",
                                  "WM_STATE",
                                  "_VEXARO_TIMESTAMP",
                                  "_NET_FRAME_EXTENTS"};
    constexpr int count = sizeof(names) / sizeof(names[0]);
    Atom values[count] = {};
    XInternAtoms(display, const_cast<char**>(names), count, False, values);
    const Atoms a{values[0], values[1], values[2], values[3],  values[4],  values[5], values[6],
                  values[7], values[8], values[9], values[10], values[11], values[12]};
    static_assert(sizeof(Atoms) == count * sizeof(Atom));
    return cache.emplace(display, a).first->second;
}

std::optional<std::vector<unsigned long>> readLongs(Display* display, Window window, Atom property,
                                                    Atom type) {
    const auto p = readProperty(display, window, property, type);
    if (!p || p->format != 32)
        return std::nullopt;
    // Format-32 data comes as an array of long, whatever the size of long.
    const auto* longs = reinterpret_cast<const unsigned long*>(p->data.get());
    return std::vector<unsigned long>(longs, longs + p->count);
}

std::optional<std::string> readBytes(Display* display, Window window, Atom property, Atom type,
                                     Atom* actualType) {
    const auto p = readProperty(display, window, property, type);
    if (!p || p->format != 8)
        return std::nullopt;
    if (actualType)
        *actualType = p->type;
    return std::string(reinterpret_cast<const char*>(p->data.get()), p->count);
}

Window parentOf(Display* display, Window window) {
    Window root = None, parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count))
        return None;
    XPtr<Window> owned(children);
    return parent;
}

std::vector<Window> childrenOf(Display* display, Window window) {
    Window root = None, parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count))
        return {};
    XPtr<Window> owned(children);
    return std::vector<Window>(children, children + count);
}

Window rootChildOf(Display* display, Window window) {
    const Window root = DefaultRootWindow(display);
    for (int depth = 0; depth < 64 && window != None; ++depth) {
        const Window parent = parentOf(display, window);
        if (parent == None)
            return None;
        if (parent == root)
            return window;
        window = parent;
    }
    return None;
}

} // namespace vx::platform::x11

// The top-level windows of other processes on this process's display: found
// by title, and their pixels as a picture. Header only: its tests link the
// toolkit and Xlib, the support library neither. Include it last: Xlib's
// macros that clash with other headers are undone at its end.
#pragma once

#include <chrono>
#include <thread>

#include "support/wait_until.h"

#include <juce_graphics/juce_graphics.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <string>
#include <vector>

namespace zov_test {

// The display for the lifetime of one check.
class x_display {
public:
    x_display() : d(XOpenDisplay(nullptr)) {}
    ~x_display()
    {
        if (d)
            XCloseDisplay(d);
    }
    x_display(const x_display &) = delete;
    x_display &operator=(const x_display &) = delete;
    Display *get() const noexcept { return d; }

private:
    Display *d;
};

// The window's title: _NET_WM_NAME (UTF-8) where set, else WM_NAME of any encoding.
inline std::string x_window_title(Display *d, Window w)
{
    std::string title;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    const Atom name = XInternAtom(d, "_NET_WM_NAME", 0), utf8 = XInternAtom(d, "UTF8_STRING", 0);
    if (XGetWindowProperty(d, w, name, 0, 1024, 0, utf8, &type, &format, &count, &after, &data) == 0 && data &&
        type == utf8)
        title.assign(reinterpret_cast<char *>(data), count);
    if (data)
        XFree(data);
    if (!title.empty())
        return title;
    XTextProperty text{};
    if (XGetWMName(d, w, &text) && text.value) {
        char **list = nullptr;
        int n = 0;
        if (Xutf8TextPropertyToTextList(d, &text, &list, &n) >= 0 && list && n > 0)
            title = list[0];
        if (list)
            XFreeStringList(list);
        XFree(text.value);
    }
    return title;
}

// The process that made the window (the toolkit names it), or 0.
inline long x_window_pid(Display *d, Window w)
{
    Atom type = 0;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char *data = nullptr;
    long pid = 0;
    const Atom atom = XInternAtom(d, "_NET_WM_PID", 1); // only if it exists
    const int read = atom ? XGetWindowProperty(d, w, atom, 0, 1, 0, XA_CARDINAL, &type, &format, &n, &after, &data)
                          : 1;
    if (read == 0 && data && n == 1 && format == 32)
        pid = static_cast<long>(*reinterpret_cast<unsigned long *>(data));
    if (data)
        XFree(data);
    return pid;
}

// The mapped windows with exactly that title, searched two levels below the root.
inline std::vector<Window> x_windows_titled(Display *d, const std::string &title)
{
    std::vector<Window> found;
    if (!d)
        return found;
    auto children = [d](Window w) {
        Window root = 0, parent = 0, *list = nullptr;
        unsigned int n = 0;
        std::vector<Window> out;
        if (XQueryTree(d, w, &root, &parent, &list, &n) && list) {
            out.assign(list, list + n);
            XFree(list);
        }
        return out;
    };
    for (Window top : children(DefaultRootWindow(d)))
        for (Window w : [&] {
                 std::vector<Window> both{top};
                 for (Window c : children(top))
                     both.push_back(c);
                 return both;
             }()) {
            XWindowAttributes a{};
            if (XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable && x_window_title(d, w) == title)
                found.push_back(w);
        }
    return found;
}

// The viewable windows just below the root, at least min_w by min_h.
inline std::vector<Window> x_top_windows(Display *d, int min_w = 1, int min_h = 1)
{
    std::vector<Window> out;
    Window root = 0, parent = 0, *list = nullptr;
    unsigned int n = 0;
    if (d && XQueryTree(d, DefaultRootWindow(d), &root, &parent, &list, &n) && list) {
        for (unsigned int i = 0; i < n; ++i) {
            XWindowAttributes a{};
            if (XGetWindowAttributes(d, list[i], &a) && a.map_state == IsViewable && a.width >= min_w &&
                a.height >= min_h)
                out.push_back(list[i]);
        }
        XFree(list);
    }
    return out;
}

// The window's place on the root window and its size; empty when it is gone.
inline juce::Rectangle<int> x_window_bounds(Display *d, Window w)
{
    XWindowAttributes a{};
    int x = 0, y = 0;
    Window child = 0;
    if (!d || !XGetWindowAttributes(d, w, &a) ||
        !XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &x, &y, &child))
        return {};
    return {x, y, a.width, a.height};
}

// True when a client asked for the window's button presses: the toolkit's
// shadows and other windows that let clicks through to the one below do not.
inline bool x_window_takes_clicks(Display *d, Window w)
{
    XWindowAttributes a{};
    return d && XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable && (a.all_event_masks & ButtonPressMask);
}

// The window just below the root that holds the window w, or 0.
inline Window x_top_window_of(Display *d, Window w)
{
    const Window root_window = DefaultRootWindow(d);
    while (w && w != PointerRoot && w != root_window) {
        Window root = 0, parent = 0, *list = nullptr;
        unsigned int n = 0;
        if (!XQueryTree(d, w, &root, &parent, &list, &n))
            return 0;
        if (list)
            XFree(list);
        if (parent == root_window)
            return w;
        w = parent;
    }
    return 0;
}

// A top window not in before, at least min_w by min_h, once it takes input
// as a user's would be taken (0 when none does within 30 seconds): it asks
// for clicks (the toolkit's shadows come and go around it and take none),
// its bounds hold still, and the keyboard focus is in it; a menu (a window
// the window manager never handles) leaves the focus in its program's
// window, where the menu closes itself should the program lose it, and
// takes a click only once the menu's own guard has passed.
inline Window x_next_window(Display *d, const std::vector<Window> &before, int min_w = 1, int min_h = 1)
{
    using clock = std::chrono::steady_clock;
    // The toolkit's popup menu ignores a button released less than 250 ms
    // after the menu was made (a press that opened it must not choose an
    // item); the menu is made before it is mapped, so that long after it
    // was first seen mapped is past its guard.
    constexpr auto k_menu_release_guard = std::chrono::milliseconds(250);
    // The bounds are still when three readings in a row agree.
    constexpr int k_still_readings = 3;
    Window w = 0;
    clock::time_point seen{};
    juce::Rectangle<int> last;
    int same = 0;
    const bool ready = wait_until(
        [&] {
            Window top = 0;
            for (Window c : x_top_windows(d, min_w, min_h))
                if (std::find(before.begin(), before.end(), c) == before.end() && x_window_takes_clicks(d, c))
                    top = c;
            if (top != w) {
                w = top;
                seen = clock::now();
                same = 0;
            }
            if (!w)
                return false;
            const juce::Rectangle<int> now = x_window_bounds(d, w);
            same = !now.isEmpty() && now == last ? same + 1 : 0;
            last = now;
            if (same < k_still_readings)
                return false;
            XWindowAttributes a{};
            if (!XGetWindowAttributes(d, w, &a))
                return false;
            Window focus = 0;
            int revert = 0;
            XGetInputFocus(d, &focus, &revert);
            const Window focused_top = x_top_window_of(d, focus);
            if (!a.override_redirect)
                return focused_top == w;
            const long pid = x_window_pid(d, w);
            return focused_top && (!pid || x_window_pid(d, focused_top) == pid) &&
                   clock::now() - seen >= k_menu_release_guard;
        },
        30000, 20);
    return ready ? w : 0;
}

// Once the window is no longer on the screen: a menu closes when it has taken
// its click, and input sent before that is the menu's, whatever it was aimed
// at. False when it still shows after the limit.
inline bool x_window_closes(Display *d, Window w, int timeout_ms = 30000)
{
    return wait_until(
        [&] {
            const std::vector<Window> now = x_top_windows(d);
            return std::find(now.begin(), now.end(), w) == now.end();
        },
        timeout_ms, 20);
}

// The window's bounds once they hold still: a window just mapped may still
// be placed or sized by its toolkit, and a click worked out from its first
// bounds can land on another button. Empty when it is gone.
inline juce::Rectangle<int> x_window_settled_bounds(Display *d, Window w, int timeout_ms = 5000)
{
    juce::Rectangle<int> last = x_window_bounds(d, w);
    int same = 0;
    for (int waited = 0; waited < timeout_ms && same < 3; waited += 50) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const juce::Rectangle<int> now = x_window_bounds(d, w);
        same = !now.isEmpty() && now == last ? same + 1 : 0;
        last = now;
    }
    return last;
}

// Once the window is the width given: false when it did not become it within
// the limit. A window may show before its toolkit has sized it.
inline bool x_window_takes_width(Display *d, Window w, int width, int timeout_ms = 30000)
{
    return wait_until([&] { return x_window_bounds(d, w).getWidth() == width; }, timeout_ms, 20);
}

// Once a patcher window of the release program stands where its file puts
// it: its content at the file's rectangle (x, y, width, height), its menu bar
// above. The program shows the window with its title before the menu bar
// is in it, and the window then grows upward: a click worked out before
// lands below its mark. False when that did not come within the limit.
inline bool x_window_at_file_rect(Display *d, Window w, juce::Rectangle<int> rect, int timeout_ms = 30000)
{
    return wait_until(
        [&] {
            const juce::Rectangle<int> b = x_window_bounds(d, w);
            return b.getX() == rect.getX() && b.getWidth() == rect.getWidth() && b.getBottom() == rect.getBottom() &&
                   b.getHeight() > rect.getHeight();
        },
        timeout_ms, 20);
}

// The window's pixels, opaque; an invalid picture when they cannot be read.
inline juce::Image x_window_image(Display *d, Window w)
{
    XWindowAttributes a{};
    if (!d || !XGetWindowAttributes(d, w, &a) || a.width <= 0 || a.height <= 0)
        return {};
    XImage *x = XGetImage(d, w, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height), AllPlanes,
                          ZPixmap);
    if (!x)
        return {};
    juce::Image image(juce::Image::RGB, a.width, a.height, false);
    for (int y = 0; y < a.height; ++y)
        for (int px = 0; px < a.width; ++px) {
            const unsigned long p = XGetPixel(x, px, y);
            image.setPixelAt(px, y,
                             juce::Colour(static_cast<juce::uint8>((p & x->red_mask) >> 16),
                                          static_cast<juce::uint8>((p & x->green_mask) >> 8),
                                          static_cast<juce::uint8>(p & x->blue_mask)));
        }
    XDestroyImage(x);
    return image;
}

}

#include "support/x_macros_undone.h"

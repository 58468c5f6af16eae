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

// A top window not in before, at least min_w by min_h, once it has shown for
// half a second (0 when none comes within 30 seconds): the toolkit's shadows
// and other short-lived windows come and go around a window that opens, most
// of all on a busy machine.
inline Window x_next_window(Display *d, const std::vector<Window> &before, int min_w = 1, int min_h = 1)
{
    using namespace std::chrono_literals;
    const auto until = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < until) {
        Window found = 0;
        for (Window w : x_top_windows(d, min_w, min_h))
            if (std::find(before.begin(), before.end(), w) == before.end())
                found = w;
        if (found) {
            std::this_thread::sleep_for(500ms);
            const std::vector<Window> now = x_top_windows(d, min_w, min_h);
            if (std::find(now.begin(), now.end(), found) != now.end())
                return found;
        }
        std::this_thread::sleep_for(20ms);
    }
    return 0;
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

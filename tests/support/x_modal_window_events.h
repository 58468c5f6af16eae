// What the display sees of this process's native windows, read from a
// connection of its own: the windows made while a modal window ran, and
// whether one is mapped. Header only: its tests
// link the toolkit and Xlib, the support library neither. Include it last:
// Xlib's macros that clash with other headers are undone at its end.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace zov_test {

struct x_modal_events {
    std::vector<Window> made, mapped; // top-level windows, in order
    Window modal = 0, focused = 0;    // the modal window's, and the focus's
};

// Runs `open`, which runs a modal window, and once that window is mapped and
// holds the focus (or 30 seconds pass) calls `close` with it.
inline x_modal_events x_watch_modal_window(const std::function<void()> &open,
                                           const std::function<void(juce::Component &)> &close)
{
    struct poller : juce::Timer {
        std::function<bool()> step;
        void timerCallback() override
        {
            if (step())
                stopTimer();
        }
    };
    x_modal_events seen;
    Display *d = XOpenDisplay(nullptr);
    if (!d)
        return seen;
    const Window root = DefaultRootWindow(d);
    XSelectInput(d, root, SubstructureNotifyMask);
    XSync(d, 0);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    poller watch;
    watch.step = [&] {
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type == CreateNotify && e.xcreatewindow.parent == root)
                seen.made.push_back(e.xcreatewindow.window);
            else if (e.type == MapNotify)
                seen.mapped.push_back(e.xmap.window);
        }
        juce::Component *modal = juce::Component::getCurrentlyModalComponent();
        if (!modal || !modal->getPeer())
            return false;
        seen.modal = reinterpret_cast<Window>(modal->getPeer()->getNativeHandle());
        int revert = 0;
        XGetInputFocus(d, &seen.focused, &revert);
        const bool shown = std::find(seen.mapped.begin(), seen.mapped.end(), seen.modal) != seen.mapped.end();
        if ((!shown || seen.focused != seen.modal) && std::chrono::steady_clock::now() < until)
            return false;
        close(*modal);
        return true;
    };
    watch.startTimer(10);
    open();
    watch.stopTimer();
    XCloseDisplay(d);
    return seen;
}

// Whether the component's native window is mapped on the display.
inline bool x_window_is_mapped(juce::Component &c)
{
    Display *d = XOpenDisplay(nullptr);
    if (!d || !c.getPeer())
        return false;
    XWindowAttributes a{};
    const bool mapped = XGetWindowAttributes(d, reinterpret_cast<Window>(c.getPeer()->getNativeHandle()), &a) &&
                        a.map_state != IsUnmapped;
    XCloseDisplay(d);
    return mapped;
}

}

#include "support/x_macros_undone.h"
#undef KeyPress
#undef KeyRelease

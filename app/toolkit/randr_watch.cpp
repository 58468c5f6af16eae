/*
 * Holds an X connection and reports whether the screens changed. The constructor asks for the
 * RandR events of the root window; a caller can wait on the descriptor and then drain the queue
 * with readEvents. A null display_ marks a watch that failed to open, which the other methods
 * check for.
 */
#include "app/toolkit/randr_watch.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace {

::Display *as_display(void *d)
{
    return static_cast<::Display *>(d);
}

} // namespace

RandrWatch::RandrWatch()
{
    ::Display *display = XOpenDisplay(nullptr);
    if (!display)
        return;
    int errorBase = 0;
    if (!XRRQueryExtension(display, &eventBase_, &errorBase)) {
        XCloseDisplay(display);
        return;
    }
    XRRSelectInput(display, DefaultRootWindow(display),
                   RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
    // Sends the request now; it could otherwise sit in Xlib's output buffer while the caller waits
    // on the descriptor.
    XFlush(display);
    display_ = display;
}

RandrWatch::~RandrWatch()
{
    if (display_)
        XCloseDisplay(as_display(display_));
}

int RandrWatch::fd() const noexcept
{
    return display_ ? ConnectionNumber(as_display(display_)) : -1;
}

bool RandrWatch::readEvents()
{
    if (!display_)
        return false;
    ::Display *display = as_display(display_);
    bool changed = false;
    // XNextEvent blocks on an empty queue, so XPending is asked before each read.
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == eventBase_ + RRScreenChangeNotify) {
            // Brings Xlib's cached screen size up to date.
            XRRUpdateConfiguration(&event);
            changed = true;
        } else if (event.type == eventBase_ + RRNotify) {
            changed = true;
        }
    }
    return changed;
}

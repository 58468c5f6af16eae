// Queries through our own X connections may name a window the toolkit has just
// destroyed. Xlib's default error handler ends the process on the BadWindow
// that follows, so while a trap is held errors are dropped; the queries then
// answer as for a window that is gone.
#pragma once

#include <X11/Xlib.h>

namespace zov_x11 {

class error_trap {
public:
    explicit error_trap(Display *d) : display(d)
    {
        XSync(display, False);
        previous = XSetErrorHandler(&ignore);
    }
    ~error_trap()
    {
        XSync(display, False);
        XSetErrorHandler(previous);
    }
    error_trap(const error_trap &) = delete;
    error_trap &operator=(const error_trap &) = delete;

private:
    static int ignore(Display *, XErrorEvent *) { return 0; }

    Display *display;
    XErrorHandler previous = nullptr;
};

}

/*
 * Defines functions under the names of the X libraries' own calls and passes each one on to a
 * library opened at run time. One macro list per library describes its calls, and each list is
 * expanded twice: once into a table tied to that library's file name, once into the forwarding
 * definitions. Both expansions read the same entry, so a call is added or changed in one place.
 * Callers include the usual X headers and need no knowledge of the tables.
 */
#include "platform/x11/x11_library.h"

#include "platform/forwarded_calls.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/Xrandr.h>
#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon-x11.h>

// Every call made of each library: result type, name, parameters, arguments,
// and the answer without the library (no display, no connection, no reply:
// what a caller meets where no X server runs).
#define ZOV_X11_CALLS(X) \
    X(int, XChangeProperty, (Display *a0, Window a1, Atom a2, Atom a3, int a4, int a5, const unsigned char *a6, int a7), (a0, a1, a2, a3, a4, a5, a6, a7), 0) \
    X(int, XCheckTypedWindowEvent, (Display *a0, Window a1, int a2, XEvent *a3), (a0, a1, a2, a3), 0) \
    X(int, XCloseDisplay, (Display *a0), (a0), 0) \
    X(int, XConvertSelection, (Display *a0, Atom a1, Atom a2, Atom a3, Window a4, Time a5), (a0, a1, a2, a3, a4, a5), 0) \
    X(Window, XCreateSimpleWindow, (Display *a0, Window a1, int a2, int a3, unsigned int a4, unsigned int a5, unsigned int a6, unsigned long a7, unsigned long a8), (a0, a1, a2, a3, a4, a5, a6, a7, a8), 0) \
    X(int, XDeleteProperty, (Display *a0, Window a1, Atom a2), (a0, a1, a2), 0) \
    X(int, XDestroyWindow, (Display *a0, Window a1), (a0, a1), 0) \
    X(int, XFlush, (Display *a0), (a0), 0) \
    X(int, XFree, (void *a0), (a0), 0) \
    X(Window, XGetSelectionOwner, (Display *a0, Atom a1), (a0, a1), 0) \
    X(int, XGetWindowAttributes, (Display *a0, Window a1, XWindowAttributes *a2), (a0, a1, a2), 0) \
    X(int, XGetWindowProperty, (Display *a0, Window a1, Atom a2, long a3, long a4, int a5, Atom a6, Atom *a7, int *a8, unsigned long *a9, unsigned long *a10, unsigned char **a11), (a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11), 0) \
    X(Atom, XInternAtom, (Display *a0, const char *a1, int a2), (a0, a1, a2), 0) \
    X(KeyCode, XKeysymToKeycode, (Display *a0, KeySym a1), (a0, a1), 0) \
    X(int, XLowerWindow, (Display *a0, Window a1), (a0, a1), 0) \
    X(int, XNextEvent, (Display *a0, XEvent *a1), (a0, a1), 0) \
    X(Display *, XOpenDisplay, (const char *a0), (a0), nullptr) \
    X(int, XPending, (Display *a0), (a0), 0) \
    X(int, XQueryKeymap, (Display *a0, char a1[32]), (a0, a1), 0) \
    X(int, XQueryPointer, (Display *a0, Window a1, Window *a2, Window *a3, int *a4, int *a5, int *a6, int *a7, unsigned int *a8), (a0, a1, a2, a3, a4, a5, a6, a7, a8), 0) \
    X(int, XQueryTree, (Display *a0, Window a1, Window *a2, Window *a3, Window **a4, unsigned int *a5), (a0, a1, a2, a3, a4, a5), 0) \
    X(int, XReconfigureWMWindow, (Display *a0, Window a1, int a2, unsigned int a3, XWindowChanges *a4), (a0, a1, a2, a3, a4), 0) \
    X(int, XSendEvent, (Display *a0, Window a1, int a2, long a3, XEvent *a4), (a0, a1, a2, a3, a4), 0) \
    X(XErrorHandler, XSetErrorHandler, (XErrorHandler a0), (a0), nullptr) \
    X(int, XSetInputFocus, (Display *a0, Window a1, int a2, Time a3), (a0, a1, a2, a3), 0) \
    X(int, XSetSelectionOwner, (Display *a0, Atom a1, Window a2, Time a3), (a0, a1, a2, a3), 0) \
    X(int, XSetTransientForHint, (Display *a0, Window a1, Window a2), (a0, a1, a2), 0) \
    X(int, XSync, (Display *a0, int a1), (a0, a1), 0)

// The query's 0 says that the extension is absent, so a caller that asks first does not go on to
// select events. A void call has no result, and its 0 just fills the fifth place that each entry
// must have.
#define ZOV_XFIXES_CALLS(X) \
    X(int, XFixesQueryExtension, (Display *dpy, int *event_base_return, int *error_base_return), (dpy, event_base_return, error_base_return), 0) \
    X(void, XFixesSelectSelectionInput, (Display *dpy, Window win, Atom selection, unsigned long eventMask), (dpy, win, selection, eventMask), 0)

// Here too 0 from the query means no extension.
#define ZOV_XRANDR_CALLS(X) \
    X(int, XRRQueryExtension, (Display *dpy, int *event_base_return, int *error_base_return), (dpy, event_base_return, error_base_return), 0) \
    X(void, XRRSelectInput, (Display *dpy, Window window, int mask), (dpy, window, mask), 0) \
    X(int, XRRUpdateConfiguration, (XEvent *event), (event), 0)

// A null connection alone is not enough, because xcb reports a failed connect through
// xcb_connection_has_error, where 0 means healthy. The answer without the library is therefore the
// nonzero XCB_CONN_ERROR.
#define ZOV_XCB_CALLS(X) \
    X(xcb_connection_t *, xcb_connect, (const char *displayname, int *screenp), (displayname, screenp), nullptr) \
    X(int, xcb_connection_has_error, (xcb_connection_t *c), (c), XCB_CONN_ERROR) \
    X(void, xcb_disconnect, (xcb_connection_t *c), (c), 0)

// These are the library's own failure values: -1 for no keyboard device, 0 for a failed extension
// setup, and null for a keymap or state that could not be made. Callers need no separate test for
// a missing library.
#define ZOV_XKB_X11_CALLS(X) \
    X(int32_t, xkb_x11_get_core_keyboard_device_id, (xcb_connection_t *connection), (connection), -1) \
    X(struct xkb_keymap *, xkb_x11_keymap_new_from_device, (struct xkb_context *context, xcb_connection_t *connection, int32_t device_id, enum xkb_keymap_compile_flags flags), (context, connection, device_id, flags), nullptr) \
    X(int, xkb_x11_setup_xkb_extension, (xcb_connection_t *connection, uint16_t major_xkb_version, uint16_t minor_xkb_version, enum xkb_x11_setup_xkb_extension_flags flags, uint16_t *major_xkb_version_out, uint16_t *minor_xkb_version_out, uint8_t *base_event_out, uint8_t *base_error_out), (connection, major_xkb_version, minor_xkb_version, flags, major_xkb_version_out, minor_xkb_version_out, base_event_out, base_error_out), 0) \
    X(struct xkb_state *, xkb_x11_state_new_from_device, (struct xkb_keymap *keymap, xcb_connection_t *connection, int32_t device_id), (keymap, connection, device_id), nullptr)

namespace {

// One table per library, so that each has its own file to open and its own list to look up. The
// first argument names the table and must match the last argument of the forwarding macros below.
// The versioned file names are those that runtime packages install; the plain .so names usually
// come with development packages.
ZOV_FORWARDED_TABLE(x11, ZOV_X11_CALLS, "libX11.so.6")
ZOV_FORWARDED_TABLE(xfixes, ZOV_XFIXES_CALLS, "libXfixes.so.3")
ZOV_FORWARDED_TABLE(xrandr, ZOV_XRANDR_CALLS, "libXrandr.so.2")
ZOV_FORWARDED_TABLE(xcb, ZOV_XCB_CALLS, "libxcb.so.1")
ZOV_FORWARDED_TABLE(xkbx11, ZOV_XKB_X11_CALLS, "libxkbcommon-x11.so.0")

} // namespace

// Speaks for libX11 alone: the other four libraries have their own tables and may be missing even
// when this answers true.
bool x11_library()
{
    // Asking for the table is what opens the library; a null entry then tells that it was not
    // found.
    return x11().XOpenDisplay != nullptr;
}

// A list hands over five arguments and ZOV_FORWARD takes a sixth, the table, so each list gets an
// adapter that adds it. The entry for XFlush becomes ZOV_FORWARD(int, XFlush, (Display *a0), (a0),
// 0, x11).
#define ZOV_FORWARD_X11(ret, name, params, args, fallback) ZOV_FORWARD(ret, name, params, args, fallback, x11)
#define ZOV_FORWARD_XFIXES(ret, name, params, args, fallback) ZOV_FORWARD(ret, name, params, args, fallback, xfixes)
#define ZOV_FORWARD_XRANDR(ret, name, params, args, fallback) ZOV_FORWARD(ret, name, params, args, fallback, xrandr)
#define ZOV_FORWARD_XCB(ret, name, params, args, fallback) ZOV_FORWARD(ret, name, params, args, fallback, xcb)
#define ZOV_FORWARD_XKB_X11(ret, name, params, args, fallback) ZOV_FORWARD(ret, name, params, args, fallback, xkbx11)

extern "C" {
// C linkage gives these definitions the plain names that callers of the X headers link against.
// The types in the lists must agree with those headers, or the compiler reports a conflicting
// declaration; Xlib's Bool and Status appear as int, which is what they are.
ZOV_X11_CALLS(ZOV_FORWARD_X11)
ZOV_XFIXES_CALLS(ZOV_FORWARD_XFIXES)
ZOV_XRANDR_CALLS(ZOV_FORWARD_XRANDR)
ZOV_XCB_CALLS(ZOV_FORWARD_XCB)
ZOV_XKB_X11_CALLS(ZOV_FORWARD_XKB_X11)
}

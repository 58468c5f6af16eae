/*
 * Talks to the X server over a separate connection to read window states and stacking order,
 * request changes and poll the pointer. Reads go through window_list_property, while state changes
 * are sent as messages to the root window for the window manager to act on. Those are requests, so
 * a has_state call straight after set_state may still see the old state. The public calls test for
 * a missing display and then do nothing or return false or an empty list.
 */
#include "ui/window/ewmh.h"
#include "ui/window/x11_error_trap.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>

namespace zov_ewmh {

namespace {

// One connection of our own; the toolkit's is private to it.
Display *display()
{
    // Opened on first use and kept; a failed open leaves null for good, as the initialiser runs
    // once.
    static Display *d = XOpenDisplay(nullptr);
    return d;
}

Atom atom(const char *name)
{
    return XInternAtom(display(), name, False);
}

Atom state_atom(state s)
{
    switch (s) {
    case state::fullscreen: return atom("_NET_WM_STATE_FULLSCREEN");
    // The vertical half stands for both: set_state adds the horizontal atom itself, and has_state
    // looks at the vertical one alone.
    case state::maximized: return atom("_NET_WM_STATE_MAXIMIZED_VERT");
    case state::above: return atom("_NET_WM_STATE_ABOVE");
    case state::hidden: return atom("_NET_WM_STATE_HIDDEN");
    }
    return None;
}

// Returns an empty list when the property is missing or of another type. The length is in 32-bit
// units, so at most 4096 entries are read.
std::vector<unsigned long> window_list_property(Window w, const char *name, Atom type)
{
    std::vector<unsigned long> out;
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(display(), w, atom(name), 0, 4096, False, type, &actual, &format, &count, &after, &data) ==
            Success &&
        data && format == 32) {
        // Xlib hands format 32 data over as an array of longs, even where a long has 64 bits.
        auto *items = reinterpret_cast<unsigned long *>(data);
        out.assign(items, items + count);
    }
    if (data)
        XFree(data);
    return out;
}

// The buttons and modifier keys held now, as the pointer query gives them.
unsigned int pointer_mask()
{
    Display *d = display();
    if (!d)
        return 0;
    Window root = 0, child = 0;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned int mask = 0;
    // The query also fails when the pointer is on another screen, which then reads as nothing
    // held.
    if (!XQueryPointer(d, DefaultRootWindow(d), &root, &child, &rx, &ry, &wx, &wy, &mask))
        return 0;
    return mask;
}

} // namespace

bool has_state(uintptr_t window, state s)
{
    if (!display() || !window)
        return false;
    const auto states = window_list_property(static_cast<Window>(window), "_NET_WM_STATE", XA_ATOM);
    return std::find(states.begin(), states.end(), state_atom(s)) != states.end();
}

void set_state(uintptr_t window, state s, bool on)
{
    if (!display() || !window)
        return;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = static_cast<Window>(window);
    e.xclient.message_type = atom("_NET_WM_STATE");
    e.xclient.format = 32;
    // 1 adds the state and 0 removes it; the slot after next carries a second state changed in the
    // same request.
    e.xclient.data.l[0] = on ? 1 : 0;
    e.xclient.data.l[1] = static_cast<long>(state_atom(s));
    e.xclient.data.l[2] = s == state::maximized ? static_cast<long>(atom("_NET_WM_STATE_MAXIMIZED_HORZ")) : 0;
    e.xclient.data.l[3] = 1;
    XSendEvent(display(), DefaultRootWindow(display()), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    // Without the flush the request could wait in the output buffer, as nothing here goes on to
    // read a reply.
    XFlush(display());
}

std::vector<uintptr_t> windows_front_to_back()
{
    std::vector<uintptr_t> out;
    if (!display())
        return out;
    XSync(display(), False);
    const Window root = DefaultRootWindow(display());
    auto stacking = window_list_property(root, "_NET_CLIENT_LIST_STACKING", XA_WINDOW);
    if (!stacking.empty()) {
        // The property runs from bottom to top, so it is copied in reverse.
        out.assign(stacking.rbegin(), stacking.rend());
        return out;
    }
    Window r = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    // A child may vanish between the tree query and its attribute query, and Xlib's default
    // handler ends the program on such an error.
    const zov_x11::error_trap trap(display());
    if (XQueryTree(display(), root, &r, &parent, &children, &count) && children) {
        // The tree is also bottom to top. Testing before the decrement suits an unsigned index: a
        // count of 3 visits 2, 1, 0 and a count of 0 visits none.
        for (unsigned int i = count; i-- > 0;) {
            XWindowAttributes a;
            if (XGetWindowAttributes(display(), children[i], &a) && a.map_state == IsViewable)
                out.push_back(children[i]);
        }
        XFree(children);
    }
    return out;
}

bool same_window(uintptr_t listed, uintptr_t client)
{
    if (listed == client)
        return true;
    if (!display() || !client)
        return false;
    // Under a manager without a stacking list the root holds frames.
    const zov_x11::error_trap trap(display());
    Window w = static_cast<Window>(client);
    const Window root = DefaultRootWindow(display());
    // Climbs from the client towards the root, at most eight levels. If the listed window is a
    // frame directly around the client, the first step already matches.
    for (int depth = 0; depth < 8 && w && w != root; ++depth) {
        Window r = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display(), w, &r, &parent, &children, &count))
            return false;
        if (children)
            XFree(children);
        if (parent == static_cast<Window>(listed))
            return true;
        w = parent;
    }
    return false;
}

void restack_below(uintptr_t window, uintptr_t sibling)
{
    if (!display() || !window)
        return;
    if (!sibling) {
        XLowerWindow(display(), static_cast<Window>(window));
    } else {
        XWindowChanges changes{};
        changes.sibling = static_cast<Window>(sibling);
        changes.stack_mode = Below;
        // The plain restack fails when a manager has put the two windows into different frames;
        // this call then passes the request on to the manager.
        XReconfigureWMWindow(display(), static_cast<Window>(window), DefaultScreen(display()),
                             CWSibling | CWStackMode, &changes);
    }
    XSync(display(), False);
}

void set_transient_for(uintptr_t window, uintptr_t owner)
{
    if (!display() || !window)
        return;
    if (owner)
        XSetTransientForHint(display(), static_cast<Window>(window), static_cast<Window>(owner));
    else
        XDeleteProperty(display(), static_cast<Window>(window), XA_WM_TRANSIENT_FOR);
    XFlush(display());
}

bool pointer_button1_down()
{
    return (pointer_mask() & Button1Mask) != 0;
}

bool pointer_button1_down_with_control()
{
    // One query supplies both bits, so button and key were held at the same moment.
    const unsigned int mask = pointer_mask();
    return (mask & Button1Mask) != 0 && (mask & ControlMask) != 0;
}

}

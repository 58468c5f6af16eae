/*
 * Works out the stacking order of the program's windows from the X server, counts clipboard owner
 * changes, and zooms, minimises and handles the pointer through the toolkit. Order and clipboard
 * share a private X connection that display() opens on first use, and callers must hold s_lock
 * before calling it. The order is rebuilt for each request, so nothing has to track windows being
 * raised or closed.
 */
#include "app/platform/gui/window_order.h"

#include "app/platform/input_state.h"
#include "app/toolkit/toolkit.h"
#include "ui/window/x11_error_trap.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

std::mutex s_lock;
Display *s_display = nullptr;
// Set before the attempt, so a failed open is not repeated on each call.
bool s_tried = false;
// First event number of the XFixes extension; 0 means no clipboard watch.
int s_fixes_event = 0;
long s_clipboard_changes = 0;
int s_hidden_cursor = 0;

// Under the lock: our own connection, watching the clipboard's owner.
Display *display()
{
    if (s_tried)
        return s_display;
    s_tried = true;
    s_display = XOpenDisplay(nullptr);
    int error = 0;
    if (s_display && XFixesQueryExtension(s_display, &s_fixes_event, &error)) {
        const Atom clipboard = XInternAtom(s_display, "CLIPBOARD", False);
        XFixesSelectSelectionInput(s_display, DefaultRootWindow(s_display), clipboard,
                                   XFixesSetSelectionOwnerNotifyMask);
        // Sends the request at once; left in the output buffer, it would miss owner changes until
        // the connection was next used.
        XFlush(s_display);
    }
    return s_display;
}

// The child of the root that holds the window.
Window root_child(Display *d, Window w)
{
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    // A window manager usually wraps a window in a frame, and the root lists only the frame. Going
    // from window to frame to root returns the frame, which can be compared with the root's
    // children. If a query fails, the last window reached is returned.
    while (w && XQueryTree(d, w, &root, &parent, &children, &count)) {
        if (children)
            XFree(children);
        if (parent == root || !parent)
            return w;
        w = parent;
    }
    return w;
}

// The viewable peers' components, front first.
std::vector<juce::Component *> front_to_back()
{
    std::vector<juce::Component *> order;
    if (!patcherview_jucerunning())
        return order;
    std::lock_guard<std::mutex> hold(s_lock);
    Display *d = display();
    if (!d)
        return order;
    // A window can vanish between two queries, and Xlib's default handler for such an error ends
    // the process.
    const zov_x11::error_trap trap(d);
    struct peer {
        Window top;
        juce::Component *component;
    };
    std::vector<peer> peers;
    for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i) {
        juce::ComponentPeer *p = juce::ComponentPeer::getPeer(i);
        auto w = reinterpret_cast<Window>(p->getNativeHandle());
        XWindowAttributes a = {};
        // Minimised and hidden windows are not viewable and so have no place in the order.
        if (w && XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable)
            peers.push_back({root_child(d, w), &p->getComponent()});
    }
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    // The loop below walks the list backwards: with three children it visits 2, 1, 0. Windows that
    // match no peer, such as those of other programs, are passed over.
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count))
        return order;
    // The root's children run bottom to top.
    for (unsigned int i = count; i-- > 0;)
        for (const peer &p : peers)
            if (p.top == children[i])
                order.push_back(p.component);
    if (children)
        XFree(children);
    return order;
}

bool foreground()
{
    return juce::Process::isForegroundProcess();
}

const bool s_installed = (input_state_setforeground(foreground), true);

}

extern "C" {

void *cocoa_utils_topwindow(void)
{
    const auto order = front_to_back();
    return order.empty() ? nullptr : order.front();
}

void *cocoa_utils_bottomwindow(void)
{
    const auto order = front_to_back();
    return order.empty() ? nullptr : order.back();
}

void *cocoa_utils_nextwindow(void *view)
{
    const auto order = front_to_back();
    auto it = std::find(order.begin(), order.end(), static_cast<juce::Component *>(view));
    // The next window is the one behind; the last one, or a view not in the order, gives null.
    return it == order.end() || it + 1 == order.end() ? nullptr : *(it + 1);
}

void *cocoa_utils_prevwindow(void *view)
{
    const auto order = front_to_back();
    auto it = std::find(order.begin(), order.end(), static_cast<juce::Component *>(view));
    if (it == order.end())
        return nullptr;
    // With A, B, C from the front, B gives A, and A goes round to C.
    return it == order.begin() ? order.back() : *(it - 1);
}

void cocoa_utils_zoom(void *view)
{
    auto *c = static_cast<juce::Component *>(view);
    // A component that is not on the desktop has no peer, and nothing happens.
    if (juce::ComponentPeer *p = c ? c->getPeer() : nullptr)
        p->setFullScreen(!p->isFullScreen());
}

void cocoa_utils_miniaturizeall(void)
{
    if (!patcherview_jucerunning())
        return;
    for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
        juce::ComponentPeer::getPeer(i)->setMinimised(true);
}

// Nested: as many shows as hides bring the pointer back.
void cocoa_utils_hidecursor(void)
{
    // The count rises even when the toolkit is not running. Two hides take it to 2, and only the
    // second show, reaching 0, reveals the pointer.
    if (++s_hidden_cursor == 1 && patcherview_jucerunning())
        juce::Desktop::getInstance().getMainMouseSource().hideCursor();
}

void cocoa_utils_showcursor(void)
{
    // A show without a matching hide leaves the count at 0.
    if (s_hidden_cursor > 0 && --s_hidden_cursor == 0 && patcherview_jucerunning())
        juce::Desktop::getInstance().getMainMouseSource().revealCursor();
}

long cocoa_utils_pasteboardchangenumber(void)
{
    std::lock_guard<std::mutex> hold(s_lock);
    Display *d = display();
    if (!d || !s_fixes_event)
        return s_clipboard_changes;
    // Takes only events already waiting, so the call does not block for new ones. Each owner
    // change adds one; callers can compare two results to see whether the clipboard changed hands.
    while (XPending(d)) {
        XEvent e;
        XNextEvent(d, &e);
        if (e.type == s_fixes_event + XFixesSelectionNotify)
            ++s_clipboard_changes;
    }
    return s_clipboard_changes;
}

}

#include "app/platform/gui/window_order.h"

#include "app/platform/input_state.h"
#include "app/toolkit/toolkit.h"
#include "core/sched/system/sysprocess_hooks.h"
#include "ui/window/x11_error_trap.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

std::mutex s_lock;
Display *s_display = nullptr;
bool s_tried = false;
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
        XFlush(s_display);
    }
    return s_display;
}

// The child of the root that holds the window.
Window root_child(Display *d, Window w)
{
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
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
        if (w && XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable)
            peers.push_back({root_child(d, w), &p->getComponent()});
    }
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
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

long isfront()
{
    return foreground() ? 1 : 0;
}

// Under the lock: the front-most window the manager lists for the process,
// by the pid its windows carry; 0 when it lists none.
Window client_of(Display *d, int32_t pid)
{
    const Atom stacking = XInternAtom(d, "_NET_CLIENT_LIST_STACKING", False);
    const Atom wm_pid = XInternAtom(d, "_NET_WM_PID", False);
    auto property = [d](Window w, Atom name, Atom type, unsigned long *count) -> unsigned char * {
        Atom actual = 0;
        int format = 0;
        unsigned long after = 0;
        unsigned char *data = nullptr;
        if (XGetWindowProperty(d, w, name, 0, 1 << 16, False, type, &actual, &format, count, &after, &data) !=
                Success ||
            format != 32) {
            if (data)
                XFree(data);
            *count = 0;
            return nullptr;
        }
        return data;
    };
    unsigned long count = 0;
    unsigned char *list = property(DefaultRootWindow(d), stacking, XA_WINDOW, &count);
    Window found = 0;
    // Bottom to top: the last one listed is in front.
    for (unsigned long i = count; i-- > 0 && !found;) {
        const Window w = reinterpret_cast<const unsigned long *>(list)[i];
        unsigned long n = 0;
        unsigned char *owner = property(w, wm_pid, XA_CARDINAL, &n);
        if (n == 1 && static_cast<int32_t>(*reinterpret_cast<const unsigned long *>(owner)) == pid)
            found = w;
        if (owner)
            XFree(owner);
    }
    if (list)
        XFree(list);
    return found;
}

// This program: its front-most window comes forward with the focus. Any
// other: the window manager is asked to activate that program's window.
long activate(int32_t pid)
{
    if (!patcherview_jucerunning())
        return -1;
    if (pid == static_cast<int32_t>(getpid())) {
        juce::Component::SafePointer<juce::Component> top(static_cast<juce::Component *>(cocoa_utils_topwindow()));
        if (!top)
            return -1;
        auto raise = [top] {
            if (top)
                top->toFront(true);
        };
        if (juce::MessageManager::getInstance()->isThisTheMessageThread())
            raise();
        else
            juce::MessageManager::callAsync(raise);
        return 0;
    }
    std::lock_guard<std::mutex> hold(s_lock);
    Display *d = display();
    if (!d)
        return -1;
    const zov_x11::error_trap trap(d);
    const Window w = client_of(d, pid);
    if (!w)
        return -1;
    XEvent ev = {};
    ev.xclient.type = ClientMessage;
    ev.xclient.send_event = True;
    ev.xclient.message_type = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
    ev.xclient.window = w;
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = 2; // asked for by the user, not by an application
    ev.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
    XFlush(d);
    return 0;
}

const bool s_installed = (input_state_setforeground(foreground), sysprocess_sethooks({isfront, activate}), true);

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
    return it == order.end() || it + 1 == order.end() ? nullptr : *(it + 1);
}

void *cocoa_utils_prevwindow(void *view)
{
    const auto order = front_to_back();
    auto it = std::find(order.begin(), order.end(), static_cast<juce::Component *>(view));
    if (it == order.end())
        return nullptr;
    return it == order.begin() ? order.back() : *(it - 1);
}

void cocoa_utils_zoom(void *view)
{
    auto *c = static_cast<juce::Component *>(view);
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
    if (++s_hidden_cursor == 1 && patcherview_jucerunning())
        juce::Desktop::getInstance().getMainMouseSource().hideCursor();
}

void cocoa_utils_showcursor(void)
{
    if (s_hidden_cursor > 0 && --s_hidden_cursor == 0 && patcherview_jucerunning())
        juce::Desktop::getInstance().getMainMouseSource().revealCursor();
}

long cocoa_utils_pasteboardchangenumber(void)
{
    std::lock_guard<std::mutex> hold(s_lock);
    Display *d = display();
    if (!d || !s_fixes_event)
        return s_clipboard_changes;
    while (XPending(d)) {
        XEvent e;
        XNextEvent(d, &e);
        if (e.type == s_fixes_event + XFixesSelectionNotify)
            ++s_clipboard_changes;
    }
    return s_clipboard_changes;
}

}

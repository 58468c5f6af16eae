/*
 * Puts a device component into a holder with a window of its own inside a host window, and hands
 * keyboard focus to the host. AddAsChildWindow makes the holder, which from then on listens to the
 * device: new bounds become moves of the holder's window, and hiding the device deletes the
 * holder. MakeParentKeyWindow does not need a holder; it walks up the X window tree over a
 * connection opened for that call.
 */
#include "app/platform/device_holder.h"

#include <X11/Xlib.h>

#include <cstdint>

DovaDeviceCompHolder::DovaDeviceCompHolder(juce::Component &d, unsigned long host) : device(d), hostWindow(host)
{
    // Read before the component is taken over: it is moved to 0, 0 below, which would lose its
    // place in the host.
    const juce::Rectangle<int> b = device.getBounds();
    offsetX = b.getX();
    offsetY = b.getY();
    width = b.getWidth();
    height = b.getHeight();
    setSize(width, height);
    addAndMakeVisible(device);
    device.setBounds(0, 0, width, height);
    device.addComponentListener(this);
}

DovaDeviceCompHolder::~DovaDeviceCompHolder()
{
    device.removeComponentListener(this);
    // The device component is not ours.
    removeChildComponent(&device);
    if (isOnDesktop())
        removeFromDesktop();
}

// The holder's window lies in the host window's coordinates.
void DovaDeviceCompHolder::reposition()
{
    if (!isOnDesktop())
        return;
    setBounds(offsetX, offsetY, width, height);
}

void DovaDeviceCompHolder::componentMovedOrResized(juce::Component &child, bool, bool)
{
    // Resetting the child below calls this method again; the flag stops that call from storing 0,
    // 0 as the offset.
    if (repositioning || &child != &device)
        return;
    repositioning = true;
    const juce::Rectangle<int> b = child.getBounds();
    // The device's code places it as in its former parent: host coordinates.
    offsetX = b.getX();
    offsetY = b.getY();
    width = b.getWidth();
    height = b.getHeight();
    // A device placed at 40, 30 with size 300 by 200 sends the window there and itself goes back
    // to 0, 0 inside it.
    child.setBounds(0, 0, width, height);
    reposition();
    repositioning = false;
}

void DovaDeviceCompHolder::componentVisibilityChanged(juce::Component &child)
{
    // The holder must come from new, and nothing may use it after this.
    if (&child == &device && !child.isVisible())
        delete this;
}

void AddAsChildWindow(juce::Component *device, unsigned long hostWindow)
{
    if (!device)
        return;
    auto *holder = new DovaDeviceCompHolder(*device, hostWindow);
    holder->addToDesktop(0, reinterpret_cast<void *>(static_cast<std::uintptr_t>(hostWindow)));
    holder->setBounds(holder->offsetX, holder->offsetY, holder->width, holder->height);
    // Showing the device leaves the keyboard focus with the host.
    holder->setInhibitBecomeFirstResponder(true);
    holder->setVisible(true);
    holder->setInhibitBecomeFirstResponder(false);
}

void MakeParentKeyWindow(juce::Component *component)
{
    juce::ComponentPeer *peer = component ? component->getPeer() : nullptr;
    if (!peer || !peer->getNativeHandle())
        return;
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return;
    Window window = static_cast<Window>(reinterpret_cast<std::uintptr_t>(peer->getNativeHandle()));
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    // The host's top-level window: the highest ancestor the window manager
    // manages (it carries WM_STATE), else the one just below the root.
    const Atom wmState = XInternAtom(display, "WM_STATE", True);
    // Each managed ancestor overwrites the one before, so the last one found is the highest. When
    // no client has made the WM_STATE atom, the lookup returns 0 and the window below the root is
    // used.
    Window topLevel = 0, managed = 0;
    while (XQueryTree(display, window, &root, &parent, &children, &count)) {
        if (children)
            XFree(children);
        if (parent == root || parent == 0)
            break;
        topLevel = parent;
        window = parent;
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char *data = nullptr;
        if (wmState && XGetWindowProperty(display, parent, wmState, 0, 2, False, AnyPropertyType, &type, &format,
                                          &items, &after, &data) == Success && type != None)
            managed = parent;
        if (data)
            XFree(data);
    }
    if (managed)
        topLevel = managed;
    if (topLevel) {
        XSetInputFocus(display, topLevel, RevertToParent, CurrentTime);
        XFlush(display);
    }
    XCloseDisplay(display);
}

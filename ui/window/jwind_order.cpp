// The set of windows: the toolkit's top-level windows lead to their window
// objects; the front-to-back order is the platform's window list.
#include "ui/window/ewmh.h"
#include "ui/window/jwind.h"
#include "ui/window/zov_top_level_window.h"

#include "app/interface/window_menu.h"
#include "core/object/messages/dispatch.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/dispatch.h"
#include "zov/jwind.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <vector>

namespace {

t_symbol *S(const char *name)
{
    return gensym(name);
}

// A null component, or one with no native window behind it, gives 0, which position_of takes to
// mean that the window is not in the platform's list.
uintptr_t handle_of(const juce::Component *c)
{
    auto *peer = c ? c->getPeer() : nullptr;
    return peer ? reinterpret_cast<uintptr_t>(peer->getNativeHandle()) : 0;
}

std::vector<ZovTopLevelWindow *> top_levels_last_to_first()
{
    std::vector<ZovTopLevelWindow *> out;
    juce::Desktop *desktop = zov_running_desktop();
    // Without a desktop i starts at 0 and the first --i ends the loop; with 3 components it visits
    // 2, 1, 0. Callers walk this separate list, so their loops do not shift when the desktop's
    // order changes, but the entries are plain pointers and go stale if a window is deleted.
    for (int i = desktop ? desktop->getNumComponents() : 0; --i >= 0;)
        if (auto *w = dynamic_cast<ZovTopLevelWindow *>(desktop->getComponent(i)))
            out.push_back(w);
    return out;
}

// The window object whose native window is this entry of the platform's list.
t_jwind *wind_of_native(uintptr_t native)
{
    for (auto *w : top_levels_last_to_first())
        if (zov_ewmh::same_window(native, handle_of(w)))
            return w->getWindowObject();
    return nullptr;
}

// The index of the window's entry in the front-to-back list, or -1.
long position_of(const std::vector<uintptr_t> &order, t_jwind *x)
{
    const uintptr_t mine = handle_of(x ? x->component : nullptr);
    if (!mine)
        return -1;
    for (size_t i = 0; i < order.size(); ++i)
        if (zov_ewmh::same_window(order[i], mine))
            return static_cast<long>(i);
    return -1;
}

// A routine of the class, called through its message table without an
// instance: the visitor and its argument come first.
long jwind_iterate(method fn, void *arg)
{
    // The routine runs on the window's owner with the window object as last argument, and a
    // nonzero return ends the walk; the caller gets 0 either way. Windows that the routine opens
    // are not visited, because the list is made before the first call.
    for (auto *w : top_levels_last_to_first()) {
        t_jwind *x = w->getWindowObject();
        if (x && x->owner && fn_cast<long (*)(t_object *, void *, t_jwind *)>(fn)(x->owner, arg, x))
            break;
    }
    return 0;
}

t_jwind *jwind_withnativehandle(t_jwind *, void *handle)
{
    juce::Desktop *desktop = zov_running_desktop();
    for (int i = 0; desktop && i < desktop->getNumComponents(); ++i) {
        auto *w = dynamic_cast<ZovTopLevelWindow *>(desktop->getComponent(i));
        t_jwind *x = w ? w->getWindowObject() : nullptr;
        if (!x)
            continue;
        void *native = nullptr;
        // An owner that has getnativewind answers for its window through the pointer it is given;
        // the peer's handle is used when the owner is missing or has no such method.
        if (method m = x->owner ? zgetfn(x->owner, S("getnativewind")) : nullptr)
            fn_cast<void (*)(t_object *, void **)>(m)(x->owner, &native);
        else
            native = reinterpret_cast<void *>(handle_of(w));
        if (native == handle)
            return x;
    }
    return nullptr;
}

void jwind_movetomainscreen(t_jwind *x)
{
    if (x->component)
        jwind_movecomponenttomainscreen(x->component, nullptr, nullptr);
}

void jwind_sendbehind(t_jwind *x, t_jwind *other)
{
    if (x->component && other && other->component)
        zov_ewmh::restack_below(handle_of(x->component), handle_of(other->component));
}

// There are three cases. With another window of ours at the back, x goes behind that one; if x is
// the back-most already, nothing is done; if none of ours is found in the platform's list, x is
// restacked with 0 in place of a sibling's handle.
void jwind_sendtoback(t_jwind *x)
{
    t_jwind *back = jwind_getbottomwindow();
    if (back && back != x)
        jwind_sendbehind(x, back);
    else if (!back && x->component)
        zov_ewmh::restack_below(handle_of(x->component), 0);
}

void jwind_sendwindowtoback(t_jwind *x, t_symbol *, long ac, t_atom *av)
{
    jwind_sendtoback(x);
    if (ac > 0 && av)
        interface_menubar_process(atom_getlong(av));
}

// The true passed to toFront makes the window take the keyboard focus as well as the front place.
void bring_to_front(t_jwind *x)
{
    if (x && x->component)
        x->component->toFront(true);
}

// jwind_getprev wraps round by itself, so the bottom window is the fallback for an x that the
// platform's list does not hold.
void jwind_previouswindow(t_jwind *x)
{
    t_jwind *target = jwind_getprev(x);
    bring_to_front(target ? target : jwind_getbottomwindow());
}

void jwind_nextwindow(t_jwind *x)
{
    // The target is looked up before x is sent back, since the restacking changes what follows x.
    // From the order A B C with x = A, the target is B, A goes behind C and the order becomes B C
    // A. jwind_previouswindow on B then brings A to the front again.
    t_jwind *target = jwind_getnext(x);
    if (!target)
        target = jwind_gettopwindow();
    jwind_sendtoback(x);
    bring_to_front(target);
}

} // namespace

void jwind_order_addmethods(t_class *c)
{
    // The routines have different signatures, so fp turns them into plain pointers that one helper
    // can register. The final 0 in class_addmethod ends its list of argument types.
    auto fp = [](auto f) { return reinterpret_cast<void *>(f); };
    auto add = [c](void *m, const char *name, short type) { class_addmethod(c, fn_cast<method>(m), name, type, 0); };
    add(fp(jwind_iterate), "iterate", ATOM_PRIVATE);
    add(fp(jwind_withnativehandle), "withnativehandle", ATOM_PRIVATE);
    add(fp(jwind_movetomainscreen), "movetomainscreen", ATOM_PRIVATE);
    add(fp(jwind_sendtoback), "sendtoback", ATOM_PRIVATE);
    add(fp(jwind_sendbehind), "sendbehind", ATOM_PRIVATE);
    add(fp(jwind_sendwindowtoback), "sendwindowtoback", ATOM_VARARGS);
    class_addmethod(c, fn_cast<method>(jwind_previouswindow), "previouswindow", 0);
    class_addmethod(c, fn_cast<method>(jwind_nextwindow), "nextwindow", 0);
}

extern "C" {

// Counts the desktop's components of every kind, not the window objects; jwind_getat takes its
// index from the same range.
long jwind_getcount(void)
{
    juce::Desktop *desktop = zov_running_desktop();
    return desktop ? desktop->getNumComponents() : 0;
}

t_jwind *jwind_getat(long index)
{
    juce::Desktop *desktop = zov_running_desktop();
    if (!desktop || index < 0 || index >= desktop->getNumComponents())
        return nullptr;
    return jwind_of_component(desktop->getComponent(static_cast<int>(index)));
}

t_jwind *jwind_getactive(void)
{
    juce::Desktop *desktop = zov_running_desktop();
    for (int i = 0; desktop && i < desktop->getNumComponents(); ++i) {
        auto *w = dynamic_cast<ZovTopLevelWindow *>(desktop->getComponent(i));
        // The first active window ends the search even when it has no window object, in which case
        // the result is null.
        if (w && w->isActiveWindow())
            return w->getWindowObject();
    }
    return nullptr;
}

// The platform's list holds other programs' windows too (and menus of
// ours that have no window object): the front-most and back-most of ours
// are the first and last entries that name one.
t_jwind *jwind_gettopwindow(void)
{
    for (uintptr_t native : zov_ewmh::windows_front_to_back())
        if (t_jwind *w = wind_of_native(native))
            return w;
    return nullptr;
}

t_jwind *jwind_getbottomwindow(void)
{
    const auto order = zov_ewmh::windows_front_to_back();
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        if (t_jwind *w = wind_of_native(*it))
            return w;
    return nullptr;
}

t_jwind *jwind_getnext(t_jwind *x)
{
    const auto order = zov_ewmh::windows_front_to_back();
    const long at = position_of(order, x);
    if (at < 0)
        return nullptr;
    for (size_t i = static_cast<size_t>(at) + 1; i < order.size(); ++i)
        if (t_jwind *w = wind_of_native(order[i]))
            return w;
    return nullptr;
}

t_jwind *jwind_getprev(t_jwind *x)
{
    const auto order = zov_ewmh::windows_front_to_back();
    const long at = position_of(order, x);
    if (at < 0)
        return nullptr;
    // Forward from the one in front, wrapping from the front-most to the back.
    const size_t n = order.size();
    // The steps go 1 to n, so the last one comes back to x itself, and a lone window is its own
    // predecessor. With n = 4 and at = 1 the entries tried are 0, 3, 2 and 1.
    for (size_t step = 1; step <= n; ++step) {
        // Adding n before subtracting keeps the unsigned sum from going below zero: for at = 0, n
        // = 4, step = 1 it gives 3.
        const size_t i = (static_cast<size_t>(at) + n - step) % n;
        if (t_jwind *w = wind_of_native(order[i]))
            return w;
    }
    return nullptr;
}

// Clears the application's two active-window attributes where they still point to x, and leaves
// them alone when they name another window. No other window is chosen in its place.
void jwind_checkactive(t_jwind *x)
{
    t_object *app = static_cast<t_object *>(S("zov")->s_thing);
    if (!app || !x)
        return;
    for (const char *attribute : {"activewindow", "activenonfloatingwindow"})
        if (object_attr_getobj(app, S(attribute)) == &x->ob)
            object_attr_setobj(app, S(attribute), nullptr);
}

long jwind_isactivenonfloatingwindow(void *toplevelwindow)
{
    t_jwind *x = jwind_of_component(toplevelwindow);
    t_object *app = static_cast<t_object *>(S("zov")->s_thing);
    return x && app && object_attr_getobj(app, S("activenonfloatingwindow")) == &x->ob;
}

// The pointer must have been made from a juce::Component pointer, because the static_cast from
// void does no adjustment; the dynamic_cast after it then gives null, and so 0, for other kinds of
// component.
long jwind_isfloating(void *toplevelwindow)
{
    auto *w = dynamic_cast<ZovTopLevelWindow *>(static_cast<juce::Component *>(toplevelwindow));
    return w && w->isFloating();
}

// Counts modal components of any kind, so a modal popup answers 1 just as a dialog does.
long jwind_anymodalwindowsactive(void)
{
    return juce::Component::getNumCurrentlyModalComponents() > 0;
}

long jwind_canfullscreen(void)
{
    // One window object whose zoomed attribute is exactly 1 is enough to refuse; the attribute is
    // asked of the window object itself, not of its owner.
    for (auto *w : top_levels_last_to_first())
        if (t_jwind *x = w->getWindowObject())
            if (object_attr_getlong(x, S("zoomed")) == 1)
                return 0;
    return 1;
}

void jwind_prepareforfullscreen(t_jwind *x)
{
    if (!x || !x->component)
        return;
    auto *w = x->component;
    // The style is read once, before the setters below change it. The three flags are set here but
    // not cleared, so a second call before jwind_restorepostfullscreen keeps what the first one
    // recorded.
    const long style = w->getNativeStyleFlags();
    w->setRecreateDisabled(true);
    if (style & JWIND_STYLE_FLOATING) {
        x->wasfloating = 1;
        w->setFloating(false);
    }
    if (!(style & JWIND_STYLE_TITLEBAR)) {
        x->hadnotitlebar = 1;
        w->setPlainBorder(false);
    }
    if (!(style & JWIND_STYLE_RESIZABLE)) {
        x->wasnotresizable = 1;
        w->setResizable(true, false);
    }
    w->setRecreateDisabled(false);
}

void jwind_restorepostfullscreen(t_jwind *x)
{
    if (!x || !x->component)
        return;
    auto *w = x->component;
    w->setRecreateDisabled(true);
    if (x->wasfloating)
        w->setFloating(true);
    if (x->hadnotitlebar)
        w->setPlainBorder(true);
    if (x->wasnotresizable)
        w->setResizable(false, false);
    // Clearing the flags makes a second restore change nothing, and lets the next
    // jwind_prepareforfullscreen start fresh.
    x->wasfloating = x->hadnotitlebar = x->wasnotresizable = 0;
    w->setRecreateDisabled(false);
}

// The offsets are read and written, so that one call after another cascades the windows; either
// may be null. A window that is zoomed, full screen or minimised is brought out of that state
// first, even if it then turns out to need no move.
void jwind_movecomponenttomainscreen(void *component, long *xoffset, long *yoffset)
{
    auto *c = static_cast<juce::Component *>(component);
    const auto *main = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    if (!c || !main)
        return;
    const auto area = main->userArea;
    const auto bounds = c->getScreenBounds();
    if (bounds.getWidth() <= 0 || bounds.getHeight() <= 0)
        return;
    // Height allowed for the title bar, used when the peer reports no frame with a positive top.
    long title = 75;
    if (auto *peer = c->getPeer()) {
        if (auto *w = dynamic_cast<ZovTopLevelWindow *>(c)) {
            if (w->isZoomed())
                w->setZoomed(false);
            if (w->isFullScreen())
                w->setReallyFullScreen(false);
        }
        if (peer->isMinimised())
            peer->setMinimised(false);
        if (auto frame = peer->getFrameSizeIfPresent(); frame && frame->getTop() > 0)
            title = frame->getTop();
    }
    // The window stays where it is if its left, right and title bar lie inside the area and its
    // top is not below it; its bottom may hang out. With the area starting at y = 0 and a title of
    // 30, a window at y = 20 is moved, since 20 - 30 is negative.
    if (bounds.getX() >= area.getX() && bounds.getY() - title >= area.getY() && bounds.getRight() <= area.getRight() &&
        bounds.getY() <= area.getBottom())
        return;
    long dx = xoffset ? *xoffset : 100;
    long dy = yoffset ? *yoffset : 100;
    // An offset that leaves less than 100 pixels of the area starts again at 100: in an area 1920
    // wide 1820 is still used, while 1821 becomes 100.
    if (dx > area.getWidth() - 100)
        dx = 100;
    if (dy > area.getHeight() - 100)
        dy = 100;
    c->setTopLeftPosition(area.getX() + int(dx), area.getY() + int(dy));
    // The next window goes one title height further: 100 with a title of 30 becomes 130. The early
    // returns above leave the offsets as they were.
    if (xoffset)
        *xoffset = dx + title;
    if (yoffset)
        *yoffset = dy + title;
}

void jwind_moveallwindowstomaindisplay(void)
{
    // One pair of offsets runs through the whole loop, so the windows that get moved are cascaded
    // and do not cover each other exactly.
    long dx = 100, dy = 100;
    juce::Desktop *desktop = zov_running_desktop();
    for (int i = 0; desktop && i < desktop->getNumComponents(); ++i)
        jwind_movecomponenttomainscreen(desktop->getComponent(i), &dx, &dy);
}

void jwind_close_temporaries(void)
{
    // The application's temporary windows: desktop components marked
    // temporary (popups, bubbles).
    juce::Desktop *desktop = zov_running_desktop();
    // Counting down keeps the indices still to be visited in place if hiding a component takes it
    // off the desktop. The components are hidden, not deleted.
    for (int i = desktop ? desktop->getNumComponents() : 0; --i >= 0;) {
        auto *c = desktop->getComponent(i);
        if (auto *peer = c->getPeer(); peer && (peer->getStyleFlags() & juce::ComponentPeer::windowIsTemporary))
            c->setVisible(false);
    }
}

void jwind_notifyprocessactive(long active)
{
    // The value is widened to a pointer-sized integer, because object_method hands its arguments
    // on as pointers.
    for (auto *w : top_levels_last_to_first())
        if (t_jwind *x = w->getWindowObject(); x && x->owner)
            object_method(x->owner, S("processactive"), reinterpret_cast<void *>(static_cast<t_atom_long>(active)));
}

void jwind_refreshscrollbarmode(void)
{
    for (auto *w : top_levels_last_to_first())
        if (t_jwind *x = w->getWindowObject(); x && x->owner)
            object_method(x->owner, S("refreshscrollbarmode"));
}

}

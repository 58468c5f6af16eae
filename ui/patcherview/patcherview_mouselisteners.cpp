// Objects that listen to the mouse over a patcher view: each hears every
// event over the view's component as a message with the view, the canvas
// point and the modifiers. The object is held weakly: one freed without
// "removemouselistener" hears nothing more, and its listener goes.
#include "ui/patcherview/patcherview_internal.h"

#include "core/object/messages/dispatch.h"
#include "zov/dispatch.h"
#include "zov/jinput.h"
#include "zov/linklist.h"
#include "zov/weakptr.h"

namespace patcherview_detail {

namespace {

// Forwards JUCE mouse events to one object. JUCE keeps the bare address of the listener, which is
// why it cannot be copied and must unregister before it goes. The view's list owns it.
class PatcherviewMouseListener : public juce::MouseListener {
public:
    PatcherviewMouseListener(view *v, t_object *o) : x(v), object(o), weak(weakptr_new(o))
    {
        // The second argument asks for events from nested children too, so boxes lying over the
        // canvas do not hide the mouse from the object.
        if (PatcherComponent *c = component(x))
            c->addMouseListener(this, true);
        // Kept as a safe pointer, which turns null if the component is deleted first. Detaching
        // then has nothing to touch.
        watched = component(x);
    }
    ~PatcherviewMouseListener() override
    {
        // Unregistering comes before the weak pointer is freed, so no event can arrive that would
        // still need it.
        detach();
        if (weak)
            object_free(weak);
    }
    PatcherviewMouseListener(const PatcherviewMouseListener &) = delete;
    PatcherviewMouseListener &operator=(const PatcherviewMouseListener &) = delete;

    t_object *getObject() const noexcept { return object; }
    /** The object went without removing its listener. */
    bool isDead() const { return !weak || !weakptr_get(weak); }

    void mouseMove(const juce::MouseEvent &e) override { send("mousemove", e); }
    void mouseEnter(const juce::MouseEvent &e) override { send("mouseenter", e); }
    // The message is named "mouseleave", unlike the JUCE callback.
    void mouseExit(const juce::MouseEvent &e) override { send("mouseleave", e); }
    void mouseDown(const juce::MouseEvent &e) override { send("mousedown", e); }
    void mouseDrag(const juce::MouseEvent &e) override { send("mousedrag", e); }
    void mouseUp(const juce::MouseEvent &e) override { send("mouseup", e); }
    void mouseDoubleClick(const juce::MouseEvent &e) override { send("mousedoubleclick", e); }
    void mouseWheelMove(const juce::MouseEvent &e, const juce::MouseWheelDetails &w) override
    {
        send("mousewheel", e, &w);
    }

private:
    // May run twice, once from send when the object is found dead and again from the destructor.
    // Clearing the pointer makes the second run do nothing.
    void detach()
    {
        if (watched != nullptr)
            watched->removeMouseListener(this);
        watched = nullptr;
    }

    // Delivers one event if the object is alive and has a method of that name. The object is
    // locked for the length of the call, so it cannot vanish in the middle of its own handler.
    void send(const char *name, const juce::MouseEvent &e, const juce::MouseWheelDetails *wheel = nullptr)
    {
        PatcherComponent *c = component(x);
        t_object *o = weak ? weakptr_lock(weak) : nullptr;
        // The listener cannot delete itself while JUCE is calling it, so it only detaches. The
        // next purge, or the freeing of the view, disposes of it. There was no lock, so there is
        // no unlock on this path.
        if (!o) {
            // Nothing to tell any more: stop listening; the view deletes it later.
            detach();
            return;
        }
        if (c && e.eventComponent) {
            // The position is relative to the component that got the event, which may be a nested
            // child, so it is converted to canvas coordinates.
            const juce::Point<double> p = c->componentPositionToCanvas(e.eventComponent, e.position);
            const t_pt pt{p.x, p.y};
            const long mods = zov_modifiers_from_juce_modifier_keys(e.mods.getRawFlags(), 0);
            if (method m = zgetfn(o, S(name))) {
                // Wheel handlers take two further doubles, the horizontal and vertical deltas. The
                // casts must match the handlers' signatures exactly, as nothing checks them at run
                // time.
                if (wheel)
                    fn_cast<void (*)(t_object *, t_object *, t_pt, long, double, double)>(m)(
                        o, &x->ob, pt, mods, static_cast<double>(wheel->deltaX), static_cast<double>(wheel->deltaY));
                else
                    fn_cast<void (*)(t_object *, t_object *, t_pt, long)>(m)(o, &x->ob, pt, mods);
            }
        }
        // Reached whenever the lock succeeded, even if no message was sent, so the two calls stay
        // balanced.
        weakptr_unlock(weak);
    }

    view *x;
    t_object *object; // compared only, never called through
    t_weakptr *weak;
    juce::Component::SafePointer<juce::Component> watched;
};

// The list is made on first need. With make false the answer may be null, and callers must allow
// for that.
t_linklist *listeners(view *x, bool make)
{
    if (!x->mouselisteners && make) {
        t_linklist *l = linklist_new();
        // The entries are listeners, not objects: the view deletes them.
        linklist_flags(l, CONTAINER_FLAG_DATA);
        x->mouselisteners = reinterpret_cast<t_object *>(l);
    }
    return reinterpret_cast<t_linklist *>(x->mouselisteners);
}

// The listeners whose object is freed, taken off the list and deleted.
void purge(view *x)
{
    t_linklist *l = listeners(x, false);
    // Goes from the end because removal shifts what follows: taking out index 1 of three moves the
    // last entry to 1, and that one has already been looked at. A null list starts at -1 and skips
    // the loop.
    for (long i = l ? linklist_getsize(l) - 1 : -1; i >= 0; --i) {
        auto *m = static_cast<PatcherviewMouseListener *>(linklist_getindex(l, i));
        if (m && m->isDead()) {
            linklist_chuckindex(l, i);
            delete m;
        }
    }
}

// Answers null on success and -1 for a null object or a view without a component. Duplicates are
// not filtered: an object added twice has two listeners, and one removal takes off one of them.
void *addmouselistener(view *x, t_object *o)
{
    if (!o || !component(x))
        return reinterpret_cast<void *>(-1);
    purge(x);
    linklist_append(listeners(x, true), new PatcherviewMouseListener(x, o));
    return nullptr;
}

void *removemouselistener(view *x, t_object *o)
{
    // Dead listeners go first because the search compares bare addresses. A new object may have
    // been given the address of a freed one and would otherwise match the old listener.
    purge(x);
    t_linklist *l = listeners(x, false);
    for (long i = 0, n = l ? linklist_getsize(l) : 0; o && i < n; ++i) {
        auto *m = static_cast<PatcherviewMouseListener *>(linklist_getindex(l, i));
        if (m && m->getObject() == o) {
            // Chucking only unlinks the entry, so the listener is deleted separately.
            linklist_chuckindex(l, i);
            delete m;
            return nullptr;
        }
    }
    return reinterpret_cast<void *>(-1);
}

}

// The listeners are deleted but stay in the list until it is freed, which relies on the data flag:
// the list must not free them a second time. The field is then cleared, so another call finds
// nothing to do.
void patcherview_freemouselisteners(view *x)
{
    t_linklist *l = listeners(x, false);
    for (long i = l ? linklist_getsize(l) - 1 : -1; i >= 0; --i)
        delete static_cast<PatcherviewMouseListener *>(linklist_getindex(l, i));
    if (l)
        object_free(l);
    x->mouselisteners = nullptr;
}

void patcherview_addmouselisteners(t_class *c)
{
    class_addmethod(c, fn_cast<method>(addmouselistener), "addmouselistener", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(removemouselistener), "removemouselistener", ATOM_PRIVATE, 0);
}

}

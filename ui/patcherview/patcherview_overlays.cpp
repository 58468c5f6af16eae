// The patcher view's overlays as objects ask for them: tinges over boxes,
// the palette target, and the screens over a disabled or frozen view.
#include "ui/patcherview/patcherview_internal.h"

#include "core/object/messages/dispatch.h"
#include "graphics/draw/jgraphics_juce.h"
#include "patcher/record/jpatcher.h"
#include "zov/atom.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/param_global.h"

#include <vector>

namespace patcherview_detail {

namespace {

// Puts overlays on a patcher view at the request of other objects, through private messages that
// patcherview_addoverlays registers on the view class. Each handler finds the view's
// PatcherComponent and does nothing when there is none. The tinge message goes through
// patcherview_showboxes, which reduces the named boxes to one spanning rectangle and can also just
// scroll to it. The disable and freeze screens share show_screen, which sizes, raises and shows or
// hides them.
bool flag(long v)
{
    return v != 0;
}

// A box whose object answers its action with a result highlights itself.
bool tinges_itself(t_object *box, t_atom *action)
{
    t_object *o = jbox_get_object(box);
    if (!o || !zgetfn(o, S("tingeaction")))
        return false;
    // Starts at zero, so a method that leaves the result alone counts as declining and the view
    // tinges the box.
    t_atom_long result = 0;
    object_method(o, S("tingeaction"), action, &result);
    return result != 0;
}

// The colours array arrives as the actions of patcherview_showboxes: entry i is offered to the
// object of box i and is not passed to the drawing. When given, it needs as many entries as atoms.
void *tinge(view *x, long count, t_atom *atoms, t_atom *colours, long scroll, long animate, long keep)
{
    return patcherview_showboxes(x, count, atoms, colours, flag(scroll), flag(animate), true, flag(keep));
}

void fadetinge(view *x, TingeComponent *t, long time)
{
    if (PatcherComponent *c = component(x))
        c->fadeTingeAndDelete(t, time);
}

void showtarget(view *x, long on, long px, long py)
{
    PatcherComponent *c = component(x);
    if (!c)
        return;
    if (on)
        c->showTarget(static_cast<int>(px), static_cast<int>(py));
    else
        c->hideTarget();
}

void show_screen(PatcherComponent *c, PatcherComponentDisableScreen *screen, long state)
{
    if (!screen)
        return;
    if (state) {
        // The bounds are copied at each showing, so the screen covers the component's present
        // size; toFront(false) raises it without taking the keyboard focus.
        screen->setBounds(c->getLocalBounds());
        screen->toFront(false);
    }
    screen->setVisible(state != 0);
}

void disableui(view *x, long state, long)
{
    if (PatcherComponent *c = component(x))
        show_screen(c, c->getDisableScreen(), state);
}

void devicestate(view *x, long kind, long state, long)
{
    // Kind 2 alone drives the freeze screen: kind 2 with state 0 hides it, kind 1 with state 1
    // changes nothing.
    if (PatcherComponent *c = component(x); c && kind == 2)
        show_screen(c, c->getFreezeScreen(), state);
}

void colors_changed(view *x, t_object *)
{
    PatcherComponent *c = component(x);
    if (!c)
        return;
    if (PatcherComponentDisableScreen *s = c->getFreezeScreen()) {
        t_jrgba freeze = dova_default_color_rgba(42);
        // The default colour's own alpha is replaced, leaving the frozen patcher visible beneath.
        freeze.alpha = 0.39215687;
        s->setColour(juce_color_from_jrgba(&freeze));
    }
    c->sendLookAndFeelChange();
}

}

TingeComponent *patcherview_showboxes(view *x, long count, t_atom *atoms, t_atom *actions, bool scroll,
                                      bool animate, bool tinge, bool keep)
{
    PatcherComponent *c = component(x);
    if (!c || count <= 0 || !atoms || !x->patcher)
        return nullptr;
    // The boxes named by the atoms: boxes themselves or their objects.
    std::vector<t_atom> boxes;
    for (long i = 0; i < count; ++i) {
        t_object *box = jpatcher_boxfromatom(x->patcher, atoms + i);
        if (!box)
            continue;
        // Boxes that highlight themselves stay out of the span. If all do, the result is null
        // although highlights were shown.
        if (tinge && actions && tinges_itself(box, actions + i))
            continue;
        t_atom a;
        atom_setobj(&a, box);
        boxes.push_back(a);
    }
    if (boxes.empty())
        return nullptr;
    t_rect span{};
    jpatcher_boxspan(x->patcher, &x->ob, static_cast<long>(boxes.size()), boxes.data(), &span);
    if (span.width <= 0 || span.height <= 0)
        return nullptr;
    const juce::Rectangle<double> r(span.x, span.y, span.width, span.height);
    if (tinge)
        return c->tinge(r, false, scroll, animate, keep);
    const PatcherViewport *port = c->getViewport();
    // Without a tinge the view scrolls only while both scroll bars are shown, and the result is
    // null even when it did.
    if (scroll && port && port->isHorizontalScrollBarShown() && port->isVerticalScrollBarShown())
        c->scrollViewportToShow(r, animate);
    return nullptr;
}

void patcherview_addoverlays(t_class *c)
{
    class_addmethod(c, fn_cast<method>(tinge), "tinge", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(fadetinge), "fadetinge", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(showtarget), "showtarget", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(disableui), "disableui", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(devicestate), "devicestate", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(colors_changed), "colors_changed", ATOM_PRIVATE, 0);
}

}

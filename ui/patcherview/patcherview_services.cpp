// The patcher view's services to objects, windows and the editor: the
// components behind it and behind boxes, coordinates, focus and the
// notices of its rectangles.
#include "ui/patcherview/patcherview_internal.h"

#include "zov/jinput.h"

#include "core/object/messages/dispatch.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/registration.h"

namespace patcherview_detail {

namespace {

// Each answers through the out pointer and as the result.
void *answer(void **out, void *value)
{
    // The out pointer may be null for callers that use just the result; otherwise it is written
    // even when the value is null, so no stale pointer remains.
    if (out)
        *out = value;
    return value;
}

// The component leaves as void *, so a receiver has to cast it back to the type passed in here,
// PatcherComponent, before treating it as one of its base classes. The same holds for the other
// component getters.
void *patchercomponent(view *x, void **out)
{
    return answer(out, component(x));
}

void *contentcomponent(view *x, void **out)
{
    PatcherComponent *c = component(x);
    return answer(out, c ? c->getContentComponent() : nullptr);
}

void *getcomponent(view *x, void **out)
{
    return answer(out, shown_component(x));
}

void *getframecomponent(view *x, void **out)
{
    return answer(out, any_frame(x));
}

void *getframecomponent_nosearch(view *x, void **out)
{
    return answer(out, frame(x));
}

void *mappingoverlaycomponent(view *x, void **out)
{
    PatcherComponent *c = component(x);
    // The overlay is handed out by address from the viewport, so it stays the viewport's and the
    // caller must not delete it.
    return answer(out, c && c->getViewport() ? &c->getViewport()->getMappingOverlay() : nullptr);
}

void *boxcomponent(view *x, t_object *box, void **out)
{
    PatcherComponent *c = component(x);
    return answer(out, c ? c->getBoxComponent(box) : nullptr);
}

void *rootpatcherview(view *x, void **out)
{
    return answer(out, root_view(x));
}

// Without tabs, the root view when it has a frame, else the view itself.
void *currenttabpatcherview(view *x, void **out)
{
    view *root = root_view(x);
    // A view nested under a framed root is answered with that root, not with itself.
    return answer(out, frame(root) ? root : x);
}

// Differs from setcontained_notransform in the last argument alone. If the view has no component
// for the box, the request is dropped without notice to the caller.
void setcontained(view *x, t_object *box, juce::Component *c)
{
    if (PatcherComponent *pc = component(x))
        if (BoxComponent *b = pc->getBoxComponent(box))
            b->setContainedComponent(c, true);
}

void setcontained_notransform(view *x, t_object *box, juce::Component *c)
{
    if (PatcherComponent *pc = component(x))
        if (BoxComponent *b = pc->getBoxComponent(box))
            b->setContainedComponent(c, false);
}

void *getcontained(view *x, t_object *box, void **out)
{
    PatcherComponent *pc = component(x);
    BoxComponent *b = pc ? pc->getBoxComponent(box) : nullptr;
    // Null can mean that the view has no component, that the box has none, or that the box
    // contains nothing; callers cannot tell these apart.
    return answer(out, b ? b->getContainedComponent() : nullptr);
}

void forgetcontained(view *x, t_object *box)
{
    if (PatcherComponent *pc = component(x))
        if (BoxComponent *b = pc->getBoxComponent(box))
            b->releaseContainedComponent();
}

long isboxshowing(view *x, t_object *box)
{
    PatcherComponent *pc = x ? component(x) : nullptr;
    BoxComponent *b = pc && box ? pc->getBoxComponent(box) : nullptr;
    if (!b)
        return 0;
    juce::Component *contained = b->getContainedComponent();
    // The contained component decides when there is one, since it can be hidden while its box is
    // shown. isShowing also takes the parents into account, so a box in a hidden window answers 0.
    return (contained ? contained->isShowing() : b->isShowing()) ? 1 : 0;
}

void getdevicescalefactor(view *x, double *out)
{
    if (!out)
        return;
    *out = 1;
    PatcherComponent *c = component(x);
    if (!c)
        return;
    // The display holding the view's window; a view off the desktop draws at 1.
    if (juce::ComponentPeer *peer = c->getPeer()) {
        // The centre picks one display for a window lying across two: bounds starting at x 1800
        // with width 400 are judged at x 2000.
        const juce::Point<int> at = peer->getBounds().getCentre();
        *out = jmonitor_getdisplayscalefactor_forpoint(at.x, at.y);
    }
}

void setchildcomponent(view *x, juce::Component *child)
{
    // addAndMakeVisible does not take ownership, so the child remains the caller's to delete.
    if (PatcherComponent *c = component(x); c && child)
        c->addAndMakeVisible(child);
}

long hasfocus(view *x)
{
    PatcherComponent *c = component(x);
    // The true argument also counts focus held by a child, such as a text editor inside the view.
    return c && c->hasKeyboardFocus(true) ? 1 : 0;
}

void select(view *x)
{
    PatcherComponent *c = component(x);
    if (!c)
        return;
    // Focus goes to the content when there is one, and to the patcher component otherwise. Content
    // that is not showing gets nothing, since JUCE expects a component to be on screen when it
    // grabs focus, and the request is not passed on to the patcher component.
    juce::Component *content = c->getContentComponent();
    if (!content)
        c->grabKeyboardFocus();
    else if (content->isShowing())
        content->grabKeyboardFocus();
}

void screentocanvas(view *x, long sx, long sy, double *cx, double *cy)
{
    PatcherComponent *c = component(x);
    if (!c)
        return;
    // Working in locals lets a caller ask for one coordinate and pass null for the other. Without
    // a component neither is written, so callers should set them beforehand.
    double a = 0, b = 0;
    c->screenToCanvas(static_cast<int>(sx), static_cast<int>(sy), a, b);
    if (cx)
        *cx = a;
    if (cy)
        *cy = b;
}

void canvastoscreen(view *x, double cx, double cy, long *sx, long *sy)
{
    PatcherComponent *c = component(x);
    if (!c)
        return;
    // The component writes ints while the message's out pointers are longs, so the values go
    // through locals and are widened on assignment.
    int a = 0, b = 0;
    c->canvasToScreen(cx, cy, a, b);
    if (sx)
        *sx = a;
    if (sy)
        *sy = b;
}

void quantizetozoom(view *x, double *cx, double *cy)
{
    PatcherComponent *c = component(x);
    // The position is adjusted in place, so both pointers are required; if either is null, neither
    // coordinate changes.
    if (!c || !cx || !cy)
        return;
    c->quantizeCanvasPositionForCurrentZoomFactor(*cx, *cy);
}

void getvisiblecanvasrect(view *x, t_rect *out)
{
    PatcherComponent *c = x ? component(x) : nullptr;
    // Unlike getdevicescalefactor, this writes no default: without a component the caller's
    // rectangle keeps its old contents.
    if (!c || !out)
        return;
    const juce::Rectangle<double> r = c->getVisibleCanvasRect();
    *out = {r.getX(), r.getY(), r.getWidth(), r.getHeight()};
}

void updateoffset(view *x, double dx, double dy)
{
    if (PatcherComponent *c = component(x))
        c->updateOffset(dx, dy);
}

void resizenotify(view *x)
{
    // Touching tells listeners that the rect attribute changed without setting it, for changes
    // already made elsewhere.
    object_attr_touch(x, _sym_rect);
}

void visiblecanvasrectnotify(view *x)
{
    object_attr_touch(x, gensym("visiblecanvasrect"));
}

void recreate(view *x, const char *message)
{
    if (!x->patcher)
        return;
    // The next box is read after the call returns, so a box must not free itself or leave the
    // patcher while handling the message. Boxes without the method are skipped.
    for (t_object *b = jpatcher_get_firstobject(x->patcher); b; b = jbox_get_nextobject(b))
        if (method m = zgetfn(b, S(message)))
            fn_cast<void (*)(t_object *, t_object *)>(m)(b, &x->ob);
}

void recreate_vis(view *x)
{
    recreate(x, "recreate_vis");
}

void recreate_invis(view *x)
{
    recreate(x, "recreate_invis");
}

void commandupdate(view *x)
{
    patcherview_commandupdate(x);
}

void *jgraphics(view *x)
{
    // Returned directly, with no out pointer to fill; getpatcher works the same way.
    return x->jgraphics;
}

void *getpatcher(view *x)
{
    return x->patcher;
}

}

void patcherview_addservices(t_class *c)
{
    // The message name is what senders use and can differ from the function's:
    // "patchercontentcomponent" runs contentcomponent. fn_cast drops the signature, so the
    // compiler cannot check senders, and changing a parameter here means changing each sender too.
    // A new service needs a function above and a row in this table.
    struct {
        const char *name;
        method fn;
    } methods[] = {
        {"patchercomponent", fn_cast<method>(patchercomponent)},
        {"patchercontentcomponent", fn_cast<method>(contentcomponent)},
        {"getcomponent", fn_cast<method>(getcomponent)},
        {"getframecomponent", fn_cast<method>(getframecomponent)},
        {"getframecomponent_nosearch", fn_cast<method>(getframecomponent_nosearch)},
        {"mappingoverlaycomponent", fn_cast<method>(mappingoverlaycomponent)},
        {"boxcomponent", fn_cast<method>(boxcomponent)},
        {"rootpatcherview", fn_cast<method>(rootpatcherview)},
        {"currenttabpatcherview", fn_cast<method>(currenttabpatcherview)},
        {"setcontainedcomponent", fn_cast<method>(setcontained)},
        {"setcontainedcomponentnotransform", fn_cast<method>(setcontained_notransform)},
        {"getcontainedcomponent", fn_cast<method>(getcontained)},
        {"forgetcontainedcomponent", fn_cast<method>(forgetcontained)},
        {"isboxshowing", fn_cast<method>(isboxshowing)},
        {"getdevicescalefactor", fn_cast<method>(getdevicescalefactor)},
        {"setchildcomponent", fn_cast<method>(setchildcomponent)},
        {"hasfocus", fn_cast<method>(hasfocus)},
        {"select", fn_cast<method>(select)},
        {"screentocanvas", fn_cast<method>(screentocanvas)},
        {"canvastoscreen", fn_cast<method>(canvastoscreen)},
        {"quantizetozoom", fn_cast<method>(quantizetozoom)},
        {"getvisiblecanvasrect", fn_cast<method>(getvisiblecanvasrect)},
        {"updateoffset", fn_cast<method>(updateoffset)},
        {"resizenotify", fn_cast<method>(resizenotify)},
        {"visiblecanvasrectnotify", fn_cast<method>(visiblecanvasrectnotify)},
        {"recreate_vis", fn_cast<method>(recreate_vis)},
        {"recreate_invis", fn_cast<method>(recreate_invis)},
        {"commandupdate", fn_cast<method>(commandupdate)},
        {"jgraphics", fn_cast<method>(jgraphics)},
        {"getpatcher", fn_cast<method>(getpatcher)},
    };
    for (const auto &m : methods)
        class_addmethod(c, m.fn, m.name, ATOM_PRIVATE, 0);
}

}

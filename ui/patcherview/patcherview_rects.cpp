// The patcher view's rectangles: the patcher area and the window on screen,
// the part of the canvas shown, zooming to show a rectangle, the window's
// aspect ratio and the zoom steps.
#include "ui/patcherview/patcherview_internal.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/sysmem.h"

#include <cmath>
#include <cstdio>

namespace patcherview_detail {

namespace {

// Reads and sets where a patcher view and its window stand on screen, and which part of the canvas
// is shown. The four getters and setters for the patcher area and the window first offer the
// operation to the view's owner, and go on to the frame, component or holder when it declines.
// Showing a canvas rectangle compares it with the current view span, picks a zoom and then
// scrolls. ScopedZoomFactor brackets temporary changes by putting zoom and scroll position back
// when it goes out of scope.
const long s_zoomtable[] = {25, 50, 75, 100, 125, 150, 200, 300, 400};

// The owner takes over a rectangle operation when it has the method and answers non-zero.
bool owner_takes(view *x, const char *message, t_rect *r)
{
    method m = x->owner ? zgetfn(x->owner, S(message)) : nullptr;
    // The owner gets the caller's rectangle by pointer, to fill for a getter or read for a setter.
    // Whatever it writes stays there even when it answers zero, which is why the setters pass a
    // copy.
    return m && fn_cast<long (*)(t_object *, t_object *, t_rect *)>(m)(x->owner, &x->ob, r) != 0;
}

t_rect to_rect(juce::Rectangle<int> b)
{
    return {double(b.getX()), double(b.getY()), double(b.getWidth()), double(b.getHeight())};
}

// The frame, else the patcher component.
juce::Component *window_component(view *x)
{
    if (PatcherFrameComponent *f = frame(x))
        return f;
    return component(x);
}

}

t_rect patcherview_getrect(view *x)
{
    t_rect r{};
    if (owner_takes(x, "getrect", &r))
        return r;
    // With tabs the frame lays out the tabbed component where the patcher
    // component stood, so setting the rectangle back keeps the window.
    if (PatcherFrameComponent *f = frame(x); f && f->getTabs())
        return to_rect(f->getContent()->getScreenBounds());
    if (PatcherComponent *c = component(x))
        return to_rect(c->getScreenBounds());
    // A view with no component yet answers with the patcher's default rectangle.
    if (x->patcher)
        jpatcher_get_defrect(x->patcher, &r);
    return r;
}

void patcherview_setrect(view *x, const t_rect &given)
{
    t_rect r = given;
    if (owner_takes(x, "setrect", &r) || !x->holder)
        return;
    if (PatcherFrameComponent *f = frame(x)) {
        // The caller gives the patcher area, but the holder is sent the bounds the frame needs
        // around that area. Without a frame the rectangle goes on unchanged.
        const juce::Rectangle<int> b = f->getBoundsForPatcherComponentBounds(
            juce::Rectangle<double>(r.x, r.y, r.width, r.height).toNearestInt());
        r = to_rect(b);
    }
    object_method(x->holder, _sym_setrect, &r);
}

t_rect patcherview_getwindowrect(view *x)
{
    t_rect r{};
    if (owner_takes(x, "getwindowrect", &r))
        return r;
    juce::Component *c = window_component(x);
    if (!c)
        return r;
    // A component on the desktop answers with its native window's bounds, and one without a window
    // with its own place on screen. No component gives the zero rectangle.
    if (juce::ComponentPeer *peer = c->getPeer())
        return to_rect(peer->getBounds());
    return to_rect(c->getScreenBounds());
}

void patcherview_setwindowrect(view *x, const t_rect &given)
{
    t_rect r = given;
    if (owner_takes(x, "setwindowrect", &r))
        return;
    // The holder is told before and after the change, whichever branch makes it, so the two
    // notices have to stay paired.
    if (x->holder)
        object_method(x->holder, S("willsetwindowrect"));
    juce::Component *c = window_component(x);
    if (juce::ComponentPeer *peer = c ? c->getPeer() : nullptr) {
        // Edges round outward so that no part of the rectangle is lost: x 10.4 with width 100.2
        // gives left 10, right 111 and width 101.
        const int left = static_cast<int>(std::floor(r.x)), top = static_cast<int>(std::floor(r.y));
        const int right = static_cast<int>(std::ceil(r.x + r.width)), bottom = static_cast<int>(std::ceil(r.y + r.height));
        peer->getComponent().setBounds({left, top, right - left, bottom - top});
    } else if (x->holder) {
        object_method(x->holder, _sym_setrect, &r);
    }
    if (x->holder)
        object_method(x->holder, S("didsetwindowrect"));
}

t_rect patcherview_getviewspan(view *x)
{
    PatcherComponent *c = component(x);
    PatcherViewport *vp = c ? c->getViewport() : nullptr;
    juce::Component *content = c ? c->getContentComponent() : nullptr;
    if (!vp || !content)
        return {};
    const juce::Rectangle<int> shown = vp->getViewArea();
    // Both corners are converted and then subtracted, so the size comes out in canvas units and
    // not in view pixels.
    const juce::Point<double> tl = c->contentToCanvas(shown.getTopLeft().toDouble());
    const juce::Point<double> br = c->contentToCanvas(shown.getBottomRight().toDouble());
    return {tl.x, tl.y, br.x - tl.x, br.y - tl.y};
}

void patcherview_setvisiblecanvasrect(view *x, const t_rect &r)
{
    PatcherComponent *c = component(x);
    PatcherViewport *vp = c ? c->getViewport() : nullptr;
    if (!vp)
        return;
    const double fullw = vp->getWidth(), fullh = vp->getHeight();
    double w = fullw, h = fullh;
    const double t = vp->getScrollBarThickness();
    const t_rect span = patcherview_getviewspan(x);
    // Room for a scroll bar is set aside when part of the present span lies outside the wanted
    // rectangle in that direction. A horizontal bar costs height, a vertical one width.
    if (x->enablehscroll && (r.x > span.x || span.x + span.width > r.x + r.width))
        h -= t;
    if (x->enablevscroll && (r.y > span.y || span.y + span.height > r.y + r.height))
        w -= t;
    // The smaller ratio lets the whole rectangle fit: 800 by 600 around 400 by 200 gives min(2, 3)
    // = 2.
    double z = std::min(w / r.width, h / r.height);
    // Room kept for the bars alone must not push the zoom below 1. With a 400 square view, 10 for
    // the bars and a 395 square rectangle, 390/395 is under 1 but 400/395 is over it, so the zoom
    // is 1.
    if (z < 1 && std::min(fullw / r.width, fullh / r.height) > 1)
        z = 1;
    // A zero-size rectangle gives no finite zoom: the view only scrolls.
    if (std::isfinite(z) && z > 0)
        patcherview_set_zoomfactor(&x->ob, z);
    // The corner is converted after the zoom is set, so the scroll position belongs to the new
    // zoom.
    const juce::Point<double> at = c->canvasToContent({r.x, r.y});
    vp->setViewPosition(juce::roundToInt(at.x), juce::roundToInt(at.y));
}

void patcherview_aspect(view *x, t_symbol *s)
{
    if (!s || s == x->aspectcmd)
        return;
    x->aspectcmd = s;
    if (s == S("aspect_none")) {
        x->aspectwidth = x->aspectheight = 0;
        return;
    }
    long w = 1, h = 1;
    if (s != S("aspect_square")) {
        w = h = 0;
        // "aspect_16:9" gives 16 and 9. Text that does not match leaves zeros, which stops the
        // resize below.
        std::sscanf(s->s_name, "aspect_%ld:%ld", &w, &h);
    }
    x->aspectwidth = w;
    x->aspectheight = h;
    // A ratio with a zero part has no width to give: the numbers are kept, nothing is resized.
    if (w <= 0 || h <= 0)
        return;
    t_object *wind = nullptr;
    object_method(&x->ob, S("getwind"), &wind);
    if (!wind)
        wind = &x->ob;
    long ac = 0;
    t_atom *av = nullptr;
    if (object_attr_getvalueof(wind, S("size"), &ac, &av) == ERR_NONE && ac >= 2) {
        const double height = atom_getfloat(av + 1);
        t_atom size[2];
        // The height is kept and the width follows: 16:9 at height 450 gives 800. The casts
        // prevent integer division.
        atom_setfloat(size, static_cast<double>(w) / static_cast<double>(h) * height);
        atom_setfloat(size + 1, height);
        object_attr_setvalueof(wind, S("size"), 2, size);
    }
    // The attribute call allocates the atoms because it is handed a null pointer, so they are
    // freed here whether or not a size was set.
    sysmem_freeptr(av);
}

void patcherview_get_zoomtable(view *, long *count, const long **table)
{
    if (count)
        *count = static_cast<long>(std::size(s_zoomtable));
    if (table)
        *table = s_zoomtable;
}

ScopedZoomFactor::ScopedZoomFactor(view *v) : x(v), zoom(patcherview_get_zoomfactor(&v->ob))
{
    if (PatcherComponent *c = component(x); c && c->getViewport())
        position = c->getViewport()->getViewPosition();
}

ScopedZoomFactor::~ScopedZoomFactor()
{
    // The zoom goes back first, since the saved position is in content pixels at the old zoom. The
    // view must outlive this object, which holds a plain pointer to it.
    patcherview_set_zoomfactor(&x->ob, zoom);
    if (PatcherComponent *c = component(x); c && c->getViewport())
        c->getViewport()->setViewPosition(position);
}

}

// Images of a patcher view and of single boxes, drawn by the toolkit at the
// zoom asked for; the view's zoom and scroll position come back afterwards.
#include "ui/patcherview/patcherview_internal.h"

#include "core/object/messages/dispatch.h"
#include "graphics/draw/jgraphics_juce.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/jpatcher_api.h"
#include "zov/sysmem.h"

#include <cmath>

namespace patcherview_detail {

namespace {

t_jsurface *surface_of(const juce::Image &image)
{
    return image.isValid() ? jgraphics_image_surface_create_from_juce_image(image) : nullptr;
}

int near_int(double v)
{
    return static_cast<int>(std::lround(v));
}

void *getimage(view *x, t_rect *r)
{
    return r ? patcherview_dogetimage_ex(x, *r, 0, 1) : nullptr;
}

void *getzoomedimage(view *x, t_rect *r, double scale)
{
    return r ? patcherview_dogetimage_ex(x, *r, 0, scale) : nullptr;
}

void *getboximage(view *x, t_object *box, t_rect *r)
{
    PatcherComponent *c = component(x);
    if (!c || !box || !r)
        return nullptr;
    ScopedZoomFactor keep(x);
    patcherview_set_zoomfactor(&x->ob, 4);
    BoxComponent *b = c->getBoxComponent(box);
    if (!b)
        return nullptr;
    const double m = BoxComponent::getMargin();
    const juce::Rectangle<int> area(near_int(4 * m), near_int(4 * m), near_int(4 * r->width), near_int(4 * r->height));
    // No selection highlight in the picture.
    long count = 0;
    t_atom *saved = nullptr;
    if (!object_attr_getlong(&x->ob, S("ismappingenabled")))
        c->getSelectedBoxes(count, saved, 0, 0);
    c->deselectAll(1);
    const juce::Image image = area.isEmpty() ? juce::Image() : b->createComponentSnapshot(area, false, 1.0f);
    if (saved) {
        c->setSelectedBoxes(count, saved);
        sysmem_freeptr(saved);
    }
    return surface_of(image);
}

}

t_jsurface *patcherview_dogetimage_ex(view *x, const t_rect &r, long, double scale)
{
    PatcherComponent *c = component(x);
    juce::Component *content = c ? c->getContentComponent() : nullptr;
    if (!content || !(scale > 0) || !std::isfinite(scale) || r.width <= 0 || r.height <= 0)
        return nullptr;
    ScopedZoomFactor keep(x);
    patcherview_set_zoomfactor(&x->ob, scale);
    const juce::Point<double> a = c->canvasToContent({r.x, r.y});
    const juce::Point<double> b = c->canvasToContent({r.x + r.width, r.y + r.height});
    const juce::Rectangle<int> area(near_int(a.x), near_int(a.y), near_int(b.x - a.x), near_int(b.y - a.y));
    if (area.isEmpty())
        return nullptr;
    return surface_of(content->createComponentSnapshot(area, false, 1.0f));
}

void patcherview_addimages(t_class *c)
{
    class_addmethod(c, fn_cast<method>(getimage), "getimage", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(getzoomedimage), "getzoomedimage", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(getboximage), "getboximage", ATOM_PRIVATE, 0);
}

}

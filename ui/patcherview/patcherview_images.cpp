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
    // An invalid image gives a null surface, so callers of the image methods must expect null.
    return image.isValid() ? jgraphics_image_surface_create_from_juce_image(image) : nullptr;
}

int near_int(double v)
{
    return static_cast<int>(std::lround(v));
}

void *getimage(view *x, t_rect *r)
{
    return patcherview_dogetimage_ex(x, r, 0, 0, 1);
}

void *getzoomedimage(view *x, t_rect *r, double scale)
{
    return patcherview_dogetimage_ex(x, r, 0, 0, scale);
}

void exportimage(view *x, t_symbol *file, t_atom_long dpi, t_rect *r)
{
    patcherview_doexportimage(x, file, static_cast<long>(dpi), r);
}

// Draws the box at zoom 4 and gives the picture as a surface. Of the rectangle only the width and
// height are used, since the origin comes from the box component's margin.
void *getboximage(view *x, t_object *box, t_rect *r)
{
    PatcherComponent *c = component(x);
    if (!c || !box || !r)
        return nullptr;
    // Restores the zoom on each return below, including the one taken when the box has no
    // component.
    ScopedZoomFactor keep(x);
    patcherview_set_zoomfactor(&x->ob, 4);
    BoxComponent *b = c->getBoxComponent(box);
    if (!b)
        return nullptr;
    const double m = BoxComponent::getMargin();
    // The area is in the box component's own coordinates at zoom 4: a box of 60 by 22 gives 240 by
    // 88 pixels, starting four margins in from the left and top.
    const juce::Rectangle<int> area(near_int(4 * m), near_int(4 * m), near_int(4 * r->width), near_int(4 * r->height));
    // No selection highlight in the picture.
    long count = 0;
    t_atom *saved = nullptr;
    // The selection has to be saved before deselectAll empties it, and the snapshot must follow
    // that call to come out without highlights. The saved list is ours to free.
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

t_jsurface *patcherview_dogetimage_ex(view *x, t_rect *r, long selectedonly, long nofade, double zoom)
{
    PatcherComponent *c = component(x);
    // NaN and infinite zooms are refused before they can reach the view.
    if (!c || !std::isfinite(zoom))
        return nullptr;
    juce::Image image;
    {
        // The inner scope ends before the surface is made, so the view is back at its former zoom
        // by then. The image is declared outside so that it outlives the scope.
        ScopedZoomFactor keep(x);
        patcherview_set_zoomfactor(&x->ob, zoom);
        image = c->createPatcherSnapshot(r, selectedonly != 0, nofade != 0, nullptr, 0);
    }
    return surface_of(image);
}

void patcherview_renderpdf(view *x, t_rect *r, const char *name, short path)
{
    PatcherComponent *c = component(x);
    if (!c)
        return;
    ScopedZoomFactor keep(x);
    patcherview_set_zoomfactor(&x->ob, 1);
    // With anything selected only the selection is drawn; otherwise the whole patcher is. A locked
    // view is drawn without fading. The name and path passed here direct the output to a file,
    // where the image path passes null and 0.
    const bool selected = !c->getSelectedBoxObjects().empty();
    c->createPatcherSnapshot(r, selected, patcherview_get_locked(&x->ob) != 0, name, path);
}

void patcherview_addimages(t_class *c)
{
    class_addmethod(c, fn_cast<method>(getimage), "getimage", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(getzoomedimage), "getzoomedimage", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(getboximage), "getboximage", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(exportimage), "exportimage", ATOM_PRIVATE, 0);
}

}

// The patcher view's box-layer services: the layers live in the box
// components, one table per box and view.
#include "ui/patcherview/patcherview_internal.h"

#include "core/object/messages/dispatch.h"
#include "zov/dispatch.h"

namespace patcherview_detail {

namespace {

// Resolves the box through the view's patcher component and gives null when either is missing, so
// each service below tests the result before using it.
BoxComponent *box_component(view *x, t_object *box)
{
    PatcherComponent *c = component(x);
    return c && box ? c->getBoxComponent(box) : nullptr;
}

void *getboxlayer(view *x, t_object *box, t_symbol *name)
{
    BoxComponent *b = box_component(x, box);
    return b && name ? b->getLayer(name, true) : nullptr;
}

void *removeboxlayer(view *x, t_object *box, t_symbol *name)
{
    BoxComponent *b = box_component(x, box);
    // The integer result travels in the returned pointer, widened to t_atom_long first so that -1
    // keeps its sign at pointer width. A missing box component or a null name gives -1.
    return reinterpret_cast<void *>(static_cast<t_atom_long>(b && name ? b->removeLayer(name) : -1));
}

void *invalidateboxlayer(view *x, t_object *box, t_symbol *name)
{
    BoxComponent *b = box_component(x, box);
    return reinterpret_cast<void *>(static_cast<t_atom_long>(b && name ? b->invalidateLayer(name) : -1));
}

void *invalidateallboxlayers(view *x, t_object *box)
{
    // The answer is null whether or not a box component was found, so callers can't tell the two
    // cases apart.
    if (BoxComponent *b = box_component(x, box))
        b->invalidateAllLayers();
    return nullptr;
}

}

void patcherview_addboxlayers(t_class *c)
{
    class_addmethod(c, fn_cast<method>(getboxlayer), "getboxlayer", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(removeboxlayer), "removeboxlayer", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(invalidateboxlayer), "invalidateboxlayer", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(invalidateallboxlayers), "invalidateallboxlayers", ATOM_PRIVATE, 0);
}

}

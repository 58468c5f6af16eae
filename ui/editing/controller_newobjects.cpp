// The least form of the controller's box creation: the boxes are made at
// once, not recorded for undo. Of the placement flags, bringing them to the
// front (0x1), fitting (0x8, a new box is made at its fitted width) and
// selecting them in the view (0x10) act; the others wait for the placement
// code (collisions, the visible area, connecting, the recent collection).
#include "patcher/documents/jpatcher_newobject.h"
#include "ui/editing/undo_records.h"
#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/dispatch.h"
#include "zov/attr.h"
#include "zov/jpatchercontroller.h"
#include "zov/object.h"
#include "zov/sysmem.h"


namespace {

// The box the new text box opens for typing in: "newobj", "message" or "comment", alone.
bool auto_edits(long count, t_atom *boxes)
{
    if (count != 1)
        return false;
    t_symbol *c = object_classname(atom_getobj(boxes));
    for (t_symbol *b : {gensym("newobj"), gensym("message"), gensym("comment")})
        if (c == b)
            return true;
    return false;
}

void process_new(t_jpatchercontroller *x, t_object *patcher, long flags)
{
    long count = 0;
    t_atom *boxes = nullptr;
    if (jpatcher_getnewobjects(patcher, &count, &boxes) != 0) {
        x->autoeditnextbox = 0;
        return;
    }
    const bool edit = x->autoeditnextbox && auto_edits(count, boxes);
    t_object *view = x->view;
    if (view && (flags & 0x10) && !edit && !object_attr_getlong(view, gensym("locked")))
        object_attr_setvalueof(view, gensym("selectedboxes"), count, boxes);
    if (flags & 0x1)
        object_method_typed(patcher, gensym("bringtofront"), count, boxes, nullptr);
    if (view && edit)
        object_method_typed(view, gensym("begineditbox"), 1, boxes, nullptr);
    x->autoeditnextbox = 0;
    sysmem_freeptr(boxes);
}

}

long jpatchercontroller_newobjects(t_object *controller, long flags, long count, t_atom *dictionaries)
{
    t_jpatchercontroller *x = zov_editing::controller_cast(controller);
    t_object *patcher = x ? jpatchercontroller_getpatcher(controller) : nullptr;
    if (!patcher || count <= 0 || !dictionaries)
        return -1;
    jpatcher_beginlognewobjects(patcher);
    for (long i = 0; i < count; ++i)
        if (atom_gettype(dictionaries + i) == ATOM_OBJECT)
            newobject_fromdictionary(patcher, static_cast<t_dictionary *>(atom_getobj(dictionaries + i)));
    process_new(x, patcher, flags);
    if (x->keepnewobjects)
        return -1;
    return jpatcher_endlognewobjects(patcher);
}

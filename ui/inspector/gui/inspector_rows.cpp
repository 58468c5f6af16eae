// What a row answers about itself: the dragged row's name and value, and
// the values a revert puts back.
#include "ui/inspector/gui/inspector_box.h"

#include "core/object/messages/dispatch.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/jpatchercontroller.h"

#include <algorithm>
#include <cstdio>

namespace {

t_symbol *S(const char *s)
{
    return gensym(s);
}

t_object *first_of(t_attreditor *r)
{
    return objectlist_getfirst(r->objects);
}

void getname(t_attreditor *r, t_symbol **out)
{
    if (out)
        *out = r->name;
}

void getmsgname(t_attreditor *r, t_symbol **out)
{
    if (!out)
        return;
    t_symbol *m = first_of(r) ? object_attr_attr_getsym(first_of(r), r->name, S("msgattrname")) : nullptr;
    *out = m && *m->s_name ? m : r->name;
}

void selectdropped(t_attreditor *, long *out)
{
    if (out)
        *out = 0;
}

void getcurrentvalue(t_attreditor *r, long *ac, t_atom **av)
{
    if (ac && av && first_of(r))
        object_attr_getvalueof(first_of(r), r->name, ac, av);
}

// For a new-object box: whether the attribute is set on the box itself
// rather than on the object inside it.
void sendboxattr(t_attreditor *r, long *out)
{
    if (!out)
        return;
    *out = 0;
    t_object *box = first_of(r);
    if (!box || !object_classname_compare(box, S("newobj")))
        return;
    t_object *inner = jbox_get_object(box);
    *out = class_attr_get(object_class(box), r->name) || !inner || !object_attr_get(inner, r->name) ? 1 : 0;
}

void *getformat(t_attreditor *r, void *a, void *b)
{
    return r->attr && first_of(r) ? object_method(r->attr, S("getformat"), first_of(r), a, b) : nullptr;
}

// The attribute record may go first (an attribute deleted from its
// object): the row forgets it rather than detach from it later. Any other
// word from the record is a change of its own attributes (order, label,
// category among them).
void attreditor_notify(t_attreditor *r, t_symbol *, t_symbol *msg, void *sender, void *)
{
    if (sender != r->attr)
        return;
    attreditor_forgetkey(r);
    if (msg == gensym("free"))
        r->attr = nullptr;
}

t_atom_long candrag(t_attreditor *r)
{
    return first_of(r) && object_attr_attr_getlong(first_of(r), r->name, S("dragdisabled")) ? 0 : 1;
}

void getfirstobject(t_attreditor *r, t_object **out)
{
    if (out)
        *out = first_of(r);
}

// A copy the caller frees.
void getrevertvalues(t_attreditor *r, long *ac, t_atom **av)
{
    if (!ac || !av)
        return;
    *ac = r->revertcount;
    *av = nullptr;
    if (r->revertcount > 0 && r->revert) {
        *av = static_cast<t_atom *>(sysmem_newptr(static_cast<long>(sizeof(t_atom)) * r->revertcount));
        std::copy(r->revert, r->revert + r->revertcount, *av);
    }
}

// A message box "name $1" in the patcher, made through its editing
// controller, which keeps its new-object log open while the box is read.
t_object *attreditor_makeobject(t_attreditor *r, t_object *patcher)
{
    t_object *controller = patcher ? jpatcher_get_controller(patcher) : nullptr;
    if (!controller)
        return nullptr;
    char text[512];
    std::snprintf(text, sizeof text, "%s $1", r->name->s_name);
    t_dictionary *d = dictionary_sprintf("@zovclass message @text \"%s\" @fixwidth 1", text);
    if (!d)
        return nullptr;
    t_dictionary *wrapper = dictionary_new();
    dictionary_appenddictionary(wrapper, S("box"), &d->d_obj);
    t_atom a;
    atom_setobj(&a, wrapper);
    jpatchercontroller_setkeepnewobjects(controller, 1);
    jpatchercontroller_newobjects(controller, 1, 1, &a);
    object_free(wrapper);
    long count = 0;
    t_atom *made = nullptr;
    t_object *box = nullptr;
    if (jpatcher_getnewobjects(patcher, &count, &made) == 0 && count > 0)
        box = static_cast<t_object *>(atom_getobj(made));
    sysmem_freeptr(made);
    jpatchercontroller_setkeepnewobjects(controller, 0);
    jpatcher_endlognewobjects(patcher);
    return box;
}

// Dropped on a patcher: a message box there; on a box: one connected to it.
void dropaction(t_attreditor *r, t_object *target, t_object *)
{
    t_symbol *role = target ? object_attr_getsym(target, S("droprole")) : nullptr;
    if (role == S("patcher")) {
        // The target is the patcher's view, or the patcher itself.
        t_object *patcher = object_classname_compare(target, S("jpatcher")) ? target
                                                                            : object_attr_getobj(target, S("patcher"));
        attreditor_makeobject(r, patcher);
    } else if (role == S("box")) {
        t_object *patcher = jbox_get_patcher(target);
        if (t_object *box = attreditor_makeobject(r, patcher))
            jpatchercontroller_connectobjects(jpatcher_get_controller(patcher), box, 0, target, 0, nullptr);
    }
}

}

void attreditor_addmethods(t_class *c)
{
    const struct {
        const char *name;
        method fn;
    } methods[] = {{"getname", fn_cast<method>(getname)},
                   {"getmsgname", fn_cast<method>(getmsgname)},
                   {"selectdropped", fn_cast<method>(selectdropped)},
                   {"getcurrentvalue", fn_cast<method>(getcurrentvalue)},
                   {"candrag", fn_cast<method>(candrag)},
                   {"getfirstobject", fn_cast<method>(getfirstobject)},
                   {"getrevertvalues", fn_cast<method>(getrevertvalues)},
                   {"dropaction", fn_cast<method>(dropaction)},
                   {"sendboxattr", fn_cast<method>(sendboxattr)},
                   {"notify", fn_cast<method>(attreditor_notify)},
                   {"getformat", fn_cast<method>(getformat)}};
    for (const auto &m : methods)
        class_addmethod(c, m.fn, m.name, ATOM_PRIVATE, 0);
}

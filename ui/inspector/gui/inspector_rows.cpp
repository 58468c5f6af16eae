// What a row answers about itself: the dragged row's name and value, and
// the values a revert puts back.
#include "ui/inspector/gui/inspector_box.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <algorithm>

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
                   {"getrevertvalues", fn_cast<method>(getrevertvalues)}};
    for (const auto &m : methods)
        class_addmethod(c, m.fn, m.name, ATOM_PRIVATE, 0);
}

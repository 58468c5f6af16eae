// The inspector's tools that put a value back: the default, the named
// default and the frozen value, each one value change.
#include "ui/inspector/gui/inspector_box.h"

#include "core/object/classes/attr_args.h"
#include "core/object/messages/dispatch.h"
#include "patcher/styles/dynamiccolor.h"
#include "patcher/styles/objectdefaults.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <vector>

namespace {

t_symbol *S(const char *s)
{
    return gensym(s);
}

}

// Sends the same three messages as an edit in the value column, so the begin and end frame one
// change for all the row's objects. The atoms stay with the caller, which frees them afterwards
// where they are its own.
void jinspector_setrowvalue(t_jinspector *x, t_attreditor *row, long ac, t_atom *av)
{
    t_symbol *value = S("value");
    object_method(x, S("value_beginchange"), value, row);
    object_method(x, S("value_setvalue"), value, row, reinterpret_cast<void *>(ac), av);
    object_method(x, S("value_endchange"), value, row);
    if (x->dv)
        jdataview_redrawcell(x->dv, value, row);
}

namespace {

// A patcher answers with its own controller, a box with that of the patcher it sits in; other
// objects give null.
t_object *controller_for(t_object *o)
{
    if (object_classname_compare(o, S("jpatcher")))
        return jpatcher_get_controller(o);
    t_object *patcher = object_namespace(o) == _sym_box ? jbox_get_patcher(o) : nullptr;
    return patcher ? jpatcher_get_controller(patcher) : nullptr;
}

}

// Tries the sources in a fixed order and stops at the first that answers: the dynamic colour's
// default, inheritance from the style, the named default, then the class prototype.
void jinspector_tool_default(t_jinspector *x, t_attreditor *row)
{
    t_object *first = row ? objectlist_getfirst(row->objects) : nullptr;
    if (!first)
        return;
    const bool styled = objectlist_allhavestyle(row->objects) != 0;
    // hasclassdefault is set only on rows made for one object, so a row over several objects gets
    // past this only when all of them have a style.
    if (!row->hasclassdefault && !styled)
        return;
    long ac = 0;
    t_atom *av = nullptr;
    if (object_attr_dynamiccolor_getdefaultatoms(first, row->name, &ac, &av) == ERR_NONE && ac > 0 && av) {
        jinspector_setrowvalue(x, row, ac, av);
        sysmem_freeptr(av);
        return;
    }
    sysmem_freeptr(av);
    if (styled) {
        // No value is written for styled objects: the attribute is marked as inherited, framed by
        // begin and end like any other change.
        object_method(x, S("value_beginchange"), S("value"), row);
        objectlist_setinherited(row->objects, row->name, controller_for(first), 1);
        object_method(x, S("value_endchange"), S("value"), row);
        if (x->dv)
            jdataview_redrawcell(x->dv, S("value"), row);
        return;
    }
    ac = 0;
    av = nullptr;
    char mustfree = 0;
    if (defaults_attr_getvalueof(first, row->name, &ac, &av, &mustfree) == 0 && ac > 0 && av) {
        jinspector_setrowvalue(x, row, ac, av);
        if (mustfree)
            sysmem_freeptr(av);
        return;
    }
    // The call can hand over a block and still give no usable value, so mustfree is looked at on
    // this path too.
    if (mustfree)
        sysmem_freeptr(av);
    t_class *c = object_class(first);
    t_dictionary *proto = c ? dictionary_prototypefromclass(c) : nullptr;
    ac = 0;
    av = nullptr;
    // These atoms belong to the prototype dictionary and are not freed, unlike those of the calls
    // above.
    if (proto && dictionary_getatoms(proto, row->name, &ac, &av) == ERR_NONE && ac > 0)
        jinspector_setrowvalue(x, row, ac, av);
}

void jinspector_tool_settonamedvalue(t_jinspector *x, t_attreditor *row)
{
    // The first object that has a default decides, and its value goes to the whole row. A null row
    // yields an empty list and nothing happens.
    for (t_object *o : inspector_objects(row ? row->objects : nullptr)) {
        long ac = 0;
        t_atom *av = nullptr;
        char mustfree = 0;
        if (defaults_attr_getvalueof(o, row->name, &ac, &av, &mustfree) == 0 && ac > 0 && av) {
            jinspector_setrowvalue(x, row, ac, av);
            if (mustfree)
                sysmem_freeptr(av);
            return;
        }
        if (mustfree)
            sysmem_freeptr(av);
    }
}

void jinspector_tool_settofrozenvalue(t_jinspector *x, t_attreditor *row)
{
    for (t_object *o : inspector_objects(row ? row->objects : nullptr)) {
        if (!object_attr_frozen(o, row->name))
            continue;
        long ac = 0;
        t_atom *av = nullptr;
        if (object_attr_getvalueof_frozen(o, row->name, 1, &ac, &av) == ERR_NONE && ac > 0)
            jinspector_setrowvalue(x, row, ac, av);
        sysmem_freeptr(av);
        // Only the first frozen object is asked: the search ends with it even when it gave no
        // value.
        return;
    }
}

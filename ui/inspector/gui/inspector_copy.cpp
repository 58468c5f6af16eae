// Copying the selected row's value to the clipboard as an attribute
// dictionary, and pasting such a dictionary onto a row's objects.
#include "ui/inspector/gui/inspector_box.h"

#include "core/object/classes/object_attr.h"
#include "core/object/messages/dispatch.h"
#include "patcher/styles/dynamiccolor.h"
#include "patcher/styles/fill.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/jpatchercontroller.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <vector>

namespace {

// Turns a row's value into a clipboard dictionary and applies a dictionary of attributes to a list
// of objects. The copy reads the first object of the row and nests the value under "attributes",
// keyed by the attribute's name. Applying covers the whole object list, inside one transaction
// when a patcher controller can be found. Both directions work on temporary atoms and dictionaries
// that are released before the call ends, except for the dictionary that jinspector_copydictionary
// hands to its caller.
t_symbol *S(const char *s)
{
    return gensym(s);
}

t_attreditor *selected_row(t_jinspector *x)
{
    t_attreditor *row = nullptr;
    object_method(x, S("getselected"), &row);
    // An inspector may answer -1 instead of a pointer, so it is mapped to null here and callers
    // need just one test.
    return reinterpret_cast<t_ptr_int>(row) == -1 ? nullptr : row;
}

}

t_dictionary *jinspector_copydictionary(t_attreditor *row)
{
    t_object *first = row ? objectlist_getfirst(row->objects) : nullptr;
    if (!first)
        return nullptr;
    long ac = 0;
    t_atom *av = nullptr;
    const bool colour = object_attr_geteditortype(first, row->name) == S("rgba");
    // A fill attribute without a "dynamiccolor" symbol counts as plain and is read with the
    // ordinary getter even when its editor type is "rgba"; other colours go through the extended
    // getter.
    const bool plainfill = object_attr_getfill(first, row->name) && !object_attr_attr_getsym(first, row->name,
                                                                                             S("dynamiccolor"));
    if (colour && !plainfill)
        object_attr_getvalueof_ext(first, row->name, &ac, &av);
    else
        object_attr_getvalueof(first, row->name, &ac, &av);
    if (ac < 1 || !av) {
        sysmem_freeptr(av);
        return nullptr;
    }
    t_dictionary *values = dictionary_new();
    // A value that is itself a single dictionary is written by the fill routine; other values are
    // stored as a plain list of atoms.
    if (ac == 1 && atom_gettype(av) == ATOM_OBJECT && object_classname_compare(atom_getobj(av), S("dictionary")))
        fill_appendtodictionary(static_cast<t_dictionary *>(atom_getobj(av)), row->name, values);
    else
        dictionary_appendatoms(values, row->name, ac, av);
    sysmem_freeptr(av);
    t_dictionary *d = dictionary_new();
    dictionary_appenddictionary(d, S("attributes"), &values->d_obj);
    return d;
}

void jinspector_copy(t_jinspector *x)
{
    t_attreditor *row = x ? selected_row(x) : nullptr;
    if (!row)
        return;
    // Text selected inside a cell takes precedence: the box gets "copy" and the row's value stays
    // off the clipboard.
    if (x->dv && jdataview_iscelltextselected(x->dv, 0)) {
        object_method(x, S("copy"));
        return;
    }
    t_dictionary *d = jinspector_copydictionary(row);
    if (!d)
        return;
    if (t_object *clip = static_cast<t_object *>(object_new_typed(_sym_nobox, S("clipboard"), 0, nullptr))) {
        object_method(clip, _sym_fromdictionary, d);
        object_free(clip);
    }
    object_free(d);
}

void objectlist_apply(t_objectlist *list, t_symbol *attrname, t_dictionary *attributes)
{
    t_object *first = objectlist_getfirst(list);
    if (!first || !attributes)
        return;
    long ac = 0;
    t_atom *av = nullptr;
    objectlist_toatoms(list, &ac, &av);
    // The first object alone decides whether there is a controller; when it is not a box, the
    // attributes are still applied, but without a transaction.
    t_object *patcher = object_namespace(first) == _sym_box ? jbox_get_patcher(first) : nullptr;
    t_object *controller = patcher ? jpatcher_get_controller(patcher) : nullptr;
    if (controller) {
        jpatchercontroller_begintransaction_localized(controller, S("pasteattr"));
        // The same atoms are passed with 0 before the change and 1 after it, so both calls must
        // enclose the loop and stay inside the transaction.
        jpatchercontroller_saveattr(controller, 0, ac, av, attrname);
    }
    for (long i = 0; i < ac; ++i)
        dictionary_applyattributes(attributes, static_cast<t_object *>(atom_getobj(av + i)), attrname);
    if (controller) {
        jpatchercontroller_saveattr(controller, 1, ac, av, attrname);
        jpatchercontroller_endtransaction(controller);
    }
    sysmem_freeptr(av);
}

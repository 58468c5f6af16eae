// An object box whose text names an interface class becomes a box of that
// class: its place, name and attribute settings go into the new box's
// dictionary and the patcher makes it.
#include "ui/newobj/jnewobj.h"

#include "patcher/boxes/jbox_internal.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "patcher/record/jpatcher_prototypes.h"
#include "zov/atom.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/external.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <algorithm>

namespace {

bool has(t_dictionary *d, const char *key)
{
    return dictionary_hasentry(d, gensym(key)) != 0;
}

// At most the first two values of the first key the box dictionary has.
void add_position(t_dictionary *to, t_dictionary *from, const char *position, const char *rect)
{
    if (has(to, position) || has(to, rect))
        return;
    for (const char *key : {position, rect}) {
        long ac = 0;
        t_atom *av = nullptr;
        if (dictionary_getatoms(from, gensym(key), &ac, &av) != ERR_NONE || ac <= 0)
            continue;
        dictionary_appendatoms(to, gensym(position), std::min(ac, 2L), av);
        return;
    }
}

void copy_missing(t_dictionary *to, t_dictionary *from)
{
    for (const char *key : {"id", "varname", "orderbefore"}) {
        t_symbol *s = nullptr;
        if (!has(to, key) && dictionary_getsym(from, gensym(key), &s) == ERR_NONE && s)
            dictionary_appendsym(to, gensym(key), s);
    }
    for (const char *key : {"hidden", "orderfront", "presentation"}) {
        t_atom_long v = 0;
        if (!has(to, key) && dictionary_getlong(from, gensym(key), &v) == ERR_NONE)
            dictionary_appendlong(to, gensym(key), v);
    }
    const char *text = nullptr;
    if (dictionary_getstring(from, _sym_text, &text) == ERR_NONE && text)
        dictionary_appendstring(to, gensym("boxtext"), text);
}

// An "@text" of several atoms, or of one that is no symbol, becomes one
// string.
void text_as_string(t_dictionary *d)
{
    long ac = 0;
    t_atom *av = nullptr;
    if (dictionary_getatoms(d, _sym_text, &ac, &av) != ERR_NONE || ac <= 0)
        return;
    if (ac == 1 && atom_gettype(av) == ATOM_SYMBOL)
        return;
    long size = 0;
    char *text = nullptr;
    if (atom_gettext(ac, av, &size, &text, 0) == ERR_NONE && text) {
        dictionary_deleteentry(d, _sym_text);
        dictionary_appendstring(d, _sym_text, text);
    }
    if (text)
        sysmem_freeptr(text);
}

}

t_class *jnewobj_interface_class(t_symbol *name_space, long ac, const t_atom *av)
{
    if (ac < 1 || !av || atom_gettype(av) != ATOM_SYMBOL)
        return nullptr;
    t_class *c = class_findbyname_casefree(name_space ? name_space : _sym_box, atom_getsym(av));
    return c && class_is_ui(c) ? c : nullptr;
}

t_object *jnewobj_become_interface(t_jnewobj *x, t_class *c, t_dictionary *d, t_object *patcher, long ac,
                                   t_atom *av)
{
    t_dictionary *made = dictionary_new();
    if (!made) {
        gensym("#B")->s_thing = nullptr;
        object_free(x);
        return nullptr;
    }
    dictionary_appendsym(made, _sym_zovclass, atom_getsym(av));
    attr_args_dictionary(made, ac - 1, av + 1);
    add_position(made, d, "patching_position", "patching_rect");
    add_position(made, d, "presentation_position", "presentation_rect");
    copy_missing(made, d);
    text_as_string(made);
    dictionary_copyunique_defaults(made, c);
    // What the new box makes must not find the freed box as the one under
    // construction.
    gensym("#B")->s_thing = nullptr;
    gensym("##fresh_#B##")->s_thing = nullptr;
    object_free(x);
    // The patcher's paste offset moves the box this constructor answers;
    // made inside it, the box would be moved twice.
    double dx = 0, dy = 0;
    jpatcher_getoffset(patcher, &dx, &dy);
    jpatcher_setoffset(patcher, 0, 0);
    t_object *box = patcher ? newobject_fromdictionary(patcher, made) : nullptr;
    jpatcher_setoffset(patcher, dx, dy);
    object_free(made);
    return box;
}

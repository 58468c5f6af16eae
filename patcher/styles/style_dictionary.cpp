// The dictionary form of a style, and merging saved styles into a patcher.
#include "patcher/styles/style.h"
#include "patcher/styles/style_define.h"

#include "core/object/classes/object_attr.h"
#include "patcher/boxes/attr_values.h"
#include "patcher/documents/dictionary_keys.h"
#include "patcher/styles/style_attr.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Turns style objects into dictionaries and back, and uses the dictionary form to bring saved
// styles into a patcher. A style object keeps its values by attribute and then by class key, while
// the saved form has the class key outside, so writing and reading each turn the nesting round.
// Merging and applying differences both begin by building a style from the dictionary: merging
// hands it to the patcher or frees it, while applying differences keeps it stored only for the
// length of the call.
t_symbol *sym(const char *s)
{
    return gensym(s);
}

std::vector<t_symbol *> keys_of(t_dictionary *d)
{
    return dictionary_key_list(d);
}

std::vector<t_symbol *> sorted(std::vector<t_symbol *> v)
{
    // An empty list skips the sort, as data() of an empty vector may be null.
    if (!v.empty())
        symbolarray_sort(static_cast<t_atom_long>(v.size()), v.data());
    return v;
}

// Gives null for a null dictionary, a missing key or a value that is not a dictionary, so callers
// can probe any key with it. The result still belongs to d.
t_dictionary *inner(t_dictionary *d, t_symbol *key)
{
    t_object *o = nullptr;
    return d && dictionary_getdictionary(d, key, &o) == 0 ? reinterpret_cast<t_dictionary *>(o) : nullptr;
}

t_dictionary *sorted_clone(t_dictionary *fill);

// A single dictionary atom is copied with sorted keys, so the source and the target never share
// one inner dictionary. sorted_clone calls back here for its own values, which sorts nested
// dictionaries at every depth.
void append_value(t_dictionary *to, t_symbol *key, long ac, t_atom *av)
{
    if (ac == 1 && atom_gettype(av) == ATOM_OBJECT && atom_getobj(av) &&
        object_classname(atom_getobj(av)) == _sym_dictionary) {
        t_dictionary *clone = sorted_clone(static_cast<t_dictionary *>(atom_getobj(av)));
        dictionary_appenddictionary(to, key, &clone->d_obj);
    } else if (ac == 1) {
        dictionary_appendatom(to, key, av);
    } else {
        dictionary_appendatoms(to, key, ac, av);
    }
}

// A fill is written with its keys in ascending order.
t_dictionary *sorted_clone(t_dictionary *fill)
{
    t_dictionary *out = dictionary_new();
    for (t_symbol *k : sorted(keys_of(fill))) {
        long ac = 0;
        t_atom *av = nullptr;
        if (dictionary_getatoms(fill, k, &ac, &av) == 0)
            append_value(out, k, ac, av);
    }
    return out;
}


// Two floats count as equal when they are less than 0.001 apart: 0.5 and 0.5004 match, 0.5 and
// 0.502 differ. Any other pair, a float against an integer included, is left to atom_equal.
bool atoms_differ(const std::vector<t_atom> &a, const std::vector<t_atom> &b)
{
    if (a.size() != b.size())
        return true;
    for (size_t i = 0; i < a.size(); ++i) {
        const t_atom *x = &a[i];
        const t_atom *y = &b[i];
        if (atom_gettype(x) == ATOM_FLOAT && atom_gettype(y) == ATOM_FLOAT) {
            if (std::fabs(atom_getfloat(x) - atom_getfloat(y)) >= 0.001)
                return true;
        } else if (!atom_equal(const_cast<t_atom *>(x), const_cast<t_atom *>(y))) {
            return true;
        }
    }
    return false;
}

}

extern "C" {

// Walks the values as attribute, then class key, and writes them as class key, then attribute. A
// value for attribute a under class key c ends up as d[c][a].
void style_appendtodictionary(t_object *style, t_dictionary *d)
{
    t_dictionary *values = style_getvalues(style);
    if (!values || !d)
        return;
    for (t_symbol *attr : attr_names_of(style, true)) {
        t_dictionary *byclass = inner(values, attr);
        if (!byclass || attr == _sym_style || std::strstr(attr->s_name, "_dictionary"))
            continue;
        for (t_symbol *classkey : sorted(keys_of(byclass))) {
            long ac = 0;
            t_atom *av = nullptr;
            if (dictionary_getatoms(byclass, classkey, &ac, &av) != 0)
                continue;
            // Attributes with the same class key share one inner dictionary, so it is made only
            // for the first of them, or taken over if d already has it.
            t_dictionary *target = inner(d, classkey);
            if (!target) {
                target = dictionary_new();
                dictionary_appenddictionary(d, classkey, &target->d_obj);
            }
            append_value(target, attr, ac, av);
        }
    }
    t_symbol *parent = style_getparentname(style);
    dictionary_appendsym(d, sym("parentstyle"), parent ? parent : _sym_nothing);
    dictionary_appendsym(d, sym("name"), style_getname(style));
    dictionary_appendlong(d, sym("multi"), style_getmulti(style));
}

t_object *style_fromdictionary(t_dictionary *d)
{
    t_symbol *name = nullptr;
    // A missing name gets a unique symbol, so the style can still be stored without meeting
    // another. With a null d the result is an empty style under such a name.
    if (!d || dictionary_getsym(d, sym("name"), &name) != 0 || !name)
        name = symbol_unique();
    t_object *s = style_new(name);
    if (!s || !d)
        return s;
    t_atom_long multi = 0;
    dictionary_getdeflong(d, sym("multi"), &multi, 0);
    style_setmulti(s, multi ? 1 : 0);
    t_symbol *classname = nullptr;
    dictionary_getdefsym(d, sym("classname"), &classname, sym("default"));
    style_setclassname(s, classname);
    t_dictionary *values = style_getvalues(s);
    for (t_symbol *classkey : keys_of(d)) {
        // Plain entries such as "name", "multi" and "parentstyle" are not dictionaries, so this
        // test passes over them and leaves the class keys.
        t_dictionary *attrs = inner(d, classkey);
        if (!attrs)
            continue;
        for (t_symbol *attr : keys_of(attrs)) {
            long ac = 0;
            t_atom *av = nullptr;
            if (dictionary_getatoms(attrs, attr, &ac, &av) != 0 || ac < 1)
                continue;
            t_dictionary *byclass = inner(values, attr);
            if (!byclass) {
                byclass = dictionary_new();
                dictionary_appenddictionary(values, attr, &byclass->d_obj);
            }
            if (ac == 1 && atom_gettype(av) == ATOM_OBJECT && atom_getobj(av) &&
                object_classname(atom_getobj(av)) == _sym_dictionary) {
                t_dictionary *clone = dictionary_clone(static_cast<t_dictionary *>(atom_getobj(av)));
                dictionary_appenddictionary(byclass, classkey, &clone->d_obj);
            } else {
                dictionary_appendatoms(byclass, classkey, ac, av);
            }
            // Marking goes with storing: style_dump, for one, shows a value as the style's own
            // only when style_defines agrees.
            style_markdefined(s, attr);
        }
    }
    t_symbol *parent = nullptr;
    dictionary_getdefsym(d, sym("parentstyle"), &parent, _sym_nothing);
    style_setparentname(s, parent);
    return s;
}

// A style the patcher already has under this name wins, and the incoming one is freed. The
// conflict flag is raised only when the two differ and is never cleared here, so a caller can set
// it to 0 once and merge several styles.
void style_mergetopatcher(t_object *patcher, t_dictionary *d, char *conflict)
{
    t_object *s = style_fromdictionary(d);
    if (!s)
        return;
    t_symbol *name = style_getname(s);
    t_object *existing = style_lookup(patcher, name);
    // The name is compared again so that only a style really called this counts as existing,
    // whatever the lookup answers with.
    if (existing && style_getname(existing) == name) {
        if (!style_equal(s, existing) && conflict)
            *conflict = 1;
        object_free(s);
        return;
    }
    style_storeowned(patcher, name, s);
}

// Keeps a box looking as it was saved when the patcher's style of the same name has other values.
// Each style attribute is read once under the saved style and once under the patcher's, and only
// those that differ are set on the box.
void style_applydifferences(t_object *patcher, t_object *box, t_symbol *name, t_dictionary *d)
{
    if (!box || !name)
        return;
    t_object *saved = style_fromdictionary(d);
    if (!saved)
        return;
    t_symbol *unique = symbol_unique();
    style_store(patcher, unique, saved);
    // The box's style is switched by its stored name alone: going through
    // the "style" attribute would clear every set-locally flag each time,
    // losing the values the box was made with.
    for (t_symbol *attr : style_class_stylenames(box)) {
        if (attr == _sym_style || attr == sym("parentstyle") || !object_attr_isstyleattr(box, attr))
            continue;
        object_obex_storesym(box, _sym_style, unique);
        std::vector<t_atom> under_saved = attr_values_of(box, attr);
        object_obex_storesym(box, _sym_style, name);
        std::vector<t_atom> under_patcher = attr_values_of(box, attr);
        // If the saved style gives 0.2 and the patcher's 0.8, the box gets 0.2 as its own value. A
        // value that does not depend on the style reads the same both times and is left alone. The
        // real name is already back in place when the value is set.
        if (atoms_differ(under_saved, under_patcher))
            object_attr_setvalueof(box, attr, static_cast<long>(under_saved.size()), under_saved.data());
    }
    object_obex_storesym(box, _sym_style, name);
    // The temporary style leaves the table before it is freed, or the table would keep a dangling
    // pointer.
    style_remove(patcher, unique, 0);
    object_free(saved);
}

}

// Whether an attribute holds its default, and the saved attribute
// attributes of boxes, patchers and cords.
#include "patcher/boxes/attr_flag_cache.h"
#include "patcher/documents/loadbang_queue.h"
#include "patcher/styles/dynamiccolor.h"
#include "patcher/styles/objectdefaults.h"
#include "patcher/styles/style_attr.h"
#include "patcher/styles/style_hooks.h"
#include "patcher/styles/style_inheritab.h"

#include "core/object/classes/attr_declare.h"
#include "core/object/classes/object_attr.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Decides whether an attribute's value equals its default, and uses that answer to keep saved
// dictionaries small. holds_default has the rules; class_attr_isdefault feeds it from a class's
// cached entry, object_isdefaultattribute from the attribute itself. On saving,
// append_saved_attr_attributes picks the attributes flagged "attr_attr_save", lets
// object_appendobjectattributes collect what was changed on each, strips the defaults and stores
// the rest under "saved_attribute_attributes". On loading, object_process_saved_attr_attributes
// finds the same key and sets the values again attribute by attribute.
t_symbol *sym(const char *s)
{
    return gensym(s);
}

// The counts are compared first, so a value that merely starts like the default is different: 1 0
// does not equal 1 0 0.
bool equal_atoms(long ac, const t_atom *av, long bc, const t_atom *bv)
{
    if (ac != bc)
        return false;
    for (long i = 0; i < ac; ++i)
        if (!atom_equal(const_cast<t_atom *>(av + i), const_cast<t_atom *>(bv + i)))
            return false;
    return true;
}

// The names are copied into the vector and the array that was handed out is freed here, so callers
// have nothing to release. A failed read gives an empty vector, which makes the callers' loops do
// nothing.
std::vector<t_symbol *> attribute_names(t_object *x)
{
    long n = 0;
    t_symbol **names = nullptr;
    std::vector<t_symbol *> out;
    if (object_attr_getnames(x, &n, &names) == ERR_NONE && names) {
        out.assign(names, names + n);
        sysmem_freeptr(names);
    }
    return out;
}

// Sorts by the bytes of the names and not by symbol address, so the order of the saved keys is the
// same from run to run. Capitals come before small letters: "Zoom" sorts ahead of "alpha".
void sort_by_name(std::vector<t_symbol *> &names)
{
    std::sort(names.begin(), names.end(),
              [](t_symbol *a, t_symbol *b) { return std::strcmp(a->s_name, b->s_name) < 0; });
}

// The first value of the attribute's own attribute name as a symbol, as
// object_attr_attr_getsym answers it.
t_symbol *first_symbol(t_object *attr, t_symbol *name)
{
    // A single atom on the stack is offered as room for the answer. The read may point ap at an
    // array of its own instead, so the pointer is compared with &one before anything is freed.
    t_atom one{};
    long n = 1;
    t_atom *ap = &one;
    if (object_attr_getvalueof(attr, name, &n, &ap) != ERR_NONE || n < 1 || !ap)
        return nullptr;
    t_symbol *s = atom_getsym(ap);
    if (ap != &one)
        sysmem_freeptr(ap);
    return s;
}

// Any failure becomes null. object_removedefaultattributes relies on that to tell an entry holding
// a dictionary from one holding a plain value.
t_dictionary *sub_dictionary(t_dictionary *d, t_symbol *key)
{
    t_object *o = nullptr;
    if (dictionary_getdictionary(d, key, &o) != ERR_NONE)
        return nullptr;
    return reinterpret_cast<t_dictionary *>(o);
}

// The rules of object_isdefaultattribute, given the attribute
// object_attr_get(x, attrname) answers and what its own attributes say: its
// style alias (null when none), whether it names its default, and its
// default value.
long holds_default(t_object *x, t_symbol *attrname, t_object *attr, t_symbol *alias, bool defaultname, long dc,
                   const t_atom *dv)
{
    // The order of the tests matters. A value that comes from a style counts as default whatever
    // it is, so inheritance is settled before any values are compared.
    if (attr_isstyleattr_named(attrname, attr) && object_attr_getinherited(x, attrname))
        return 1;
    // An attribute that stands in for a style attribute under another name is inherited when that
    // other one is. The alias must exist on this object, otherwise it is ignored.
    if (alias && object_attr_get(x, alias) && object_attr_getinherited(x, alias))
        return 1;
    // With a named default the object defaults give the whole answer, and the "default" atoms in
    // dv are not looked at.
    if (defaultname)
        return defaults_comparevalue(x, attrname);
    long result = 0;
    // Without a stated default the result stays 0, so the attribute counts as changed and gets
    // saved.
    if (dc > 0 && dv) {
        long vc = 0;
        t_atom *vv = nullptr;
        // Values of up to eight atoms can be read into this array without an allocation. A longer
        // one arrives in memory of its own, hence the comparison with room before freeing.
        t_atom room[8];
        if (object_attr_getvalueof_room(x, attrname, &vc, &vv, room, 8, attr, nullptr) == ERR_NONE)
            result = equal_atoms(vc, vv, dc, dv) ? 1 : 0;
        if (vv != room)
            sysmem_freeptr(vv);
    }
    return result;
}

}

long class_attr_isdefault(t_object *x, const class_attr_entry &e)
{
    // The entry describes the class's attribute, so a caller has to rule out an object's own
    // attribute of the same name first. An entry without defaults passes a count of 0, and data()
    // is then not read.
    if (!x || !e.attr)
        return 0;
    return holds_default(x, e.name, e.attr, e.stylealias, e.defaultname, static_cast<long>(e.defaults.size()),
                         e.defaults.data());
}

void append_saved_attr_attributes(t_object *x, t_dictionary *d, const std::shared_ptr<const class_attrs> &attrs)
{
    if (!x || !d)
        return;
    static t_symbol *const attr_attr_save = gensym("attr_attr_save");
    std::vector<t_symbol *> names;
    if (attrs) {
        // The class attributes' flags are read once per class; the object's
        // own attributes are asked one by one.
        hashtab *own = attr_instance_table(x);
        // Without a table of its own the object can differ from its class in no flag, so the list
        // prepared for the class is the answer. With one, each class name is checked for an
        // override, whose own flag then replaces the entry's.
        if (!own)
            for (const class_attr_entry *e : attrs->attr_saved)
                names.push_back(e->name);
        else
            for (const class_attr_entry &e : attrs->entries)
                if (attr_is_local(own, e.name) ? object_attr_attr_getlong(x, e.name, attr_attr_save) != 0
                                               : e.attr_attr_save)
                    names.push_back(e.name);
        // The second pass adds attributes that exist on this object alone. Names the class also
        // has were dealt with above and are skipped, so no name is listed twice.
        if (own) {
            long n = 0;
            t_symbol **keys = nullptr;
            if (hashtab_getkeys(own, &n, &keys) == ERR_NONE && keys) {
                for (long i = 0; i < n; ++i)
                    if (!class_attr_get(object_class(x), keys[i]) &&
                        object_attr_attr_getlong(x, keys[i], attr_attr_save))
                        names.push_back(keys[i]);
                sysmem_freeptr(keys);
            }
        }
    } else {
        for (t_symbol *name : attribute_names(x))
            if (object_attr_attr_getlong(x, name, attr_attr_save))
                names.push_back(name);
    }
    // Sorted after both passes, because the object's own names were added behind the class's.
    sort_by_name(names);
    t_dictionary *all = nullptr;
    for (t_symbol *name : names) {
        t_object *attr = object_attr_get(x, name);
        if (!attr)
            continue;
        // Made at the first attribute found, so an object with nothing flagged costs no
        // dictionary.
        if (!all)
            all = dictionary_new();
        object_appendobjectattributes(attr, all, _sym_save, 0, name);
    }
    if (!all)
        return;
    // This can empty the dictionary. If entries remain it is handed to d and must not be freed
    // here; if none do, nothing else holds it and it is freed.
    object_removedefaultattributes(x, all);
    if (dictionary_getentrycount(all) > 0)
        dictionary_appenddictionary(d, sym("saved_attribute_attributes"), reinterpret_cast<t_object *>(all));
    else
        object_free(all);
}

extern "C" {

long object_isdefaultattribute(t_object *x, t_symbol *attrname)
{
    t_object *attr = x && attrname ? object_attr_get(x, attrname) : nullptr;
    if (!attr)
        return 0;
    // The attribute's own attributes are read from the attribute found
    // above rather than found again for each.
    static t_symbol *const stylealias = gensym("stylealias"), *const defaultname = gensym("defaultname"),
                           *const empty = gensym("");
    t_symbol *alias = first_symbol(attr, stylealias);
    long dc = 0;
    t_atom *dv = nullptr;
    // When the attribute names its default, its "default" value is not read at all: dc stays 0 and
    // dv null, and holds_default decides without them.
    bool named = object_attr_get(attr, defaultname) != nullptr;
    if (!named)
        object_attr_getvalueof(attr, _sym_default, &dc, &dv);
    long result = holds_default(x, attrname, attr, alias == empty ? nullptr : alias, named, dc, dv);
    if (dv)
        sysmem_freeptr(dv);
    return result;
}

void object_removedefaultattributes(t_object *x, t_dictionary *d)
{
    if (!x || !d)
        return;
    long n = 0;
    t_symbol **keys = nullptr;
    if (dictionary_getkeys(d, &n, &keys) != ERR_NONE)
        return;
    // The keys were fetched beforehand, so entries can be deleted while the loop runs. An entry
    // that is a dictionary lists attributes of the attribute called key; any other entry is the
    // attribute's own value. A dictionary under a name the object has no attribute for is left as
    // it is.
    for (long i = 0; i < n; ++i) {
        t_symbol *key = keys[i];
        t_dictionary *sub = sub_dictionary(d, key);
        t_object *attr = object_attr_get(x, key);
        if (sub && attr) {
            long m = 0;
            t_symbol **subkeys = nullptr;
            if (dictionary_getkeys(sub, &m, &subkeys) == ERR_NONE) {
                for (long k = 0; k < m; ++k)
                    if (object_attr_get(attr, subkeys[k]) && object_isdefaultattribute(attr, subkeys[k]))
                        dictionary_deleteentry(sub, subkeys[k]);
                dictionary_freekeys(sub, m, subkeys);
            }
            // Once its last entry is gone, the sub-dictionary itself is dropped, so no empty
            // shells are saved.
            if (dictionary_getentrycount(sub) == 0)
                dictionary_deleteentry(d, key);
        } else if (!sub && object_isdefaultattribute(x, key)) {
            dictionary_deleteentry(d, key);
        }
    }
    dictionary_freekeys(d, n, keys);
}

void object_appendobjectattributes(t_object *x, t_dictionary *dest, t_symbol *flagname, long, t_symbol *key)
{
    if (!x || !dest || !flagname || !key)
        return;
    std::vector<t_symbol *> names = attribute_names(x);
    sort_by_name(names);
    t_dictionary *collected = nullptr;
    for (t_symbol *name : names) {
        if (!object_attr_attr_getlong(x, name, flagname))
            continue;
        long ac = 0;
        t_atom *av = nullptr;
        // An empty value or one equal to its default is left out, so a flagged attribute may still
        // add nothing.
        if (object_attr_getvalueof(x, name, &ac, &av) == ERR_NONE && ac > 0 && !object_isdefaultattribute(x, name)) {
            if (!collected)
                collected = dictionary_new();
            // A list-typed attribute stays a list even when it holds one atom.
            t_attr *a = reinterpret_cast<t_attr *>(object_attr_get(x, name));
            if (ac == 1 && !(a && a->type == _sym_atom))
                dictionary_appendatom(collected, name, av);
            else
                dictionary_appendatoms(collected, name, ac, av);
        }
        if (av)
            sysmem_freeptr(av);
    }
    // With nothing collected dest gets no entry for key, and append_saved_attr_attributes can take
    // a zero entry count to mean there is nothing to save.
    if (collected)
        dictionary_appenddictionary(dest, key, reinterpret_cast<t_object *>(collected));
}

void object_append_saved_attr_attributes(t_object *x, t_dictionary *d)
{
    if (!x || !d)
        return;
    // A null table sends append_saved_attr_attributes down its slower path, which asks the object
    // for its names and for each flag.
    append_saved_attr_attributes(x, d, attr_names_hooked(x) ? nullptr : class_attr_table(object_class(x)));
}

void saved_attr_attributes_apply(t_object *x, t_dictionary *saved)
{
    if (!x || !saved)
        return;
    // This runs before the keys are read, so the loop below applies the dictionary as this call
    // leaves it.
    dynamiccolor_process_saved_attr_attributes(x, saved);
    long n = 0;
    t_symbol **names = nullptr;
    if (dictionary_getkeys(saved, &n, &names) != ERR_NONE)
        return;
    for (long i = 0; i < n; ++i) {
        t_dictionary *attrs = sub_dictionary(saved, names[i]);
        // Entries that are not dictionaries are passed over, so one malformed entry does not stop
        // the others from being applied.
        if (!attrs)
            continue;
        long m = 0;
        t_symbol **keys = nullptr;
        if (dictionary_getkeys(attrs, &m, &keys) != ERR_NONE)
            continue;
        for (long k = 0; k < m; ++k) {
            long ac = 0;
            t_atom *av = nullptr;
            if (dictionary_getatoms(attrs, keys[k], &ac, &av) == ERR_NONE)
                object_attr_attr_setvalueof(x, names[i], keys[k], ac, av);
        }
        dictionary_freekeys(attrs, m, keys);
    }
    dictionary_freekeys(saved, n, names);
}

long object_process_saved_attr_attributes(t_object *x, t_dictionary *d)
{
    static t_symbol *const key = gensym("saved_attribute_attributes");
    t_dictionary *saved = d ? sub_dictionary(d, key) : nullptr;
    // The 0 means there was nothing to apply. Values that could not be set do not change the 1
    // below.
    if (!x || !saved)
        return 0;
    saved_attr_attributes_apply(x, saved);
    return 1;
}

}

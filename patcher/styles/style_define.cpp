// Defining a style from objects, removing unused styles, pasting and the
// rename table.
#include "patcher/styles/style_define.h"

#include "core/object/classes/object_attr.h"
#include "patcher/boxes/attr_values.h"
#include "patcher/record/jpatcher.h"
#include "patcher/styles/style.h"
#include "patcher/styles/style_attr.h"
#include "patcher/styles/style_redraw.h"
#include "patcher/styles/style_inheritab.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/hashtab.h"
#include "zov/jbox.h"
#include "zov/linklist.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

namespace {

// Holds a patcher from jpatcher_prepastestyles until jpatcher_postpastestyles or
// jpatcher_clearpastingstyles.
std::set<t_object *> s_pasting;
// For each patcher, old style names and their new ones. Ending a paste leaves the table in place;
// style_clearrename or jpatcher_clearpastingstyles drops it.
std::map<t_object *, std::map<t_symbol *, t_symbol *>> s_renames;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

t_symbol *key_owned()
{
    static t_symbol *s = gensym("__styleowned__");
    return s;
}

bool is_patcher(t_object *x)
{
    return x && object_classname(x) == sym("jpatcher");
}

t_object *patcher_of(t_object *x)
{
    return style_boxpatcher(x);
}

// Gives the empty symbol and not null when no style is set, so results can be compared directly.
t_symbol *named_style(t_object *x)
{
    t_symbol *s = nullptr;
    return x && object_obex_lookupsym(x, _sym_style, &s) == 0 && s ? s : _sym_nothing;
}

// The styles a patcher owns, kept in a list on the patcher itself. Only styles in this list are
// freed by style_removeowned.
linklist *owned_list(t_object *patcher, bool create)
{
    t_object *found = nullptr;
    if (object_obex_lookup(patcher, key_owned(), &found) == 0 && found)
        return reinterpret_cast<linklist *>(found);
    if (!create)
        return nullptr;
    linklist *l = linklist_new();
    object_obex_store(patcher, key_owned(), &l->l_ob);
    return l;
}

std::vector<t_object *> boxes_of(t_object *patcher)
{
    std::vector<t_object *> out;
    if (is_patcher(patcher))
        for (t_object *b = jpatcher_get_firstobject(patcher); b; b = jbox_get_nextobject(b))
            out.push_back(b);
    return out;
}

hashtab *table_for(t_object *patcher)
{
    t_object *t = nullptr;
    if (patcher && object_obex_lookup(patcher, sym("__styletab__"), &t) == 0 && t)
        return reinterpret_cast<hashtab *>(t);
    return nullptr;
}

// The named style and its parents, each looked up in the table by key.
void collect_chain(t_object *x, t_object *patcher, std::set<t_symbol *> &used)
{
    // The set also ends loops: with parents a, b, a the walk stops at the second a. Stopping at a
    // name another box has added is fine too, since its parents were followed then.
    for (t_symbol *name = named_style(x); name && name != _sym_nothing && !used.count(name);) {
        // Added before the lookup, so a name whose style can't be found still counts as used.
        used.insert(name);
        t_object *style = style_lookup(patcher, name);
        if (!style)
            break;
        name = style_getparentname(style);
    }
}

bool has_value(t_object *x, t_symbol *attr)
{
    long ac = 0;
    t_atom *av = nullptr;
    bool ok = object_attr_getvalueof(x, attr, &ac, &av) == 0 && ac > 0;
    if (av)
        sysmem_freeptr(av);
    return ok;
}

void redraw_boxes_using(t_object *patcher, t_symbol *name)
{
    // When the patcher itself uses the style, any box may inherit from it, so all are redrawn and
    // not just those naming it.
    bool all = named_style(patcher) == name;
    for (t_object *b : boxes_of(patcher)) {
        if (all)
            jpatcher_redraw_cb(b);
        else
            jpatcher_redraw_style_cb(b, name);
    }
}

void mark_all(t_object *patcher, long mark)
{
    long n = 0;
    t_symbol **names = nullptr;
    style_getnames(patcher, &n, &names);
    for (long i = 0; i < n; ++i)
        style_setmark(style_lookup(patcher, names[i]), mark);
    if (names)
        sysmem_freeptr(names);
}

}

// Stores a style under a name and makes the patcher its owner. Without a patcher the style is
// stored with no owner recorded.
void style_storeowned(t_object *patcher, t_symbol *name, t_object *style)
{
    if (!patcher) {
        style_store(nullptr, name, style);
        return;
    }
    // This frees an owned style of the same name, so the style passed in must not be the one
    // already stored there.
    style_removeowned(patcher, name);
    style_store(patcher, name, style);
    linklist_append(owned_list(patcher, true), style);
}

void style_removeowned(t_object *patcher, t_symbol *name)
{
    t_object *old = patcher ? style_lookup(patcher, name) : nullptr;
    linklist *owned = patcher ? owned_list(patcher, false) : nullptr;
    // The lookup result counts only when it carries exactly this name.
    if (!old || style_getname(old) != name) {
        return;
    }
    // A style the patcher doesn't own is never freed. Its entry goes only if the patcher's own
    // table holds this very object, so a style found elsewhere stays where it is.
    if (!owned || linklist_objptr2index(owned, old) < 0) {
        hashtab *table = table_for(patcher);
        void *v = nullptr;
        if (table && hashtab_lookup(table, style_hash(patcher, name), &v) == 0 && v == old)
            style_remove(patcher, name, 0);
        return;
    }
    // The order matters: out of the table, then out of the list without being freed, and freed
    // last, so neither is left with a dead pointer.
    style_remove(patcher, name, 0);
    linklist_chuckobject(owned, old);
    object_free(old);
}

std::vector<t_symbol *> style_class_stylenames(t_object *x)
{
    std::vector<t_symbol *> out;
    auto *names = x ? static_cast<hashtab *>(class_extra_lookup(object_class(x), sym("stylenames"))) : nullptr;
    long n = 0;
    t_symbol **keys = nullptr;
    if (names && hashtab_getkeys(names, &n, &keys) == 0 && keys) {
        out.assign(keys, keys + n);
        sysmem_freeptr(keys);
    }
    // Sorted because the order of keys in a hash table isn't fixed.
    if (!out.empty())
        symbolarray_sort(static_cast<t_atom_long>(out.size()), out.data());
    return out;
}

void style_patcher_modified(t_object *patcher)
{
    if (patcher && zgetfn(patcher, sym("dirty")))
        object_method(patcher, sym("dirty"));
}

extern "C" {

// Builds a style from the local values of the objects, stores it under the name and makes the
// objects use it. The objects then read those values from the style.
t_object *style_define(long count, t_object **objects, t_symbol *name)
{
    if (count <= 0 || !objects || !objects[0] || !name)
        return nullptr;
    t_object *first = objects[0];
    t_object *s = style_new(name);
    t_symbol *previous = named_style(first);
    // Only a first object that already uses this name makes this a redefinition. The old values
    // are then copied, so those the objects don't touch survive.
    t_object *existing = previous == name ? style_lookup(first, name) : nullptr;
    if (existing) {
        style_copy_internal(nullptr, existing, s, 1);
        style_setmulti(s, style_getmulti(existing));
    }
    if (count >= 2)
        style_setmulti(s, 1);
    t_object *global = style_getglobal();
    t_symbol *lastclass = nullptr;
    std::vector<t_symbol *> names;
    for (long i = 0; i < count; ++i) {
        t_object *o = objects[i];
        if (!o)
            continue;
        t_symbol *c = object_classname(o);
        // The attribute names are fetched again only when the class changes, so neighbours of one
        // class share the list.
        if (c != lastclass)
            names = attr_names_of(o, false);
        lastclass = c;
        for (t_symbol *a : names) {
            if (a == sym("parentstyle") || a == _sym_style || !object_attr_isstyleattr(o, a))
                continue;
            t_symbol *m = object_attr_stylemapname(o, a);
            if (!m)
                m = a;
            // Only names the global style defines can enter a style; other attributes stay as they
            // are on the object.
            if (!style_defines(global, m))
                continue;
            if (!object_attr_getinherited(o, a)) {
                long ac = 0;
                t_atom *av = nullptr;
                if (object_attr_getvalueof(o, a, &ac, &av) == 0 && ac > 0) {
                    style_setvalueof(s, m, c, ac, av);
                    style_markdefined(s, m);
                }
                if (av)
                    sysmem_freeptr(av);
                // The value now lives in the style, so the object gives up its local one.
                object_attr_setinherited(o, a, 1, 0);
            } else if (existing) {
                style_mergevalue(existing, s, m, c);
                object_attr_setinherited(o, a, 1, 0);
            }
        }
    }
    // A redefined style keeps its old parent, as previous is then its own name. A new style gets
    // the first object's former style as parent.
    style_setparentname(s, existing ? style_getparentname(existing) : previous);
    t_object *context = is_patcher(first) ? first : style_isstyle(first) ? style_context(first) : patcher_of(first);
    style_setcontext(s, context);
    // This can free existing, which from here on is only tested for null and must not be read.
    style_storeowned(context, name, s);
    t_object *last = nullptr;
    for (long i = 0; i < count; ++i) {
        t_object *o = objects[i];
        if (!o)
            continue;
        // The style is already stored and the name is set first, because
        // object_updateinherited_forstyle looks the style up by that name.
        object_obex_storesym(o, _sym_style, name);
        object_updateinherited_forstyle(o);
        object_attr_setinherited(o, _sym_style, 0, 0);
        t_object *p = is_patcher(o) ? o : patcher_of(o);
        if (existing && p)
            redraw_boxes_using(p, name);
        last = p;
    }
    style_patcher_modified(last);
    return s;
}

void style_removeunused(t_object *patcher, long onlynew)
{
    std::set<t_symbol *> used;
    // Styles used by the patcher or its boxes are kept together with all their parents.
    collect_chain(patcher, patcher, used);
    for (t_object *b : boxes_of(patcher))
        collect_chain(b, patcher, used);
    long n = 0;
    t_symbol **names = nullptr;
    style_getnames(patcher, &n, &names);
    bool removed = false;
    for (long i = 0; i < n; ++i) {
        if (used.count(names[i]))
            continue;
        t_object *v = style_lookup(patcher, names[i]);
        // Marked styles were there before the paste, so with onlynew they stay even when nothing
        // uses them.
        if (onlynew && v && style_getmark(v))
            continue;
        style_removeowned(patcher, names[i]);
        removed = true;
    }
    if (names)
        sysmem_freeptr(names);
    if (removed)
        style_patcher_modified(patcher);
}

void jpatcher_prepastestyles(t_object *patcher)
{
    s_pasting.insert(patcher);
    // Marks the styles present now, so that those arriving with the paste can be told apart. If
    // "a" exists and the paste brings "b" and "c" but uses only "b", just "c" is removed.
    mark_all(patcher, 1);
}

void jpatcher_postpastestyles(t_object *patcher)
{
    // The removal depends on the marks, so they are cleared after it.
    style_removeunused(patcher, 1);
    mark_all(patcher, 0);
    s_pasting.erase(patcher);
}

void jpatcher_clearpastingstyles(t_object *patcher)
{
    s_pasting.erase(patcher);
    s_renames.erase(patcher);
}

long jpatcher_getpastingstyles(t_object *patcher)
{
    return s_pasting.count(patcher) ? 1 : 0;
}

void style_addrename(t_object *patcher, t_symbol *oldname, t_symbol *newname)
{
    if (oldname && newname)
        s_renames[patcher][oldname] = newname;
}

void style_clearrename(t_object *patcher)
{
    s_renames.erase(patcher);
}

t_symbol *style_getrename(t_object *patcher, t_symbol *oldname)
{
    // Uses find, so asking creates no entry. Only one step is taken: with a to b and b to c,
    // asking for a gives b.
    auto p = s_renames.find(patcher);
    if (p == s_renames.end())
        return nullptr;
    auto n = p->second.find(oldname);
    return n == p->second.end() ? nullptr : n->second;
}

// Compares where the values come from, not the values: each attribute must be local in all objects
// or in none. With three objects and two local values the result is 0.
long object_style_identical(long count, t_object **objects)
{
    if (count <= 0 || !objects || !objects[0])
        return 0;
    std::vector<t_symbol *> attrs = style_class_stylenames(objects[0]);
    for (t_symbol *a : attrs) {
        long local = 0;
        // A null object adds nothing to the sum, so a list containing one passes only where no
        // object has a local value.
        for (long i = 0; i < count; ++i)
            local += objects[i] && !object_attr_getinherited(objects[i], a);
        if (local != 0 && local != count)
            return 0;
        if (local == count && !has_value(objects[0], a))
            return 0;
    }
    return 1;
}

}

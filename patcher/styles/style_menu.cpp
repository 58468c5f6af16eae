/*
 * Turns style names into menu titles and menu choices back into names, and copies styles between a
 * patcher's own table and the library. Lookups go through own_style, one table at a time, with a
 * null context standing for the library; free_name supplies a numbered name when the wanted one is
 * taken. A pick from the library section of a menu passes through style_merge, so the caller gets
 * the name under which the patcher holds the style. Renaming takes a style out of its table, moves
 * the styles based on it, stores it again and then, if asked, updates the boxes.
 */
#include "patcher/styles/style_menu.h"

#include "core/object/interfaces/wind_interface.h"
#include "patcher/styles/style.h"
#include "patcher/styles/style_define.h"
#include "core/object/messages/dispatch.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/hashtab.h"
#include "zov/jpatcher_api.h"
#include "zov/obex.h"
#include "zov/style.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/utils.h"

#include <cstdio>
#include <functional>
#include <string>

namespace {

bool is_patcher(t_object *x)
{
    // Symbols are interned, so comparing the two pointers compares the class names.
    return x && object_classname(x) == gensym("jpatcher");
}

// The style stored under the name in the context's own table (the library
// table without a patcher); never a factory style.
t_object *own_style(t_object *context, t_symbol *name)
{
    if (!name)
        return nullptr;
    hashtab *table = style_gethashtab(context, 0);
    void *v = nullptr;
    // Keys are not the bare names: style_hash derives them from context and name, so lookup, store
    // and removal must all build the key the same way.
    if (!table || hashtab_lookup(table, style_hash(context, name), &v) != 0 || !v)
        return nullptr;
    auto *s = static_cast<t_object *>(v);
    return style_isstyle(s) ? s : nullptr;
}

t_object *library_style(t_symbol *name)
{
    return own_style(nullptr, name);
}

// The first "name-1", "name-2", ... that is not taken.
t_symbol *free_name(t_symbol *name, const std::function<bool(t_symbol *)> &taken)
{
    // With "warm" and "warm-1" taken this gives "warm-2". The number is added to the name as
    // passed, so starting from "warm-1" the first candidate is "warm-1-1".
    for (long n = 1;; ++n) {
        char buf[512];
        std::snprintf(buf, sizeof buf, "%s-%ld", name->s_name, n);
        t_symbol *candidate = gensym(buf);
        if (!taken(candidate))
            return candidate;
    }
}

// Every box whose style was renamed follows the new name.
void rename_in_boxes(t_object *patcher)
{
    for (t_object *b = jpatcher_get_firstobject(patcher); b; b = jbox_get_nextobject(b)) {
        t_object *o = jbox_get_object(b);
        // The object inside the box is preferred when it has a style attribute of its own;
        // otherwise the box is tried, and a box without one is skipped.
        t_object *target = o && object_attr_get(o, _sym_style) ? o : b;
        if (!object_attr_get(target, _sym_style))
            continue;
        t_symbol *current = object_attr_getsym(target, _sym_style);
        // A name with no recorded rename gives null, and the box keeps its style.
        if (t_symbol *renamed = style_getrename(patcher, current))
            object_attr_setsym(target, _sym_style, renamed);
    }
}

}

extern "C" {

void style_menutitle(t_object *context, t_symbol *name, char **title)
{
    static char buffer[1024];
    buffer[0] = 0;
    // The title is set before the name is checked, so a null name gives an empty string and not a
    // stale pointer.
    if (title)
        *title = buffer;
    if (!name)
        return;
    t_object *s = style_lookup(context, name);
    t_symbol *parent = s ? style_getparentname(s) : nullptr;
    if (parent && parent != _sym_nothing && parent->s_name[0])
        std::snprintf(buffer, sizeof buffer, "%s (%s %s)", name->s_name, str_tr("based on"), parent->s_name);
    else
        std::snprintf(buffer, sizeof buffer, "%s", name->s_name);
}

void style_merge(t_object *context, t_symbol **name)
{
    style_initclass();
    if (!name || !*name)
        return;
    t_object *lib = library_style(*name);
    t_object *patcher = style_context(context);
    if (!lib || !patcher)
        return;
    // Three outcomes: no local style of that name, and the copy keeps the name; an equal one,
    // which is used as it is; a different one, which stays untouched while the copy goes under a
    // free name.
    if (t_object *local = own_style(patcher, *name)) {
        if (style_equal(local, lib))
            return;
        *name = free_name(*name, [patcher](t_symbol *n) { return own_style(patcher, n) != nullptr; });
    }
    t_object *merged = style_new(*name);
    style_copy(patcher, lib, merged);
    style_setmulti(merged, style_getmulti(lib));
    // The parent is carried over by name; this function does not merge the parent style itself.
    style_setparentname(merged, style_getparentname(lib));
    style_setcontext(merged, patcher);
    style_storeowned(patcher, *name, merged);
}

long style_rename(t_object *context, t_symbol *oldname, t_symbol *newname, long tellboxes)
{
    style_initclass();
    t_object *s = own_style(context, oldname);
    if (!s || !newname)
        return -1;
    if (newname == oldname)
        return 0;
    // The new name can end up with a number added, and the result is still 0, so 0 does not tell
    // the caller which name was used.
    if (own_style(context, newname))
        newname = free_name(newname, [context](t_symbol *n) { return own_style(context, n) != nullptr; });
    hashtab *table = style_gethashtab(context, 0);
    // The entry must leave under the old key before the style gets its new name. It is taken out
    // without being freed, since s is stored again below.
    hashtab_chuckkey(table, style_hash(context, oldname));
    style_setname(s, newname);
    // Styles of the same context based on the old name follow it.
    t_object *patcher = style_context(context);
    long n = 0;
    t_symbol **names = nullptr;
    style_getnames(patcher, &n, &names);
    for (long i = 0; i < n; ++i) {
        // Names that own_style cannot resolve in this context are passed over.
        t_object *other = own_style(patcher, names[i]);
        if (other && other != s && style_getparentname(other) == oldname)
            style_setparentname(other, newname);
    }
    if (names)
        sysmem_freeptr(names);
    hashtab_store(table, style_hash(context, newname), s);
    if (tellboxes) {
        if (context)
            object_obex_storesym(context, _sym_style, newname);
        if (is_patcher(patcher)) {
            // The old and new names are recorded just for the walk over the boxes: rename_in_boxes
            // finds them through style_getrename, and the record is cleared afterwards so that a
            // later walk does not apply it again.
            style_addrename(patcher, oldname, newname);
            rename_in_boxes(patcher);
            style_clearrename(patcher);
        }
    }
    style_patcher_modified(patcher);
    return 0;
}

void style_addtolibrary(t_object *owner, t_object *patcher, t_symbol *name)
{
    style_initclass();
    t_object *local = name ? style_lookup(patcher, name) : nullptr;
    if (!local)
        return;
    // A name already in the library needs an answer: 1 replaces that style, 2 stores the copy
    // under a free name, and anything else leaves the library as it was.
    if (library_style(name)) {
        t_object *wind = owner ? static_cast<t_object *>(object_method(owner, gensym("getwind"))) : nullptr;
        char message[1024];
        std::snprintf(message, sizeof message, str_tr("Replace existing style '%s'?"), name->s_name);
        short answer = interface_wind_advise_explain(wind, message, "", str_tr("Replace"), str_tr("New Style"),
                                                     str_tr("Cancel"));
        if (answer == 2)
            name = free_name(name, [](t_symbol *n) { return library_style(n) != nullptr; });
        else if (answer != 1)
            return;
    }
    t_object *copy = style_new(name);
    style_copy(patcher, local, copy);
    style_setmulti(copy, style_getmulti(local));
    // Marked dirty before the library is saved below.
    style_setdirty(copy, 1);
    // The one it replaces may still be in use by a menu or a box.
    style_store(nullptr, name, copy);
    style_savelibrary();
}

void style_handlemenu(t_object *context, long id, t_symbol **chosen)
{
    style_initclass();
    if (!chosen)
        return;
    *chosen = nullptr;
    if (id < 0)
        return;
    // The id carries both the section and the position: below 2000 no style, from 2000 the
    // context's styles, from 4000 the library, from 6000 the factory styles. Id 4003 is thus index
    // 3 of the library list.
    if (id < 2000) {
        *chosen = _sym_nothing;
        return;
    }
    // The same sorted lists the menu was built from.
    long count = 0;
    t_symbol **names = nullptr;
    long index = 0;
    if (id >= 6000) {
        style_getfactorynames(&count, &names);
        index = id - 6000;
    } else if (id >= 4000) {
        style_getnames(nullptr, &count, &names);
        index = id - 4000;
    } else {
        style_getnames(context, &count, &names);
        index = id - 2000;
    }
    // An id past the end of its list, perhaps because a style went away while the menu was open,
    // leaves the choice null.
    if (index < count)
        *chosen = names[index];
    if (names)
        sysmem_freeptr(names);
    // A library style must be present in the patcher before use. The merge can change the choice,
    // for instance from "warm" to "warm-1" when the patcher has a different "warm".
    if (*chosen && id >= 4000 && id < 6000)
        style_merge(context, chosen);
}

void style_getfactorygreenroomnames(long *count, t_symbol ***names)
{
    style_initclass();
    if (!count || !names)
        return;
    *count = 0;
    *names = nullptr;
    hashtab_getkeys(style_greenroomtable(), count, names);
    // Hash table keys come in no useful order, so they are sorted for display; an empty table is
    // left alone.
    if (*count > 0)
        symbolarray_sort(*count, *names);
}

}

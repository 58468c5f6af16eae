/*
 * Fills documentation entries from reference dictionaries and opens what they document.
 * objectinfo_getseealsos builds its entries through reflist::addEntries, which calls
 * objectinfo_getdocinfo on each new one; objectinfo_open later relies on the kind, name, display
 * name and link left in the entry. Documents, user guide pages and web addresses are requested by
 * message from the object bound to the symbol "zov", while object help is opened directly.
 */
#include "ui/sidebars/gui/refbar_entries.h"
#include "ui/sidebars/gui/refbar_sections.h"

#include "database/docs/docs_least.h"
#include "objects/control/system/patcher_control.h"
#include "zov/atom.h"
#include "zov/dispatch.h"
#include "zov/eventcontext.h"
#include "zov/symbol.h"
#include "zov/zstring.h"

#include <cstdio>
#include <vector>
#include <strings.h>

namespace {

t_symbol *S(const char *s)
{
    return gensym(s);
}

// A null symbol and one with an empty name both count as missing, so blank dictionary values never
// replace a text already in the entry.
bool nonempty(t_symbol *s)
{
    return s && *s->s_name;
}

void tell_application(const char *message, t_symbol *argument)
{
    auto *app = static_cast<t_object *>(S("zov")->s_thing);
    // With no object bound to the symbol, the request is dropped silently.
    if (!app)
        return;
    t_atom a;
    atom_setsym(&a, argument);
    object_method_typed(app, S(message), 1, &a, nullptr);
}

void show_document(t_symbol *name, const char *suffix)
{
    char base[512];
    strncpy_zero(base, name ? name->s_name : "", sizeof base);
    // base holds at most 511 bytes, so with the 11-byte suffixes passed below the result needs 523
    // bytes with its terminator and fits.
    char file[600];
    std::snprintf(file, sizeof file, "%s%s", base, suffix);
    tell_application("showdoc", gensym(file));
}

}

extern "C" {

void objectinfo_getdocinfo(t_objectinfo *x, t_dictionary *d)
{
    t_object *found = nullptr;
    if (!x || !d || !x->name || dictionary_getdictionary(d, x->name, &found) != ERR_NONE || !found)
        return;
    auto *e = reinterpret_cast<t_dictionary *>(found);
    t_symbol *s = nullptr;
    if (dictionary_getsym(e, S("displayname"), &s) == ERR_NONE && nonempty(s))
        x->displayname = s;
    s = nullptr;
    // Placeholders of unwritten pages are no digest.
    if (dictionary_getsym(e, S("digest"), &s) == ERR_NONE && nonempty(s) && s != S("TEXT HERE") &&
        s != S("TEXT_HERE"))
        x->digest = s;
    if (x->kind == S("url")) {
        s = nullptr;
        // Unlike the texts above, a missing href clears the link, and objectinfo_open then does
        // nothing for the entry.
        x->link = dictionary_getsym(e, S("href"), &s) == ERR_NONE ? s : nullptr;
    }
    if (x->kind == S("object")) {
        // The name space given at creation is dropped for objects: package "PEXO" gives pexo,
        // because case is ignored, while an unknown or absent package leaves null.
        x->name_space = nullptr;
        const char *package = nullptr;
        t_symbol *p = nullptr;
        // The package may be stored as a string or as a symbol, so the second form is tried when
        // the first fails.
        if (dictionary_getstring(e, S("zovpackage"), &package) != ERR_NONE || !package)
            package = dictionary_getsym(e, S("zovpackage"), &p) == ERR_NONE && p ? p->s_name : nullptr;
        if (package && strcasecmp(package, "Pexo") == 0)
            x->name_space = S("pexo");
        else if (package && strcasecmp(package, "Tarn") == 0)
            x->name_space = S("tarn_dsp");
    }
}

void objectinfo_getseealsos(t_dictionary *d, linklist **list)
{
    if (!list)
        return;
    *list = nullptr;
    // An empty dictionary leaves the caller's list null; one whose groups yield no entries still
    // gives a new, empty list.
    if (!d || !dictionary_getentrycount(d))
        return;
    std::vector<t_objectinfo *> entries;
    long n = 0;
    t_symbol **keys = nullptr;
    if (dictionary_getkeys_ordered(d, &n, &keys) == ERR_NONE)
        for (long i = 0; i < n; ++i) {
            t_object *group = nullptr;
            if (dictionary_getdictionary(d, keys[i], &group) == ERR_NONE && group)
                reflist::addEntries(entries, reinterpret_cast<t_dictionary *>(group), keys[i], nullptr);
        }
    if (keys)
        dictionary_freekeys(d, n, keys);
    *list = linklist_new();
    for (t_objectinfo *e : entries)
        linklist_append(*list, e);
}

void objectinfo_open(t_objectinfo *x)
{
    if (!x || !x->kind)
        return;
    t_symbol *kind = x->kind;
    if (kind == S("tutorial")) {
        show_document(x->name, ".zovtut.xml");
    } else if (kind == S("vignette") || kind == S("topic")) {
        show_document(x->name, ".zovvig.xml");
    } else if (kind == S("object")) {
        t_symbol *name = x->name;
        // Outside pexo the display name, when there is one, is preferred to the dictionary key as
        // the name to look up.
        if (!object_classname_ispexo(x->name_space, x->name, nullptr) && x->displayname)
            name = x->displayname;
        eventcontext_begin(12, 0, 0, nullptr);
        classname_openhelp(name ? name->s_name : "");
        eventcontext_end();
    } else if (kind == S("url")) {
        if (nonempty(x->link))
            tell_application("launchbrowser", x->link);
    } else if (kind == S("userguide")) {
        if (x->name)
            tell_application("showuserguide", x->name);
    }
}

}

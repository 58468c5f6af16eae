/*
 * Builds the popup menu that offers an object's reference page and optionally its help, and acts
 * on the item chosen from it. For a help patcher, tabmenu_makehelpfilemenu first works out the
 * names, from values stored on the patcher or else from its file name, and then has
 * tabmenu_makeobjectmenu build the menu. The item numbers are the link between building and
 * acting. Menu results are cleared first, so a null menu means none was made.
 */
#include "database/docs/tabmenu.h"

#include "database/help_open.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/jcolor.h"
#include "zov/jpatcher_api.h"
#include "zov/linklist.h"
#include "zov/object.h"
#include "zov/obex.h"
#include "zov/symbol.h"
#include "zov/utils.h"

#include <cstdio>
#include <cstring>
#include <string>

// Popup menus come with the toolkit, which some programs leave out.
#pragma weak jpopupmenu_create
#pragma weak jpopupmenu_setstandardstyle
#pragma weak jpopupmenu_setheadercolor
#pragma weak jpopupmenu_addheader
#pragma weak jpopupmenu_additem

namespace {

t_symbol *sym(const char *s)
{
    return gensym(s);
}

bool empty(t_symbol *s)
{
    return !s || !s->s_name[0];
}

// The lookup is typed for objects, but the values read here are symbols, hence the cast. No
// patcher, a failed lookup and an empty entry all give null.
t_symbol *obex_symbol(t_object *patcher, const char *key)
{
    t_object *o = nullptr;
    if (!patcher || object_obex_lookup(patcher, sym(key), &o) != 0 || !o)
        return nullptr;
    return reinterpret_cast<t_symbol *>(o);
}

} // namespace

extern "C" {

long openhelp(t_symbol *, t_symbol *)
{
    return -1;
}

// Operator names hold characters unsuited to file names, so "<=" becomes "lte". Only a whole name
// matches; any other is returned as the same symbol, and null stays null.
t_symbol *map_objectname_to_filename(t_symbol *name)
{
    static const struct {
        const char *op, *file;
    } table[] = {{"+", "plus"}, {"-", "minus"}, {"*", "times"}, {"/", "div"},  {"%", "mod"},  {">", "gt"},
                 {"<", "lt"},   {"==", "eq"},   {"!=", "noteq"}, {"<=", "lte"}, {">=", "gte"}};
    if (!name)
        return nullptr;
    for (const auto &row : table)
        if (!std::strcmp(name->s_name, row.op))
            return sym(row.file);
    return name;
}

t_symbol *tabmenu_fallbackrefpagename(t_symbol *, t_object *patcher)
{
    t_symbol *file = patcher ? jpatcher_get_filename(patcher) : nullptr;
    if (empty(file))
        return nullptr;
    char name[256];
    std::snprintf(name, sizeof name, "%s", file->s_name);
    // The name is cut at the suffix and then its first dot becomes an underscore: "a.b.zovhelp"
    // gives "a.b", then "a_b". A file without the suffix is no help file and gives null.
    char *help = std::strstr(name, ".zovhelp");
    if (!help)
        return nullptr;
    *help = 0;
    if (char *dot = std::strchr(name, '.'))
        *dot = '_';
    return sym(name);
}

void tabmenu_makeobjectmenu(t_symbol *, const char *name, t_symbol *, long withhelp, t_jpopupmenu **menu,
                            linklist **related)
{
    if (related)
        *related = nullptr;
    if (menu)
        *menu = nullptr;
    // The function is linked weakly, so its address is null in a program without the toolkit and
    // must be tested before the call.
    if (!menu || !jpopupmenu_create)
        return;
    t_jpopupmenu *m = jpopupmenu_create();
    if (!m)
        return;
    jpopupmenu_setstandardstyle(m, 1, 0, 0);
    t_jrgba header {}, off {};
    if (jcolor_getcolor(sym("patcher_circle_fill"), &header, &off) == 0)
        jpopupmenu_setheadercolor(m, header);
    jpopupmenu_addheader(m, name ? name : "");
    // Numbers 1 and 2 are what tabmenu_result compares with; they must be changed together.
    if (withhelp)
        jpopupmenu_additem(m, 1, str_tr("Help"), nullptr, 0, 0, nullptr);
    jpopupmenu_additem(m, 2, str_tr("Reference"), nullptr, 0, 0, nullptr);
    // Related items come from class information, which nothing supplies.
    *menu = m;
}

void tabmenu_makehelpfilemenu(t_object *view, t_jpopupmenu **menu, linklist **related, t_symbol **helpname,
                              t_symbol **helpname2, t_symbol **refpagename)
{
    if (menu)
        *menu = nullptr;
    if (related)
        *related = nullptr;
    t_object *patcher = view ? patcherview_get_patcher(view) : nullptr;
    if (!patcher)
        return;
    auto *tab = static_cast<t_object *>(object_method(view, sym("currenttabpatcherview")));
    t_object *tabpatcher = tab ? patcherview_get_patcher(tab) : nullptr;
    t_symbol *ns = tabpatcher ? object_attr_getsym(tabpatcher, sym("classnamespace")) : nullptr;
    if (empty(ns))
        ns = sym("box");
    // The stored page name goes before the one derived from the file name. If neither exists no
    // menu is made, and the three name results are left unwritten.
    t_symbol *ref = obex_symbol(patcher, "##refpagename##");
    if (empty(ref))
        ref = tabmenu_fallbackrefpagename(ns, patcher);
    if (empty(ref))
        return;
    // A missing name, or the patcher's own class name, says nothing about the object, so the page
    // name is used instead.
    t_symbol *help = obex_symbol(patcher, "##helpobjectname##");
    if (empty(help) || help == sym("jpatcher"))
        help = ref;
    // Built without the help item, so only item 2 can be chosen.
    tabmenu_makeobjectmenu(ns, help->s_name, ref, 0, menu, related);
    if (helpname)
        *helpname = help;
    if (helpname2)
        *helpname2 = help;
    if (refpagename)
        *refpagename = ref;
}

void tabmenu_result(t_jpopupmenu *, t_symbol *, t_symbol *helpname, t_symbol *refpagename, long item, linklist *)
{
    // Items from 10 name related items, which do not exist here.
    if (item == 2)
        openrefpage(refpagename ? refpagename->s_name : "");
    else if (item == 1)
        openhelp(helpname, sym(""));
}

}

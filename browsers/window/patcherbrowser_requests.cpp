// What the browser window answers its results box, its thumbnail grid and
// its filter-tab list: rows, colours, selection, drags, previews, details.
#include "browsers/window/patcherbrowser_private.h"

#include "core/object/messages/dispatch.h"
#include "ui/dragdrop/jdrag.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/jcolor.h"
#include "zov/jpopupmenu.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <cstdio>
#include <cstring>

using namespace zov_browsers;

namespace {

t_symbol *S(const char *s)
{
    return gensym(s);
}

// A null out is accepted, so the row colour handlers can pass their own out-pointers straight
// through and a caller may ask for only some of the colours.
void theme(const char *name, t_jrgba *out)
{
    if (out)
        jcolor_getcolor(S(name), out, nullptr);
}

void results_getrowheight(t_patcherbrowser *, long *h)
{
    if (h)
        *h = 22;
}

void results_count(t_patcherbrowser *x, long *n)
{
    if (n)
        *n = browser_resultcount(x);
}

void *getnthresult(t_patcherbrowser *x, long row)
{
    return browser_result(x, row);
}

// The strings handed back belong to interned symbols or are literals, so mustfree is set to 0 and
// the caller must neither free nor change them. A row without a displayname or filename yields an
// empty string rather than null.
void results_getitem(t_patcherbrowser *x, long row, long, char **text, char **filename, char **info, char *mustfree)
{
    t_symbol *name = browser_resultsym(x, row, "displayname");
    t_symbol *file = browser_resultsym(x, row, "filename");
    if (text)
        *text = const_cast<char *>(name ? name->s_name : "");
    if (filename)
        *filename = const_cast<char *>(file ? file->s_name : "");
    // Cleared before the owner is asked, so an owner that does not answer getresultinfo leaves
    // null here instead of whatever the caller had. The row travels by value inside a
    // pointer-sized argument, not as an address.
    if (info) {
        *info = nullptr;
        if (owner_answers(x, "getresultinfo"))
            object_method(x->categoryowner, S("getresultinfo"), reinterpret_cast<void *>(row), browser_result(x, row),
                          info);
    }
    if (mustfree)
        *mustfree = 0;
}

void results_itemcolors(t_patcherbrowser *, long row, long selected, t_jrgba *bg, t_jrgba *sel, t_jrgba *text)
{
    // Rows alternate by parity: row 0 gets the light background, row 1 the dark one, row 2 the
    // light one again.
    theme(row % 2 ? "patcherbrowser_results_darkrowbg" : "patcherbrowser_results_lightrowbg", bg);
    if (sel) {
        if (selected)
            theme("patcherbrowser_results_selected", sel);
        else
            *sel = {0, 0, 0, 0};
    }
    theme("patcherbrowser_results_textcolor", text);
}

void results_displayinfo(t_patcherbrowser *x, long row)
{
    browser_displayinfo(x, row);
}

// Details are refreshed even for row -1, which stands for no selection; only the automatic preview
// is held back for it. results_displayinfo does the first half alone, so it never starts a
// preview.
void results_itemselected(t_patcherbrowser *x, long row)
{
    browser_displayinfo(x, row);
    if (row != -1 && owner_long(x, "isautopreviewing") && x->resultsbox)
        object_method(x->resultsbox, S("autopreview"), reinterpret_cast<void *>(row));
}

void results_getdrag(t_patcherbrowser *x, long row, t_object **out)
{
    if (out)
        *out = browser_dragger(x, row);
}

// A double click is carried out as a drop: the row's dragger becomes the source of a new drag,
// which the target view's patcher receives through insertdrag. Nothing happens when the row gives
// no dragger, no target view is set, or the patcher lacks that method.
void results_itemdblclick(t_patcherbrowser *x, long row)
{
    t_object *source = browser_dragger(x, row);
    if (!source || !x->targetview)
        return;
    t_object *drag = jdrag_new();
    jdrag_addsource(drag, source, nullptr);
    auto *patcher = static_cast<t_object *>(object_method(x->targetview, S("getpatcher")));
    if (patcher && zgetfn(patcher, S("insertdrag")))
        object_method(patcher, S("insertdrag"), drag, x->targetview);
}

void results_canpreview(t_patcherbrowser *x, t_object *results, char *on)
{
    // The condition groups as (results && results == filtertabs), so the filter-tab list is
    // refused whatever the owner says. Any other sender, null included, gets the owner's
    // canpreview value reduced to 0 or 1.
    if (on)
        *on = results && results == x->filtertabs ? 0 : static_cast<char>(owner_long(x, "canpreview") != 0);
}

void results_setpreviewstate(t_patcherbrowser *x, t_object *results, long row, long on)
{
    // Switching off needs no row or file, so it is handled before the row is looked up. Switching
    // on passes the owner the file, the box that asked and the row, with an empty symbol in place
    // of a missing filename.
    if (!on) {
        if (owner_answers(x, "pause"))
            object_method(x->categoryowner, S("pause"), nullptr);
        return;
    }
    t_symbol *file = browser_resultsym(x, row, "filename");
    if (owner_answers(x, "resume"))
        object_method(x->categoryowner, S("resume"), file ? file : S(""), results, reinterpret_cast<void *>(row));
}

void results_rowfilename(t_patcherbrowser *x, long row, char **text)
{
    t_symbol *file = browser_resultsym(x, row, "filename");
    if (text)
        *text = const_cast<char *>(file ? file->s_name : "");
}

void results_addmetadata(t_patcherbrowser *x, long row, t_dictionary *into)
{
    t_dictionary *r = browser_result(x, row);
    t_object *meta = nullptr;
    // Entries are copied into the caller's dictionary only when the row exists and holds a
    // metadata sub-dictionary; otherwise that dictionary is left as it was.
    if (r && into && dictionary_getdictionary(r, S("metadata"), &meta) == ERR_NONE && meta)
        dictionary_copyentries(reinterpret_cast<t_dictionary *>(meta), into, nullptr);
}

void results_contextmenu(t_patcherbrowser *x, long row, long item)
{
    if (owner_answers(x, "contextmenu"))
        object_method(x->categoryowner, S("contextmenu"), x, reinterpret_cast<void *>(row),
                      reinterpret_cast<void *>(item));
}

// An owner that does not answer leaves count and labels untouched, so the caller has to initialise
// both before asking.
void results_getcontextmenu(t_patcherbrowser *x, long row, long *count, t_symbol ***labels)
{
    if (owner_answers(x, "getcontextmenu"))
        object_method(x->categoryowner, S("getcontextmenu"), x, reinterpret_cast<void *>(row), count, labels);
}

// ----- filter tabs -----

void filtertab_getrowheight(t_patcherbrowser *x, long *h)
{
    if (h)
        *h = owner_long(x, "rowheight");
}

void filtertab_nothing(t_patcherbrowser *, long)
{
}

// Bounds-checked access to the tab array: with 3 tabs, rows 0 to 2 give a dictionary, while -1 and
// 3 give null. Callers rely on that null instead of checking the row themselves.
t_dictionary *tab_at(t_patcherbrowser *x, long row)
{
    t_atom *tabs = nullptr;
    const long n = browser_tabs(x, &tabs);
    return row >= 0 && row < n ? static_cast<t_dictionary *>(atom_getobj(tabs + row)) : nullptr;
}

// Gives the tab's label, and for the selected tab adds the chosen subcategory after a space. The
// plain label is borrowed from its symbol, whereas the joined text is newly allocated, and
// mustfree tells the caller which of the two it got.
void filtertab_getitem(t_patcherbrowser *x, long row, long selected, char **text, char **, char **, char *mustfree)
{
    if (mustfree)
        *mustfree = 0;
    t_dictionary *tab = tab_at(x, row);
    t_symbol *label = nullptr;
    if (tab)
        dictionary_getsym(tab, S("label"), &label);
    if (text)
        *text = const_cast<char *>(label ? label->s_name : "");
    long ac = 0;
    t_atom *av = nullptr;
    // Subcategory 0 adds nothing to the label. The index is also checked against the tab's own
    // list, because x->subcategory is one value for the whole browser and may not fit this tab.
    if (!selected || !x->subcategory || !tab || !text ||
        dictionary_getatoms(tab, S("subcategories"), &ac, &av) != ERR_NONE || x->subcategory >= ac)
        return;
    t_symbol *sub = atom_getsym(av + x->subcategory);
    // The extra 2 covers the space and the terminating zero: "Audio" and "Filters" need 5 + 7 + 2
    // = 14 bytes.
    const size_t size = std::strlen(*text) + std::strlen(sub->s_name) + 2;
    char *joined = static_cast<char *>(sysmem_newptr(static_cast<long>(size)));
    // If the allocation fails, text still points at the plain label and mustfree is still 0, so
    // the row is shown without its subcategory.
    if (!joined)
        return;
    std::snprintf(joined, size, "%s %s", *text, sub->s_name);
    *text = joined;
    if (mustfree)
        *mustfree = 1;
}

void filtertab_count(t_patcherbrowser *x, long *n)
{
    t_atom *tabs = nullptr;
    if (n)
        *n = browser_tabs(x, &tabs);
}

void filtertab_itemcolors(t_patcherbrowser *, long, long selected, t_jrgba *bg, t_jrgba *sel, t_jrgba *text)
{
    theme("browser_background", bg);
    if (sel)
        *sel = {0, 0, 0, 0};
    theme(selected ? "toolbar_active_unique" : "patcherbrowser_results_textcolor", text);
}

// A pending subcategory applies to one selection only: it is used here and then set back to -1,
// meaning none, so the next tab chosen starts at subcategory 0.
void filtertab_itemselected(t_patcherbrowser *x, long row)
{
    browser_filtertab_update(x, row, x->pendingsubcategory == -1 ? 0 : x->pendingsubcategory);
    x->pendingsubcategory = -1;
}

void filtertab_itemsubmenucount(t_patcherbrowser *x, long row, long *n)
{
    if (!n)
        return;
    *n = 0;
    if (owner_answers(x, "submenucount"))
        object_method(x->categoryowner, S("submenucount"), reinterpret_cast<void *>(row), n);
}

void filtertab_itemsubmenupopup(t_patcherbrowser *x, long row, t_rect *screen)
{
    t_dictionary *tab = tab_at(x, row);
    long ac = 0;
    t_atom *av = nullptr;
    if (!tab || !screen || dictionary_getatoms(tab, S("subcategories"), &ac, &av) != ERR_NONE || ac <= 0)
        return;
    t_jpopupmenu *menu = jpopupmenu_create();
    if (!menu)
        return;
    jpopupmenu_setstandardstyle(menu, 1, 0, 0);
    // Item ids start at 1 because a result of 0 from the popup means nothing was chosen. Picking
    // the third entry returns 3, which becomes subcategory index 2 below.
    for (long i = 0; i < ac; ++i)
        jpopupmenu_additem(menu, static_cast<int>(i + 1), atom_getsym(av + i)->s_name, nullptr, 0, 0, nullptr);
    // The popup call does not return until the menu closes, so menuopen is raised exactly while
    // the menu is on screen. It must be lowered on every path out of that call.
    x->menuopen = 1;
    const t_rect below{screen->x, screen->y, screen->width, screen->height};
    const int choice = jpopupmenu_popup_belowrect(menu, below, 0);
    x->menuopen = 0;
    jpopupmenu_destroy(menu);
    if (choice > 0)
        browser_filtertab_update(x, row, choice - 1);
}

// Applies only when the owner's results are shown in a photogrid. The size maps linearly to the
// item size and is cut to a whole number: 0 gives 10, 0.5 gives 110 and 1 gives 210.
void setgridsize(t_patcherbrowser *x, double size)
{
    if (owner_sym(x, "results_classname") == S("photogrid") && x->resultsbox)
        object_attr_setlong(x->resultsbox, S("itemsize"), static_cast<t_atom_long>(size * 200 + 10));
}

// The first atom is the name of a message for the category owner and the rest are its arguments,
// so three atoms send a message with two arguments. An empty list or a first atom that is not a
// symbol is ignored.
void detailsaction(t_patcherbrowser *x, t_symbol *, long ac, t_atom *av)
{
    if (ac < 1 || atom_gettype(av) != ATOM_SYMBOL || !x->categoryowner)
        return;
    typedmess(x->categoryowner, atom_getsym(av), static_cast<short>(ac - 1), av + 1);
}

}

namespace zov_browsers {

// Each call makes a new dragger for the row, or returns null when the row has no kind. The result
// is also appended to x->draggers, so callers here use the pointer without freeing it.
t_object *browser_dragger(t_patcherbrowser *x, long row)
{
    t_symbol *kind = browser_resultsym(x, row, "kind");
    if (!kind || !*kind->s_name)
        return nullptr;
    t_atom av[5];
    // The order of these atoms is what the browserdragger constructor receives: browser, row,
    // filename, displayname, kind. Missing names go in as empty symbols, since a symbol atom
    // should not carry null.
    atom_setobj(av, x);
    atom_setlong(av + 1, row);
    t_symbol *file = browser_resultsym(x, row, "filename");
    t_symbol *name = browser_resultsym(x, row, "displayname");
    atom_setsym(av + 2, file ? file : S(""));
    atom_setsym(av + 3, name ? name : S(""));
    atom_setsym(av + 4, kind);
    auto *made = static_cast<t_object *>(object_new_typed(_sym_nobox, S("browserdragger"), 5, av));
    if (made && x->draggers)
        linklist_append(x->draggers, made);
    return made;
}

// These handlers are bound by name with ATOM_PRIVATE, so their arguments arrive unchecked and a
// handler's parameter list must match what its senders pass. The last two take typed atoms instead
// and are registered apart from the table.
void browser_register_requests(t_class *c)
{
    const struct {
        const char *name;
        method fn;
    } requests[] = {{"results_getrowheight", fn_cast<method>(results_getrowheight)},
                    {"results_count", fn_cast<method>(results_count)},
                    {"getnthresult", fn_cast<method>(getnthresult)},
                    {"results_getitem", fn_cast<method>(results_getitem)},
                    {"results_itemcolors", fn_cast<method>(results_itemcolors)},
                    {"results_itemselected", fn_cast<method>(results_itemselected)},
                    {"results_itemdblclick", fn_cast<method>(results_itemdblclick)},
                    {"results_getdrag", fn_cast<method>(results_getdrag)},
                    {"results_displayinfo", fn_cast<method>(results_displayinfo)},
                    {"results_canpreview", fn_cast<method>(results_canpreview)},
                    {"results_setpreviewstate", fn_cast<method>(results_setpreviewstate)},
                    {"results_rowfilename", fn_cast<method>(results_rowfilename)},
                    {"results_addmetadata", fn_cast<method>(results_addmetadata)},
                    {"results_contextmenu", fn_cast<method>(results_contextmenu)},
                    {"results_getcontextmenu", fn_cast<method>(results_getcontextmenu)},
                    {"filtertab_getrowheight", fn_cast<method>(filtertab_getrowheight)},
                    {"filtertab_itemdblclick", fn_cast<method>(filtertab_nothing)},
                    {"filtertab_getitem", fn_cast<method>(filtertab_getitem)},
                    {"filtertab_count", fn_cast<method>(filtertab_count)},
                    {"filtertab_itemcolors", fn_cast<method>(filtertab_itemcolors)},
                    {"filtertab_itemselected", fn_cast<method>(filtertab_itemselected)},
                    {"filtertab_itemsubmenucount", fn_cast<method>(filtertab_itemsubmenucount)},
                    {"filtertab_itemsubmenupopup", fn_cast<method>(filtertab_itemsubmenupopup)}};
    for (const auto &r : requests)
        class_addmethod(c, r.fn, r.name, ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(setgridsize), "setgridsize", ATOM_FLOAT, 0);
    class_addmethod(c, fn_cast<method>(detailsaction), "detailsaction", ATOM_VARARGS, 0);
}

}

// The browser window's road from tabs and search text to a query, the saved
// tab selection, the details area and the layout of its boxes.
#include "browsers/window/patcherbrowser_private.h"

#include "app/prefs/simple_prefs.h"
#include "browsers/categories/categoryowner.h"
#include "browsers/categories/categoryowner_menu.h"
#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/jcolor.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/utils.h"

#include <algorithm>
#include <cstdio>

namespace {

t_symbol *S(const char *s)
{
    return gensym(s);
}

// In-memory copy of the saved tab selections, shared by the browser windows and keyed by
// browser_tabkey. It stays null until browser_selectedtabs first fills it, so reach it through
// that function.
t_dictionary *s_selectedtabs = nullptr;

// A null box is skipped, so the layout code can place boxes that this window never made without
// testing each one.
void place(t_object *box, double x, double y, double w, double h)
{
    if (!box)
        return;
    const t_rect r{x, y, w, h};
    jbox_set_patching_rect(box, &r);
}

// "set" of a text box, as typed words.
void settext(t_object *box, t_symbol *text)
{
    if (!box)
        return;
    t_atom a;
    // A null text is sent as the empty symbol, which blanks the box instead of leaving its old
    // words.
    atom_setsym(&a, text ? text : S(""));
    object_method_typed(box, S("set"), 1, &a, nullptr);
}

// Takes the pointer by reference and nulls it, so an owner that doesn't answer the next request
// leaves "nothing" behind and not a freed dictionary.
void release(t_dictionary *&d)
{
    if (d)
        object_free(d);
    d = nullptr;
}

}

namespace zov_browsers {

// Ask this before sending an optional message: it is true only when there is an owner and zgetfn
// finds a method of that name on it.
bool owner_answers(t_patcherbrowser *x, const char *message)
{
    return x->categoryowner && zgetfn(x->categoryowner, S(message));
}

t_symbol *owner_sym(t_patcherbrowser *x, const char *attr)
{
    return x->categoryowner ? object_attr_getsym(x->categoryowner, S(attr)) : nullptr;
}

// Without an owner the answer is 0, which callers read as "off": no details area, no details
// image, and a header that is shown.
long owner_long(t_patcherbrowser *x, const char *attr)
{
    return x->categoryowner ? static_cast<long>(object_attr_getlong(x->categoryowner, S(attr))) : 0;
}

long browser_resultcount(t_patcherbrowser *x)
{
    long ac = 0;
    t_atom *av = nullptr;
    if (!x->resultsdict || dictionary_getatoms(x->resultsdict, S("results"), &ac, &av) != ERR_NONE)
        return 0;
    return ac;
}

// The result is borrowed from resultsdict: don't free it, and don't keep it once those results are
// replaced. A negative row, a row at or past the count, or an entry that isn't an object gives
// null.
t_dictionary *browser_result(t_patcherbrowser *x, long row)
{
    long ac = 0;
    t_atom *av = nullptr;
    if (!x->resultsdict || dictionary_getatoms(x->resultsdict, S("results"), &ac, &av) != ERR_NONE || row < 0 ||
        row >= ac || atom_gettype(av + row) != ATOM_OBJECT)
        return nullptr;
    return static_cast<t_dictionary *>(atom_getobj(av + row));
}

t_symbol *browser_resultsym(t_patcherbrowser *x, long row, const char *key)
{
    t_dictionary *r = browser_result(x, row);
    t_symbol *s = nullptr;
    if (r && dictionary_getsym(r, S(key), &s) == ERR_NONE)
        return s;
    return nullptr;
}

// The atoms belong to tabsdict, so they go stale when browser_initfiltertabs runs. Fetch them
// again after that call.
long browser_tabs(t_patcherbrowser *x, t_atom **tabs)
{
    long ac = 0;
    *tabs = nullptr;
    if (!x->tabsdict || dictionary_getatoms(x->tabsdict, S("tabs"), &ac, tabs) != ERR_NONE)
        return 0;
    return ac;
}

// Loads on first use and returns the same dictionary from then on. It is a clone of the
// preferences entry, so changes made here reach the preferences only when browser_saveselectedtab
// writes them back.
t_dictionary *browser_selectedtabs(void)
{
    if (!s_selectedtabs) {
        t_object *saved = nullptr;
        t_dictionary *prefs = simpleprefs_dictionary();
        if (prefs && dictionary_getdictionary(prefs, S("patcherbrowser_selectedtabs"), &saved) == ERR_NONE && saved)
            s_selectedtabs = dictionary_clone(reinterpret_cast<t_dictionary *>(saved));
        else
            s_selectedtabs = dictionary_new();
    }
    return s_selectedtabs;
}

// The key depends on the current command, so changing the command switches to another saved
// selection. Name space "box" with command "objects" gives
// "patcherbrowser_box_objects_selectedtab"; a null part becomes empty, and text beyond 255
// characters is cut.
t_symbol *browser_tabkey(t_patcherbrowser *x)
{
    char key[256];
    std::snprintf(key, sizeof key, "patcherbrowser_%s_%s_%s", x->classnamespace ? x->classnamespace->s_name : "",
                  x->command ? x->command->s_name : "", "selectedtab");
    return S(key);
}

// The old tabs go first, then the owner fills the emptied pointer, and the list is told to refresh
// last, when the new rows are in place.
void browser_initfiltertabs(t_patcherbrowser *x)
{
    release(x->tabsdict);
    if (owner_answers(x, "filtertab"))
        object_method(x->categoryowner, S("filtertab"), &x->tabsdict);
    if (x->filtertabs)
        object_method(x->filtertabs, S("refresh"));
}

void browser_saveselectedtab(t_patcherbrowser *x)
{
    // With no filter built there is nothing to remember, and the earlier saved selection stays.
    if (!x->filterdict)
        return;
    t_dictionary *value = dictionary_clone(x->filterdict);
    dictionary_deleteentry(value, S("filter"));
    // The saved copy carries the search text under "filter", where browser_getprefs looks for it;
    // filterdict itself is not changed.
    dictionary_appendsym(value, S("filter"), x->searchtext ? x->searchtext : S(""));
    t_dictionary *tabs = browser_selectedtabs();
    t_symbol *key = browser_tabkey(x);
    dictionary_deleteentry(tabs, key);
    // The shared dictionary now owns the value, so it is not freed here.
    dictionary_appenddictionary(tabs, key, reinterpret_cast<t_object *>(value));
    if (t_dictionary *prefs = simpleprefs_dictionary()) {
        dictionary_deleteentry(prefs, S("patcherbrowser_selectedtabs"));
        // The preferences get their own clone, since a dictionary owns the ones appended to it and
        // the shared copy must outlive a later deletion of this entry.
        dictionary_appenddictionary(prefs, S("patcherbrowser_selectedtabs"),
                                    reinterpret_cast<t_object *>(dictionary_clone(tabs)));
    }
}

// Besides filling the two outputs, this restores the search text into the window and its search
// box, even when no tab matches afterwards.
void browser_getprefs(t_patcherbrowser *x, long *tab, long *subcategory)
{
    t_object *found = nullptr;
    if (dictionary_getdictionary(browser_selectedtabs(), browser_tabkey(x), &found) != ERR_NONE || !found)
        return;
    auto *saved = reinterpret_cast<t_dictionary *>(found);
    t_symbol *filter = nullptr;
    if (dictionary_getsym(saved, S("filter"), &filter) == ERR_NONE && filter) {
        x->searchtext = filter;
        if (x->search)
            settext(x->search, filter);
    }
    t_symbol *category = nullptr;
    if (dictionary_getsym(saved, S("category"), &category) == ERR_NONE && category) {
        t_atom *tabs = nullptr;
        const long n = browser_tabs(x, &tabs);
        // The tab is found by its label and not by a saved position, so it survives a reordering
        // of the tabs. Comparing pointers is enough because symbols are unique. With subcategories
        // "All" and "New", a saved "New" gives subcategory 1.
        for (long i = 0; i < n; ++i) {
            auto *d = static_cast<t_dictionary *>(atom_getobj(tabs + i));
            t_symbol *label = nullptr;
            if (!d || dictionary_getsym(d, S("label"), &label) != ERR_NONE || label != category)
                continue;
            *tab = i;
            long ac = 0;
            t_atom *av = nullptr;
            t_symbol *sub = nullptr;
            if (dictionary_getatoms(d, S("subcategories"), &ac, &av) == ERR_NONE &&
                dictionary_getsym(saved, S("subcategory"), &sub) == ERR_NONE)
                for (long k = 0; k < ac; ++k)
                    if (atom_getsym(av + k) == sub)
                        *subcategory = k;
            break;
        }
        // A saved category settles the matter: if no tab carries that label, the outputs keep the
        // caller's values and the numeric label below is not tried.
        return;
    }
    t_atom_long label = -1;
    dictionary_getlong(saved, S("label"), &label);
    if (label != -1) {
        *tab = static_cast<long>(label);
        *subcategory = 0;
    }
}

// Leaves the saved choice ready but sends no query. With a tab list it only sets the selection and
// leaves filterdict alone; without one it builds filterdict here. No saved tab (-1) means tab 0,
// subcategory 0.
void browser_initquery(t_patcherbrowser *x)
{
    long tab = -1, sub = 0;
    browser_getprefs(x, &tab, &sub);
    if (x->filtertabs) {
        // The list's selection carries just a row number, so the saved subcategory is parked in
        // this field beside it.
        if (tab != -1)
            x->pendingsubcategory = sub;
        object_attr_setlong(x->filtertabs, S("selected"), tab == -1 ? 0 : tab);
        return;
    }
    // If the owner doesn't answer, filterdict stays null and browser_sendquery then does nothing.
    release(x->filterdict);
    if (owner_answers(x, "ouc_dictionary"))
        object_method(x->categoryowner, S("ouc_dictionary"), reinterpret_cast<void *>(tab == -1 ? 0 : tab),
                      reinterpret_cast<void *>(tab == -1 ? 0 : sub), &x->filterdict);
}

void browser_sendquery(t_patcherbrowser *x)
{
    t_object *model = patcherbrowser_model();
    if (!x->filterdict || !model)
        return;
    t_dictionary *query = dictionary_new();
    dictionary_appendsym(query, S("text"), x->searchtext ? x->searchtext : S(""));
    dictionary_appendsym(query, S("category"), x->command ? x->command : S(""));
    dictionary_appendsym(query, S("classnamespace"), x->classnamespace ? x->classnamespace : S(""));
    // Freeing the query also frees what was appended to it, so it gets a clone and the window
    // keeps filterdict for later queries, saves and labels.
    dictionary_appenddictionary(query, S("extra"), reinterpret_cast<t_object *>(dictionary_clone(x->filterdict)));
    object_method(model, S("query"), x, x->categoryowner, query);
    object_free(query);
}

// The order matters: saving, querying and labelling all read filterdict, so it must be rebuilt for
// the new tab and subcategory first.
void browser_filtertab_update(t_patcherbrowser *x, long tab, long subcategory)
{
    if (subcategory != x->subcategory) {
        x->subcategory = subcategory;
        if (x->filtertabs)
            object_method(x->filtertabs, S("repaintrow"), reinterpret_cast<void *>(tab));
    }
    release(x->filterdict);
    if (owner_answers(x, "ouc_dictionary"))
        object_method(x->categoryowner, S("ouc_dictionary"), reinterpret_cast<void *>(tab),
                      reinterpret_cast<void *>(subcategory), &x->filterdict);
    browser_saveselectedtab(x);
    browser_sendquery(x);
    browser_updatecategorylabel(x);
}

// Rebuilds the tabs while keeping the selected row where possible. Row 4 with only three tabs left
// falls back to row 0.
void browser_updatefiltertabs(t_patcherbrowser *x)
{
    long row = 0;
    if (x->filtertabs) {
        long ac = 0;
        t_atom *av = nullptr;
        if (object_attr_getvalueof(x->filtertabs, S("selected"), &ac, &av) == ERR_NONE && ac > 0)
            row = static_cast<long>(atom_getlong(av));
        // object_attr_getvalueof allocates the atoms when given a null pointer, so they are freed
        // here.
        sysmem_freeptr(av);
    }
    browser_initfiltertabs(x);
    t_atom *tabs = nullptr;
    const long n = browser_tabs(x, &tabs);
    if (x->filtertabs)
        object_attr_setlong(x->filtertabs, S("selected"), row < n ? row : 0);
}

// Tabs must be rebuilt before browser_initquery, which looks up the saved label among them. The
// query goes last, with whatever filterdict holds by then.
void browser_refreshquery(t_patcherbrowser *x)
{
    if (t_object *model = patcherbrowser_model())
        object_method(model, S("basequery"), x->categoryowner);
    browser_updatefiltertabs(x);
    browser_initquery(x);
    browser_updatecategorylabel(x);
    browser_sendquery(x);
}

void browser_updatecategorylabel(t_patcherbrowser *x)
{
    if (!x->categorylabel)
        return;
    // Starts as null, so the box goes blank when no label is given back.
    t_symbol *label = nullptr;
    categoryowner_getouclabel(x->filterdict, &label);
    settext(x->categorylabel, label);
}

void browser_displayinfo(t_patcherbrowser *x, long row)
{
    if (!x->details)
        return;
    if (row == -1) {
        object_attr_setsym(x->details, S("text"), S(""));
        return;
    }
    if (!owner_answers(x, "makedetails"))
        return;
    char *text = nullptr;
    // The owner sets this flag when the text it hands over must be freed by this function;
    // otherwise the text remains the owner's.
    char mustfree = 0;
    object_method(x->categoryowner, S("makedetails"), browser_result(x, row), &text, &mustfree);
    // Cleared before the new text goes in, so a row without text shows an empty area and not the
    // previous row's details.
    object_attr_setsym(x->details, S("text"), S(""));
    if (text) {
        object_method(x->details, S("prepend2"), text);
        if (mustfree)
            sysmem_freeptr(text);
    }
    if (owner_long(x, "detailsimage") && owner_answers(x, "getdetailsimage") && x->image) {
        t_jsurface *surface = nullptr;
        object_method(x->categoryowner, S("getdetailsimage"), browser_result(x, row), &surface);
        // Without a picture the surface is cleared, otherwise the image of the previously shown
        // row would remain.
        if (surface)
            object_method(x->image, S("surfacebuffer"), surface);
        else
            object_method(x->image, S("clearsurfacebuffer"));
    }
}

// The two icons always get opposite values, and the active view's label gets the highlight colour.
// The viewcontrol flag guards the boxes used here.
void browser_updateviewcontrol(t_patcherbrowser *x)
{
    if (!x->viewcontrol)
        return;
    const bool list = x->listview != 0;
    object_method(x->listicon, S("int"), reinterpret_cast<void *>(list ? 1L : 0L));
    object_method(x->gridicon, S("int"), reinterpret_cast<void *>(list ? 0L : 1L));
    jcolor_linkcolor(x->previewlabel, S(list ? "zovwindow_posttext" : "toolbar_active_unique"), S("textcolor"));
    jcolor_linkcolor(x->namelabel, S(list ? "toolbar_active_unique" : "zovwindow_posttext"), S("textcolor"));
}

void browser_layoutviewcontrol(t_patcherbrowser *x, const t_rect *r)
{
    double w = 18;
    const char *preview = "", *name = "";
    // Three widths of column: 120 with long labels from 210 up, 72 with short labels from 120 up,
    // and 18 with icons alone below that.
    if (r->width >= 210) {
        w = 120;
        preview = "View by Preview";
        name = "View by Name";
    } else if (r->width >= 120) {
        w = 72;
        preview = "Preview";
        name = "Name";
    }
    t_symbol *pt = *preview ? gensym_tr(preview) : S(""), *nt = *name ? gensym_tr(name) : S("");
    settext(x->previewlabel, pt);
    settext(x->namelabel, nt);
    place(x->previewlabel, 22, r->y, w - 22, 24);
    place(x->namelabel, 22 + w, r->y, 98, 24);
    jbox_set_hidden(x->previewlabel, *preview ? 0 : 1);
    jbox_set_hidden(x->namelabel, *name ? 0 : 1);
    place(x->gridicon, 7, r->y + 5, 12, 12);
    // The second column starts at w: with w = 120 its icon sits at 127 and its label at 142.
    place(x->listicon, 7 + w, r->y + 5, 12, 12);
    // The click areas span icon and label together and meet at w, so a click there belongs to one
    // view only.
    place(x->gridclick, 0, r->y, w, 24);
    place(x->listclick, w, r->y, 120, 24);
}

}

// Works down from the header with top and y, while the details area is measured up from the bottom
// edge; the list gets the height between them.
extern "C" void patcherbrowser_layout(t_patcherbrowser *x, const t_rect *r)
{
    using namespace zov_browsers;
    const double width = r->width, height = r->height;
    double top = 0;
    if (!owner_long(x, "noheader")) {
        t_symbol *label = owner_sym(x, "label");
        if (x->title)
            settext(x->title, label);
        place(x->title, 5, 3, 150, 20);
        // A window of 150 or less has no room for title and search field side by side, so the
        // field moves to a second line and the header grows from 25 to 52.
        if (width > 150) {
            place(x->search, 97, 3, width - 100, 22);
            top = 25;
        } else {
            place(x->search, 5, 30, width - 10, 22);
            top = 52;
        }
    }
    // An owner with its own "layout" takes over everything below the header, and none of the boxes
    // further down are placed.
    if (owner_answers(x, "layout")) {
        t_rect body{0, top + 15, width, height - 40};
        object_method(x->categoryowner, S("layout"), x->windowview, &body);
        return;
    }
    const double d = static_cast<double>(owner_long(x, "detailsheight"));
    const bool detailsimage = owner_long(x, "detailsimage") != 0;
    double y = 0;
    if (owner_answers(x, "option_layout")) {
        t_rect strip{0, x->viewcontrol ? top + 29 : top + 5, width, 28};
        object_method(x->categoryowner, S("option_layout"), x, x->windowpatcher, x->windowview, &strip);
        // The strip is read back after the call, so an owner may move or resize it and the content
        // follows. Unchanged, with the view switch and top = 25, it starts at 54 and y becomes 83.
        y = strip.y + strip.height + 1;
    } else {
        y = x->viewcontrol ? top + 30 : top + 6;
    }
    if (x->viewcontrol) {
        t_rect menu{0, y, width, 28};
        categoryowner_layout_categorymenu(x->categoryowner, &x->ob, x->windowpatcher, &menu, &x->categorylabel,
                                          &x->categoryclick, x->listview ? 0 : 1);
        // The menu call takes the rectangle by address, and its y afterwards is where the content
        // begins. The label is refreshed after it because the call is also given the address of
        // categorylabel and may set it.
        y = menu.y;
        browser_updatecategorylabel(x);
    }
    // With details there is a gap of 10 above them: height 400, d = 60 and y = 55 give a list of
    // 275 ending at 330, with the details starting at 340. Without details the list is 345 high.
    const double list = height - (d > 0 ? d + 10 : 0) - y;
    if (x->filtertabs) {
        place(x->filtertabs, 5, y, width * 0.5 - 1, list);
    } else if (owner_answers(x, "filtertab_layout")) {
        t_rect column{5, y, width * 0.5 - 1, list};
        object_method(x->categoryowner, S("filtertab_layout"), x, x->windowpatcher, x->windowview, &column);
    }
    if (x->resultsbox) {
        // A box of class "results" takes the right half, beside the tabs; another class gets the
        // full width.
        if (object_classname(x->resultsbox) == S("results"))
            place(x->resultsbox, width * 0.5, y, width - width * 0.5, list);
        else
            place(x->resultsbox, 0, y, width, list);
    }
    if (d > 0) {
        if (detailsimage) {
            // The image is a square at the left, with the text beside it. For d = 80 and width
            // 300, s is 70, so the text starts at 80 and is 215 wide. The minimum of 5 keeps
            // narrow windows from giving a negative width.
            const double s = std::max(d - 10, 5.0);
            place(x->image, 5, height - d + 5, d - 10, d - 10);
            place(x->details, 10 + s, height - d, std::max(width - (s + 15), 5.0), d);
        } else {
            place(x->details, 5, height - d, width - 10, d);
            // Boxes not needed now are parked outside the visible area, and a later layout can
            // simply place them again.
            place(x->image, -100, -100, 1, 1);
        }
        place(x->separator, 5, height - d - 1, width - 10, 1);
    } else {
        place(x->details, -100, -100, 10, 10);
        place(x->separator, -100, -100, 1, 1);
    }
    if (x->viewcontrol) {
        // The switch sits right under the header, above the option strip and category menu, whose
        // starting positions leave room for it.
        const t_rect strip{0, top + 6, width, 24};
        browser_layoutviewcontrol(x, &strip);
    }
}

// The browser window's class: creation of its patcher, boxes and view, its
// notifications, closing, the view switch and the row drag source.
#include "browsers/window/patcherbrowser_private.h"
#include "browsers/window/patcherbrowsercontroller.h"

#include "app/prefs/simple_prefs.h"
#include "browsers/categories/browsermodel.h"
#include "browsers/categories/categoryowner.h"
#include "browsers/categories/categoryowner_menu.h"
#include "core/object/interfaces/zovdb_interface.h"
#include "core/object/messages/dispatch.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "ui/window/patcher_frame_component.h"
#include "zov/atom.h"
#include "zov/browsersearch.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/jcolor.h"
#include "zov/jmenu.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/utils.h"

#include <cstddef>
#include <cstring>
#include <string>

using namespace zov_browsers;

namespace {

t_class *s_class = nullptr;
t_class *s_dragger_class = nullptr;
// Maps a target view to its browser window. The view's address is cast to a symbol pointer to
// serve as the key and is never read as a symbol.
hashtab *s_instances = nullptr;
hashtab *s_lastcommands = nullptr;
// One model shared by the browser windows, made when the first of them is opened.
t_object *s_model = nullptr;

t_symbol *S(const char *s)
{
    return gensym(s);
}

const char *fontname()
{
    t_symbol *f = preferences_getsystemfontname();
    return f ? f->s_name : "Arial";
}

// Puts a box at -100, -100 with a size of 1 by 1, out of sight until the layout places it. Null is
// accepted, so callers may pass a failed creation.
void park(t_object *box)
{
    const t_rect away{-100, -100, 1, 1};
    if (box)
        jbox_set_patching_rect(box, &away);
}

// Takes the pointer by reference and clears it, so a second release of the same field does
// nothing.
void release(t_dictionary *&d)
{
    if (d)
        object_free(d);
    d = nullptr;
}

// Forgets the view's entry only while it names this window.
void forget_instance(t_object *view, t_patcherbrowser *x)
{
    void *found = nullptr;
    if (hashtab_lookup(s_instances, reinterpret_cast<t_symbol *>(view), &found) == ERR_NONE && found == x)
        hashtab_chuckkey(s_instances, reinterpret_cast<t_symbol *>(view));
}

PatcherFrameComponent *frame_of(t_object *view)
{
    PatcherFrameComponent *frame = nullptr;
    // The message is sent only to a view that has the method; otherwise the frame stays null and
    // callers must test it.
    if (view && zgetfn(view, S("getframecomponent")))
        object_method(view, S("getframecomponent"), &frame);
    return frame;
}

// Leaves four zeros when there is no view or fewer than four atoms come back. The atoms belong to
// this function and are freed on both paths.
void view_rect(t_object *view, t_rect *r)
{
    long ac = 0;
    t_atom *av = nullptr;
    *r = {0, 0, 0, 0};
    if (view && object_attr_getvalueof(view, S("rect"), &ac, &av) == ERR_NONE && ac >= 4)
        *r = {atom_getfloat(av), atom_getfloat(av + 1), atom_getfloat(av + 2), atom_getfloat(av + 3)};
    sysmem_freeptr(av);
}

// The frame's controller, made when missing.
t_object *frame_controller(t_patcherbrowser *x)
{
    PatcherFrameComponent *frame = frame_of(x->targetview);
    return frame ? frame->browserController() : nullptr;
}

t_object *application()
{
    // The application object is whatever is bound to this symbol, which may be nothing, so callers
    // test for null.
    return static_cast<t_object *>(S("zov")->s_thing);
}

// A popup goes when another window becomes the application's active one;
// its own window taken again keeps it.
bool another_window_active(t_patcherbrowser *x, t_object *app)
{
    t_object *active = object_attr_getobj(app, S("activewindow"));
    t_object *own = nullptr;
    // Without a target view own stays null, and then an active window of any kind counts as
    // another one.
    if (x->targetview)
        object_method(x->targetview, S("getwind"), &own);
    return active != own;
}

// The browser command's menu item is ticked while its window shows.
void set_menustate(t_patcherbrowser *x, long on)
{
    if (x->command)
        jmenu_command_setstate(x->command, on);
}

// ----- boxes -----

void construct_patcher(t_patcherbrowser *x)
{
    t_atom a;
    t_dictionary *d = dictionary_new();
    t_atom rect[4];
    const double defrect[4] = {200, 200, 240, 500};
    for (int i = 0; i < 4; ++i)
        atom_setfloat(rect + i, defrect[i]);
    dictionary_appendatoms(d, S("defrect"), 4, rect);
    dictionary_appendsym(d, S("title"), gensym_tr("Palette"));
    dictionary_appendlong(d, S("presentation"), 0);
    dictionary_appendlong(d, S("toolbarvisible"), 0);
    dictionary_appendlong(d, S("noedit"), 1);
    atom_setobj(&a, d);
    x->windowpatcher = static_cast<t_object *>(object_new_typed(_sym_nobox, S("jpatcher"), 1, &a));
    // Freed before the result is tested, so a failed creation does not leave the dictionary
    // behind.
    object_free(d);
    if (!x->windowpatcher)
        return;
    jcolor_linkcolor(x->windowpatcher, S("browser_background"), S("bgcolor"));
    object_attr_setlong(x->windowpatcher, S("locked"), 1);
    object_attr_setlong(x->windowpatcher, S("enablehscroll"), 0);
    object_attr_setlong(x->windowpatcher, S("enablevscroll"), 0);
    // Attached so that patcherbrowser_notify hears when the patcher is freed from elsewhere and
    // can drop its pointers.
    object_attach_byptr_register(x, x->windowpatcher, _sym_nobox);
}

// Makes the grid and list switch only for owners that ask for it. For others the boxes stay null,
// which code that compares or uses them must allow for.
void construct_viewcontrol(t_patcherbrowser *x)
{
    x->viewcontrol = owner_long(x, "hasviewcontrol") ? 1 : 0;
    if (!x->viewcontrol)
        return;
    t_object *p = x->windowpatcher;
    x->gridclick = newobject_sprintf(p, "@zovclass clickscreen");
    x->listclick = newobject_sprintf(p, "@zovclass clickscreen");
    for (t_object *c : {x->gridclick, x->listclick})
        if (c) {
            park(c);
            // As listener the window gets clickscreen_mousedown, which tells the two areas apart
            // by comparing box pointers.
            object_attr_setobj(c, S("listener"), &x->ob);
        }
    x->previewlabel = newobject_sprintf(p, "@zovclass comment @fontsize 11 @fontname \"%s\" @text \"\"", fontname());
    x->namelabel = newobject_sprintf(p, "@zovclass comment @fontsize 11 @fontname \"%s\" @text \"\"", fontname());
    for (t_object *c : {x->previewlabel, x->namelabel})
        if (c) {
            park(c);
            jcolor_linkcolor(c, S("zovwindow_posttext"), S("textcolor"));
        }
    x->gridicon = newobject_sprintf(p, "@zovclass svgcolor @filename viewbygrid.svg @draggable 0 @togglemode 1");
    x->listicon = newobject_sprintf(p, "@zovclass svgcolor @filename viewbylist.svg @draggable 0 @togglemode 1");
    t_jrgba on{}, off{};
    jcolor_getcolor(S("toolbar_active_unique"), &on, nullptr);
    jcolor_getcolor(S("zovwindow_posttext"), &off, nullptr);
    for (t_object *icon : {x->gridicon, x->listicon}) {
        if (!icon)
            continue;
        park(icon);
        // Eight atoms hold two colours of four components each. The first half stays black for
        // both attributes; the second half is filled with the on colour, then overwritten with the
        // off colour.
        t_atom av[8];
        const double black[4] = {0, 0, 0, 1};
        for (int i = 0; i < 4; ++i)
            atom_setfloat(av + i, black[i]);
        // Reads a colour as an array starting at red, which relies on the four components lying
        // next to each other in the order red, green, blue, alpha.
        const double *onc = &on.red, *offc = &off.red;
        for (int i = 0; i < 4; ++i)
            atom_setfloat(av + 4 + i, onc[i]);
        object_attr_setvalueof(icon, S("remap_on"), 8, av);
        for (int i = 0; i < 4; ++i)
            atom_setfloat(av + 4 + i, offc[i]);
        object_attr_setvalueof(icon, S("remap_off"), 8, av);
    }
}

void construct_objects(t_patcherbrowser *x)
{
    t_object *p = x->windowpatcher;
    t_symbol *searchtype = owner_sym(x, "description");
    x->search = newobject_sprintf(p,
                                  "@zovclass searchentry @deboss 0 @indent 3 @has_history_popup 1 @fontname \"%s\" "
                                  "@fontsize 12 @emptytext \"%s\"",
                                  fontname(), gensym_tr("Filter")->s_name);
    if (x->search) {
        park(x->search);
        if (searchtype)
            object_attr_setsym(x->search, S("searchtype"), searchtype);
        // The attachment is what brings searchtext and openquery to patcherbrowser_notify.
        object_attach_byptr_register(x, x->search, _sym_box);
    }
    x->title = newobject_sprintf(p, "@zovclass comment @fontsize 14 @fontname \"%s\" @fontface 1 @text \"\"", fontname());
    if (x->title) {
        park(x->title);
        jcolor_linkcolor(x->title, S("zovwindow_posttext"), S("textcolor"));
    }
    // An owner with this method builds its own content. The search field and title exist by then,
    // and the default details, results and view switch are skipped.
    if (owner_answers(x, "createobjects")) {
        object_method(x->categoryowner, S("createobjects"), p, x->targetview, x->classnamespace);
        return;
    }
    x->details = newobject_sprintf(p,
                                   "@zovclass markup @fontsize 11 @border 8 @fontname \"%s\" @noviewport 1 "
                                   "@patching_rect 10 10 10 10 @bgcolor 0 0 0 0",
                                   fontname());
    if (x->details) {
        jcolor_linkcolor(x->details, S("zovwindow_posttext"), S("textcolor"));
        object_attr_setobj(x->details, S("listener"), &x->ob);
        // Names the message that the markup box sends to its listener, this window.
        object_attr_setsym(x->details, S("listenermessage"), S("detailsaction"));
    }
    x->image = newobject_sprintf(p, "@zovclass fpic @autofit 1");
    park(x->image);
    browser_constructresults(x);
    x->separator = newobject_sprintf(p, "@zovclass dova.line");
    if (x->separator) {
        park(x->separator);
        jcolor_linkcolor(x->separator, S("toolbar_enabled_off"), S("linecolor"));
    }
    construct_viewcontrol(x);
}

// ----- messages -----

void displayresults(t_patcherbrowser *x, t_dictionary *results)
{
    // Retains the new dictionary before releasing the old one, as both may be the same. With a
    // single reference the count goes from 1 to 2 and back to 1; the other order would reach 0 and
    // destroy it.
    if (results)
        object_retain(reinterpret_cast<t_object *>(results));
    if (x->resultsdict)
        object_release(reinterpret_cast<t_object *>(x->resultsdict));
    x->resultsdict = results;
    // A drag source remembers a row number, which would mean a different item in the new results,
    // so the list is emptied before the refresh.
    if (x->draggers)
        linklist_clear(x->draggers);
    if (x->resultsbox)
        object_method(x->resultsbox, S("refresh"));
}

// Finds the clicked area by pointer. The test for null comes first because areas that were not
// made are null too and would match a null argument.
void clickscreen_mousedown(t_patcherbrowser *x, t_object *area, t_pt *, long)
{
    if (area && area == x->categoryclick) {
        // Marks the time the popup menu is up. A clickinscreen that arrives meanwhile would
        // otherwise free the window under this call.
        x->menuopen = 1;
        categoryowner_categorypopupmenu(x->categoryowner, &x->ob, x->windowview, x->categorylabel, x->tabsdict,
                                        x->filterdict);
        x->menuopen = 0;
    } else if (area && area == x->listclick) {
        browser_setviewcontrol(x, 1);
    } else if (area && area == x->gridclick) {
        browser_setviewcontrol(x, 0);
    }
}

// A click outside closes the popup; a window in the browser bar stays. The object may be gone on
// return, so x must not be used afterwards.
void clickinscreen(t_patcherbrowser *x)
{
    if (!x->menuopen && !x->inbar)
        object_free(x);
}

// Makes the popup one unit wide instead of freeing it, so that it lives on until mouseup. A
// rectangle of 40, 35, 300, 730 becomes 40, 35, 1, 730. The shrunk flag prevents a repeat and
// tells mouseup to free the window.
void shrink(t_patcherbrowser *x)
{
    if (x->inbar || x->shrunk || !x->windowview)
        return;
    t_rect r{};
    view_rect(x->windowview, &r);
    t_atom av[4];
    atom_setfloat(av, r.x);
    atom_setfloat(av + 1, r.y);
    atom_setfloat(av + 2, 1);
    atom_setfloat(av + 3, r.height);
    object_attr_setvalueof(x->windowview, S("rect"), 4, av);
    x->shrunk = 1;
}

void mouseup(t_patcherbrowser *x)
{
    if (x->shrunk && !x->inbar)
        object_free(x);
}

void enableclickscreen(t_patcherbrowser *x, long on)
{
    if (!x->targetview || x->inbar)
        return;
    PatcherFrameComponent *frame = frame_of(x->targetview);
    if (!frame)
        return;
    // Removal always goes ahead, but a shrunken window gets no new click screen, as it is only
    // waiting for mouseup. The border leaves a gap of 1 on the left and none on the other sides.
    if (!on)
        frame->removeClickScreen();
    else if (!x->shrunk)
        frame->addClickScreen(&x->ob, juce::BorderSize<int>(0, 1, 0, 0));
}

void msg_initquery(t_patcherbrowser *x)
{
    browser_initquery(x);
}

void msg_sendquery(t_patcherbrowser *x)
{
    browser_sendquery(x);
}

void msg_updatefiltertabs(t_patcherbrowser *x)
{
    browser_updatefiltertabs(x);
}

// Receives the notifications of everything the window attached itself to and sorts them by
// message, then by sender. Several branches free x, so each must return without touching it again.
void patcherbrowser_notify(t_patcherbrowser *x, t_symbol *, t_symbol *msg, void *sender, void *data)
{
    if (msg == _sym_free) {
        if (sender == x->targetview) {
            object_free(x);
        } else if (sender == x->windowpatcher) {
            if (owner_answers(x, "close"))
                object_method(x->categoryowner, S("close"));
            object_detach_byptr(x, x->windowpatcher);
            // The view goes with its patcher, so both pointers are cleared and patcherbrowser_free
            // will not free either again. The window object itself lives on.
            x->windowpatcher = x->windowview = nullptr;
            // Must precede clearing the command, because set_menustate needs it to find the menu
            // item.
            set_menustate(x, 0);
            x->command = nullptr;
        } else if (sender == x->dblistener) {
            object_detach_byptr(x, x->dblistener);
            x->dblistener = nullptr;
        } else if (sender == x->windowview && !x->freeing) {
            object_free(x);
        }
        return;
    }
    if (msg == S("attr_modified") && data) {
        t_symbol *attr = static_cast<t_symbol *>(object_method(data, _sym_getname));
        if (sender == x->windowview && attr == S("visible") && !object_attr_getlong(x->windowview, S("visible")))
            set_menustate(x, 0);
        else if (attr == S("activewindow") && sender == application() && !x->inbar &&
                 another_window_active(x, static_cast<t_object *>(sender)))
            object_free(x);
        else if (sender == x->windowview && attr == S("rect")) {
            t_rect r{};
            view_rect(x->windowview, &r);
            patcherbrowser_layout(x, &r);
        }
        return;
    }
    if (msg == S("searchtext") && sender == x->search) {
        // Missing data becomes an empty symbol, not null, because the openquery branch reads its
        // text without a test.
        x->searchtext = data ? static_cast<t_symbol *>(data) : S("");
        // An owner that handles the text itself takes over completely: no tab is saved and no
        // query is sent.
        if (owner_answers(x, "searchtext")) {
            object_method(x->categoryowner, S("searchtext"), x->searchtext);
            return;
        }
        browser_saveselectedtab(x);
        browser_sendquery(x);
        return;
    }
    if (msg == S("openquery") && sender == x->search) {
        // The full file browser, on the owner's words and the search text.
        t_symbol *omni = owner_sym(x, "omnistring");
        // Owner words "a" and search text "b" give "a b"; without owner words the text starts with
        // the blank.
        const std::string text = std::string(omni ? omni->s_name : "") + " " + x->searchtext->s_name;
        unibrowser_openwithsearchstring(text.c_str(), 1);
        return;
    }
    if (msg == S("update") && sender == x->dblistener) {
        // The indexing thread's progress reports carry data; only the final one does not.
        if (!data)
            browser_refreshquery(x);
        return;
    }
    if ((msg == S("focusgained") || msg == S("focuslost")) && sender == x->windowview && x->title) {
        // The view is asked for its present state instead of the message being trusted, so both
        // messages share one path.
        const bool focus = object_method(x->windowview, S("hasfocus")) != nullptr;
        jcolor_linkcolor(x->title, S(focus ? "toolbar_enabled_on" : "toolbar_enabled_off"), S("textcolor"));
        return;
    }
    // A saved selection can be applied only when the results box has its new rows, hence the wait
    // for this message.
    if (msg == S("results_refreshed") && sender == x->resultsbox)
        browser_restoreselection(x);
}

// ----- the drag source -----

struct t_browserdragger {
    t_object ob;
    // A plain pointer with no attachment: the drag source is not told when the window goes.
    t_patcherbrowser *window;
    long row;
    t_symbol *dragrole;
    t_symbol *file;
    // The name offered for the drag: the file, unless the owner supplied another one through
    // getname.
    t_symbol *dragname;
};

// Expects five atoms in this order: window, row, file, display name and drag role. Fewer give
// null.
void *browserdragger_new(t_symbol *, long ac, t_atom *av)
{
    if (ac < 5 || !s_dragger_class)
        return nullptr;
    auto *d = static_cast<t_browserdragger *>(object_alloc(s_dragger_class));
    if (!d)
        return nullptr;
    d->window = static_cast<t_patcherbrowser *>(atom_getobj(av));
    d->row = static_cast<long>(atom_getlong(av + 1));
    d->file = atom_getsym(av + 2);
    t_symbol *display = atom_getsym(av + 3);
    d->dragrole = atom_getsym(av + 4);
    d->dragname = d->file;
    t_patcherbrowser *x = d->window;
    if (x && owner_answers(x, "getname")) {
        t_symbol *name = nullptr;
        // The row travels in a pointer-sized argument. If the owner leaves name null, the file
        // name set above stays.
        object_method(x->categoryowner, S("getname"), x, reinterpret_cast<void *>(d->row), d->file, &name);
        if (name)
            d->dragname = name;
    }
    // The drag is recorded as recent when the source is made, not when something is dropped.
    // Owners that set filterdisplayname have the display name recorded in place of the file.
    if (x)
        categoryowner_addrecentdrag(x->command, x->classnamespace, owner_long(x, "filterdisplayname") ? display : d->file,
                                    d->dragname);
    return d;
}

void browserdragger_getname(t_browserdragger *d, t_symbol **out)
{
    if (out)
        *out = d->dragname;
}

}

namespace zov_browsers {

void browser_constructresults(t_patcherbrowser *x)
{
    t_symbol *cls = owner_sym(x, "results_classname");
    if (!cls || !*cls->s_name)
        cls = S("results");
    t_jrgba bg{};
    jcolor_getcolor(S("browser_background"), &bg, nullptr);
    t_symbol *kind = owner_sym(x, "kind");
    // The results box is given this symbol's name as its controller, so the symbol must point to
    // the window before the box is created. The window that built its results last holds it.
    S("__patcherbrowser__")->s_thing = x;
    x->resultsbox = newobject_sprintf(x->windowpatcher,
                                      "@zovclass %s @controllername __patcherbrowser__ @kind \"%s\" @fontsize 11 "
                                      "@fontname \"%s\" @patching_rect 10 10 10 10 @multiselect %ld "
                                      "@bgcolor %.2f %.2f %.2f %.2f",
                                      cls->s_name, kind ? kind->s_name : "", fontname(), owner_long(x, "multiselect"),
                                      bg.red, bg.green, bg.blue, bg.alpha);
    if (x->resultsbox) {
        // The owner adjusts the box before the window is attached to it, so changes made here are
        // not notified through that attachment.
        if (owner_answers(x, "results_customize"))
            object_method(x->categoryowner, S("results_customize"), x->resultsbox);
        object_attach_byptr_register(x, x->resultsbox, _sym_box);
    }
    x->filtertabs = nullptr;
    // Tabs go only with the plain results class, and only if the owner does not lay them out
    // itself. In the grid the field stays null.
    if (cls == S("results") && !owner_answers(x, "filtertab_layout"))
        x->filtertabs = newobject_sprintf(x->windowpatcher,
                                          "@zovclass results @controllername __patcherbrowser__ @fontsize 11 "
                                          "@fontname \"%s\" @patching_rect 10 10 10 10 @prefix filtertab",
                                          fontname());
    x->listview = cls == S("results") ? 1 : 0;
}

// Switches between list and grid by rebuilding the results box. The class name is first set on the
// owner, because browser_constructresults reads it back from there; then layout, tabs and query
// are redone for the empty new box.
void browser_setviewcontrol(t_patcherbrowser *x, long list)
{
    if (list) {
        object_attr_setsym(x->categoryowner, S("results_classname"), S("results"));
        x->listview = 1;
        if (owner_answers(x, "close"))
            object_method(x->categoryowner, S("close"));
    } else {
        object_attr_setsym(x->categoryowner, S("results_classname"), S("photogrid"));
        x->listview = 0;
    }
    browser_updateviewcontrol(x);
    if (x->resultsbox) {
        long ac = 0;
        t_atom *av = nullptr;
        if (object_attr_getvalueof(x->resultsbox, S("selected"), &ac, &av) == ERR_NONE && ac > 0) {
            sysmem_freeptr(x->savedselection);
            // The atom array changes hands: savedselection now owns it and
            // browser_restoreselection frees it. With nothing selected, an earlier saved selection
            // is kept.
            x->savedselection = av;
            x->savedcount = ac;
        } else {
            sysmem_freeptr(av);
        }
        // The results box was attached when made and so is detached before it is freed. The tabs
        // below never were.
        object_detach_byptr(x, x->resultsbox);
        object_free(x->resultsbox);
        x->resultsbox = nullptr;
    }
    if (x->filtertabs) {
        object_free(x->filtertabs);
        x->filtertabs = nullptr;
    }
    browser_constructresults(x);
    t_rect r{};
    view_rect(x->windowview, &r);
    patcherbrowser_layout(x, &r);
    browser_initfiltertabs(x);
    browser_initquery(x);
    browser_sendquery(x);
}

// Works once per saved selection: the array is freed and cleared after use, so later refreshes do
// not force the old selection back on the user.
void browser_restoreselection(t_patcherbrowser *x)
{
    if (!x->savedselection || !x->resultsbox)
        return;
    object_attr_setvalueof(x->resultsbox, S("selected"), x->savedcount, x->savedselection);
    sysmem_freeptr(x->savedselection);
    x->savedselection = nullptr;
    x->savedcount = 0;
}

}

extern "C" {

hashtab *patcherbrowser_instances(void)
{
    return s_instances;
}

hashtab *patcherbrowser_lastcommands(void)
{
    return s_lastcommands;
}

// Null until the first window has been created.
t_object *patcherbrowser_model(void)
{
    return s_model;
}

t_patcherbrowser *patcherbrowser_new(void)
{
    patcherbrowser_initclass();
    auto *x = static_cast<t_patcherbrowser *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    // Clears everything behind the object header. The header was filled in by object_alloc and
    // must not be wiped; the values that should not be zero are set below.
    std::memset(reinterpret_cast<char *>(x) + sizeof(t_object), 0, sizeof(t_patcherbrowser) - sizeof(t_object));
    x->searchtext = S("");
    x->filterdict = dictionary_new();
    x->pendingsubcategory = -1;
    x->draggers = linklist_new();
    // With this flag the list owns its objects, so clearing or freeing it frees the drag sources
    // too.
    linklist_flags(x->draggers, CONTAINER_FLAG_OBJ);
    if (t_object *db = interface_zovdb_getlistener()) {
        x->dblistener = db;
        object_attach_byptr_register(x, db, _sym_nobox);
    }
    return x;
}

// Moves the window to another target view, or to none when view is null. The old view is detached
// and its table entry dropped before the new one is recorded.
void patcherbrowser_updatetargetview(t_patcherbrowser *x, t_object *view)
{
    if (view == x->targetview)
        return;
    if (x->targetview) {
        object_detach_byptr(x, x->targetview);
        forget_instance(x->targetview, x);
    }
    x->targetview = view;
    if (!view)
        return;
    object_attach_byptr_register(x, view, _sym_nobox);
    // Replaces the entry of a window already open on the same view. When that older window is
    // freed, forget_instance sees a different pointer and leaves this entry alone.
    hashtab_store(s_instances, reinterpret_cast<t_symbol *>(view), x);
    if (owner_answers(x, "targetviewchanged"))
        object_method(x->categoryowner, S("targetviewchanged"), view);
}

// Builds the patcher and its boxes, then the view in a suitable holder, and finally sends the
// first query. The target view must be set beforehand, as the size, the frame and the holder's
// owner come from it.
void patcherbrowser_createwindow(t_patcherbrowser *x)
{
    t_rect r{};
    view_rect(x->targetview, &r);
    // The window starts 35 below the top of the target and is 70 shorter: a target of 0, 0, 1000,
    // 800 gives 0, 35, 300, 730.
    r.y += 35;
    r.width = 300;
    r.height -= 70;
    if (!s_model)
        s_model = browsermodel_new();
    if (s_model) {
        object_attach_byptr_register(x, s_model, _sym_nobox);
        object_method(s_model, S("basequery"), x->categoryowner);
    }
    // Needed for the activewindow notification that closes a popup.
    if (t_object *app = application())
        object_attach_byptr_register(x, app, _sym_nobox);
    // An owner may keep its patcher between openings. It is then only borrowed here, and
    // patcherbrowser_free detaches from it instead of freeing it.
    t_object *retained = owner_long(x, "retainpatcher") ? object_attr_getobj(x->categoryowner, S("patcher")) : nullptr;
    if (retained) {
        x->windowpatcher = retained;
        object_attach_byptr_register(x, retained, _sym_nobox);
    } else {
        construct_patcher(x);
    }
    if (!x->windowpatcher)
        return;
    construct_objects(x);
    // The background is linked unless the owner sets this flag to 0.
    char linkbg = 1;
    if (owner_answers(x, "linkbg"))
        object_method(x->categoryowner, S("linkbg"), &linkbg);
    if (linkbg)
        jcolor_linkcolor(x->windowpatcher, S("browser_background"), S("locked_bgcolor"));
    patcherbrowser_layout(x, &r);
    t_atom rect[4];
    atom_setfloat(rect, r.x);
    atom_setfloat(rect + 1, r.y);
    atom_setfloat(rect + 2, r.width);
    atom_setfloat(rect + 3, r.height);
    object_attr_setvalueof(x->windowpatcher, S("defrect"), 4, rect);

    t_dictionary *holder = dictionary_new();
    dictionary_appendlong(holder, S("followownerview"), 1);
    t_atom border[4];
    for (int i = 0; i < 3; ++i)
        atom_setfloat(border + i, 0.85);
    atom_setfloat(border + 3, 1.0);
    dictionary_appendatoms(holder, S("bordercolor"), 4, border);
    for (const char *k : {"borderthickness", "bordercornersize", "candragbackground", "toolbaroffset", "animationgrowpos"})
        dictionary_appendlong(holder, S(k), 0);
    dictionary_appendlong(holder, S("animationtime"), 350);
    dictionary_appendlong(holder, S("positioninsidetoolbar"), 1);
    dictionary_appendsym(holder, S("toolbarcmd"), x->command ? x->command : S("???"));
    // Stored as a reference, because the dictionary is freed soon after and must not take the
    // target view with it.
    dictionary_appendobject_flags(holder, S("ownerview"), x->targetview, CONTAINER_FLAG_REF);
    PatcherFrameComponent *frame = frame_of(x->targetview);
    t_symbol *holderclass = S("jpopupholder");
    if (frame && frame->isBrowserBarVisible()) {
        holderclass = S("browserbarholder");
        // From here on the flag turns off what belongs to a popup only: click screens, shrinking
        // and closing when another window becomes active.
        x->inbar = 1;
    } else if (owner_answers(x, "animationended")) {
        dictionary_appendobject_flags(holder, S("animationlistener"), x->categoryowner, CONTAINER_FLAG_REF);
    }
    t_atom av[3];
    atom_setobj(av, x->windowpatcher);
    atom_setsym(av + 1, holderclass);
    atom_setobj(av + 2, holder);
    x->windowview = static_cast<t_object *>(object_new_typed(_sym_nobox, S("patcherview"), 3, av));
    object_free(holder);
    if (x->windowview) {
        object_attr_setobj(x->windowview, S("owner"), &x->ob);
        // The holder may have given the view another rectangle than the one asked for, so the
        // layout is repeated with the real one before the view is shown.
        view_rect(x->windowview, &r);
        patcherbrowser_layout(x, &r);
        object_attr_setlong(x->windowview, S("visible"), 1);
        if (zgetfn(x->windowview, S("addmouselistener")))
            object_method(x->windowview, S("addmouselistener"), x);
    }
    browser_initfiltertabs(x);
    browser_initquery(x);
    browser_sendquery(x);
    browser_updateviewcontrol(x);
    browser_updatecategorylabel(x);
    // The window being replaced is freed only now that the new one is in place. The field is
    // cleared first, so it never points to a freed window.
    if (x->previous) {
        t_patcherbrowser *old = x->previous;
        x->previous = nullptr;
        object_free(old);
    }
    // Attached this late so that the rect and visible changes made during set-up do not come back
    // through this attachment.
    if (x->windowview)
        object_attach_byptr_register(x, x->windowview, _sym_nobox);
    if (frame && !x->inbar)
        frame->addClickScreen(&x->ob, juce::BorderSize<int>(0, 1, 0, 0));
    if (t_object *controller = frame_controller(x))
        if (zgetfn(controller, S("browseropened")))
            object_method(controller, S("browseropened"), x, x->command);
}

// Takes the window apart in an order that matters: first the attachments, so that no notification
// reaches a dying object, then the patcher and view, then the data, and at the end the controller
// is told.
void patcherbrowser_free(t_patcherbrowser *x)
{
    x->freeing = 1;
    if (x->targetview && zgetfn(x->targetview, S("commandupdate")))
        object_method(x->targetview, S("commandupdate"));
    if (s_model)
        object_detach_byptr(x, s_model);
    if (t_object *app = application())
        object_detach_byptr(x, app);
    // Fetched while the target view is still known, since the frame is reached through it; the
    // pointer is used at the very end.
    t_object *controller = x->targetview ? frame_controller(x) : nullptr;
    if (x->targetview) {
        if (!x->inbar)
            if (PatcherFrameComponent *frame = frame_of(x->targetview))
                frame->removeClickScreen();
        object_detach_byptr(x, x->targetview);
        forget_instance(x->targetview, x);
        x->targetview = nullptr;
    }
    if (x->search)
        object_detach_byptr(x, x->search);
    if (x->resultsbox)
        object_detach_byptr(x, x->resultsbox);
    if (x->windowview)
        object_detach_byptr(x, x->windowview);
    if (x->dblistener)
        object_detach_byptr(x, x->dblistener);
    // With a retained patcher only the view is freed, and the patcher stays with its owner for the
    // next opening.
    if (owner_long(x, "retainpatcher")) {
        if (x->windowview)
            object_free(x->windowview);
        if (x->windowpatcher)
            object_detach_byptr(x, x->windowpatcher);
    } else if (x->windowpatcher) {
        t_object *p = x->windowpatcher;
        if (owner_answers(x, "close"))
            object_method(x->categoryowner, S("close"));
        object_detach_byptr(x, p);
        // Cleared before the patcher is freed, so that nothing running during the free finds the
        // old pointers. The view is not freed separately here.
        x->windowpatcher = x->windowview = nullptr;
        object_free(p);
    }
    release(x->filterdict);
    // Released rather than freed: displayresults took one reference, and others may still hold
    // theirs.
    if (x->resultsdict)
        object_release(reinterpret_cast<t_object *>(x->resultsdict));
    x->resultsdict = nullptr;
    release(x->tabsdict);
    sysmem_freeptr(x->savedselection);
    if (x->draggers)
        object_free(x->draggers);
    // Another window may have taken over the symbol since, and its results box would lose its
    // controller if this were cleared unchecked.
    if (S("__patcherbrowser__")->s_thing == x)
        S("__patcherbrowser__")->s_thing = nullptr;
    // By now the fields are mostly emptied, so the controller should use x only to recognise the
    // window.
    if (controller && zgetfn(controller, S("browserclosed")))
        object_method(controller, S("browserclosed"), x);
}

// Runs its body once, with s_class as the mark. Besides both classes it makes the tables, which
// the other functions here use without testing for null.
void patcherbrowser_initclass(void)
{
    if (s_class)
        return;
    // No constructor is given: windows come from patcherbrowser_new, while the drag source below
    // is created by name from a list of atoms.
    t_class *c = class_new("patcherbrowser", nullptr, fn_cast<method>(patcherbrowser_free), sizeof(t_patcherbrowser),
                           nullptr, 0);
    class_addmethod(c, fn_cast<method>(patcherbrowser_notify), "notify", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(displayresults), "displayresults", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(clickscreen_mousedown), "clickscreen_mousedown", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(clickinscreen), "clickinscreen", 0);
    class_addmethod(c, fn_cast<method>(shrink), "shrink", 0);
    class_addmethod(c, fn_cast<method>(mouseup), "mouseup", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(enableclickscreen), "enableclickscreen", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(msg_initquery), "initquery", 0);
    class_addmethod(c, fn_cast<method>(msg_sendquery), "sendquery", 0);
    class_addmethod(c, fn_cast<method>(msg_updatefiltertabs), "updatefiltertabs", 0);
    browser_register_requests(c);
    class_register(_sym_box, c);
    patcherbrowsercontroller_initclass();
    s_class = c;

    t_class *d = class_new("browserdragger", fn_cast<method>(browserdragger_new), nullptr, sizeof(t_browserdragger),
                           nullptr, ATOM_VARARGS, 0);
    class_addmethod(d, fn_cast<method>(browserdragger_getname), "getname", ATOM_PRIVATE, 0);
    // The attribute reads the field directly through its offset, so dragrole needs no getter.
    class_addattr(d, attr_offset_new("dragrole", _sym_symbol, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(t_browserdragger, dragrole))));
    class_register(_sym_nobox, d);
    s_dragger_class = d;

    s_instances = hashtab_new(0);
    // The flag marks the values as plain data, so the table never frees the windows it points to.
    hashtab_flags(s_instances, CONTAINER_FLAG_DATA);
    s_lastcommands = hashtab_new(5);
    hashtab_flags(s_lastcommands, CONTAINER_FLAG_DATA);
    // Gives the box namespace a command to start with, before one has been used.
    hashtab_store(s_lastcommands, S("box"), S("browser_patcherlist"));
    browser_selectedtabs();
}

}

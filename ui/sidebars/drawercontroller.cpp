/*
 * Decides what the drawer of a patcher window shows. A clicked tab is offered first to the object
 * associated with the current tab's patcher; if that does not handle it, a built-in panel or a
 * browser extension of that name is opened. Panels are mostly made on first use, kept in the
 * controller and handed to the root view, which does the actual opening; the reference panel is
 * instead rebuilt to follow the selection. The tab symbols and the global width are shared by the
 * controllers, so the class has to be set up before a tab is compared or a controller made.
 */
#include "ui/sidebars/drawercontroller.h"
#include "ui/sidebars/sidebar_least.h"

#include "core/object/interfaces/preferences_interface.h"
#include "core/object/messages/dispatch.h"
#include "core/path/files/fileformat.h"
#include "ui/console/viewer/zovwindowcontroller.h"
#include "database/help_open.h"
#include "database/refpage.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/class_commands.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/external.h"
#include "zov/hashtab.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/parameter_map.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/utils.h"
#include "zov/zstring.h"

#include <array>
#include <cstddef>
#include <cstring>

// The console's window part comes with the toolkit library, the lesson
// browser with the projects' library.
#pragma weak zovwindowcontroller_drawer
extern "C" t_object *lessonbrowser_newpanel(void);
#pragma weak lessonbrowser_newpanel

namespace {

// The views marked as owned are closed by drawercontroller_free. Of the others, rootview and
// activeview are attached, so that drawercontroller_notify can clear them when their object goes
// away.
struct t_drawercontroller {
    t_object ob;
    void *obex;
    t_object *rootview;      // not owned
    t_object *consoleview;   // owned
    t_object *inspector;     // not owned
    t_object *referenceview; // owned
    t_object *mappingsview;  // owned
    t_object *searchview;    // owned
    t_object *snapshotsview; // owned
    t_object *lessonsview;   // owned
    // Pointed at a new view only by the "activeview" setter, which moves the attachment along with
    // it.
    t_object *activeview;    // not owned
    // The tab commands compare this with their own tab to choose between closing an open drawer
    // and clicking the tab, so it has to hold one of the symbols used as tab names.
    t_symbol *activeviewname;
};

// Null until the class is registered, which also makes it the flag that lets the setup run once.
t_class *s_class = nullptr;

// Indexes s_tabs and the labels in drawercontroller_initclass, so a new tab must take the same
// place in both lists; TAB_COUNT stays last because it gives their size.
enum tab { INSPECTOR, REFERENCE, CONSOLE, LESSONS, SNAPSHOTS, MAPPINGS, SEARCH, TAB_COUNT };
// Null until drawercontroller_initclass fills them with the translated labels. Clicks are matched
// by pointer, so a caller must pass the translated symbol and not the English word.
std::array<t_symbol *, TAB_COUNT> s_tabs{};

t_atom_long s_drawerwidth = 400;
// The preferences receive the addresses of these two flags, so they must outlive any controller.
char s_newpatchershowsdrawer = 1;
char s_helppatchershowsdrawer = 1;

t_symbol *S(const char *s)
{
    return gensym(s);
}

t_drawercontroller *self(t_object *x)
{
    return reinterpret_cast<t_drawercontroller *>(x);
}

// Registers for o's notifications, which is how its freeing reaches drawercontroller_notify. Null
// is ignored, so an empty field can be passed as it is.
void attach(t_drawercontroller *x, t_object *o)
{
    if (o)
        object_attach_byptr_register(x, o, _sym_nobox);
}

void detach(t_drawercontroller *x, t_object *o)
{
    if (o)
        object_detach_byptr(x, o);
}

// Takes the field by reference so that it is cleared together with the close; a second call then
// does nothing.
void close_view(t_object *&v)
{
    if (v)
        object_method(v, S("close"));
    v = nullptr;
}

// The root view writes its answer through the pointer. The result can be null, and patcher_of and
// assoc_of pass such a null on.
t_object *current_tab_view(t_drawercontroller *x)
{
    void *tabview = nullptr;
    if (x->rootview)
        object_method(x->rootview, S("currenttabpatcherview"), &tabview);
    return static_cast<t_object *>(tabview);
}

t_object *patcher_of(t_object *view)
{
    return view ? object_attr_getobj(view, S("patcher")) : nullptr;
}

t_object *assoc_of(t_object *view)
{
    t_object *p = patcher_of(view);
    return p ? static_cast<t_object *>(object_method(p, S("getassoc"))) : nullptr;
}

// Never without a view: the root view would take that as "open the default
// tab" and come back here.
void open_in_drawer(t_drawercontroller *x, t_object *view)
{
    // Only the view is tested here: the caller must have made sure that rootview is set.
    if (view)
        object_method(x->rootview, S("opendrawerwithpatcherview"), view);
}

// Needs s_class, which drawercontroller_new sets up first. The view is not owned, only attached,
// so that its freeing clears rootview.
void *drawercontroller_alloc(t_object *view)
{
    auto *x = static_cast<t_drawercontroller *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    x->rootview = view;
    x->consoleview = x->inspector = x->referenceview = nullptr;
    x->mappingsview = x->searchview = x->snapshotsview = x->lessonsview = nullptr;
    x->activeview = nullptr;
    x->activeviewname = gensym("");
    attach(x, view);
    return x;
}

void drawercontroller_free(t_drawercontroller *x)
{
    // Detaching comes before the closing below: a panel may also be the active view, and its end
    // must not call back into a controller that is being freed.
    detach(x, x->activeview);
    detach(x, x->rootview);
    x->activeview = nullptr;
    close_view(x->consoleview);
    close_view(x->referenceview);
    close_view(x->mappingsview);
    close_view(x->searchview);
    close_view(x->snapshotsview);
    close_view(x->lessonsview);
}

void drawercontroller_notify(t_drawercontroller *x, t_symbol *, t_symbol *msg, void *sender, void *)
{
    if (msg != _sym_free || !sender)
        return;
    // Both fields are tested, since one object may be root and active view at once. The pointer is
    // simply dropped, as its object is already on its way out.
    if (sender == x->activeview)
        x->activeview = nullptr;
    if (sender == x->rootview)
        x->rootview = nullptr;
}

// Routed here by the patcher view's tab commands.
void drawercontroller_clickedmsg(t_drawercontroller *x, t_symbol *tab)
{
    drawercontroller_clicked(&x->ob, tab);
}

t_zov_err activeview_set(t_drawercontroller *x, t_object *, long ac, t_atom *av)
{
    // An empty argument list gives null, which clears the active view.
    t_object *v = ac && av ? static_cast<t_object *>(atom_getobj(av)) : nullptr;
    // Setting the same view again must not attach to it a second time.
    if (v == x->activeview)
        return ERR_NONE;
    detach(x, x->activeview);
    x->activeview = v;
    attach(x, v);
    return ERR_NONE;
}

// Makes room for a getter's result. The allocation flag is not passed on: the getters look only at
// the error and set the count themselves.
t_zov_err answer(long *ac, t_atom **av, long count)
{
    char alloc = 0;
    return atom_alloc_array(count, ac, av, &alloc);
}

t_zov_err tabs_get(t_drawercontroller *x, t_object *, long *ac, t_atom **av)
{
    // The list of an associated object replaces the built-in one entirely, even when it is empty;
    // the seven default tabs follow only if there is no such object or it fails to answer.
    if (t_object *assoc = x->rootview ? assoc_of(x->rootview) : nullptr) {
        long n = 0;
        t_atom *tabs = nullptr;
        if (object_attr_getvalueof(assoc, S("drawertabs"), &n, &tabs) == ERR_NONE) {
            // The fetched atoms belong to this function, so they are released on the failing path
            // as well as after the copy.
            if (answer(ac, av, n) != ERR_NONE) {
                sysmem_freeptr(tabs);
                return ERR_NO_MEMORY;
            }
            // With a count of 0 the source may be null, which memcpy must not be given.
            if (n)
                std::memcpy(*av, tabs, sizeof(t_atom) * static_cast<size_t>(n));
            *ac = n;
            sysmem_freeptr(tabs);
            return ERR_NONE;
        }
    }
    if (answer(ac, av, TAB_COUNT) != ERR_NONE)
        return ERR_NO_MEMORY;
    for (long i = 0; i < TAB_COUNT; ++i)
        atom_setsym(*av + i, s_tabs[static_cast<size_t>(i)]);
    *ac = TAB_COUNT;
    return ERR_NONE;
}

// 0 stands for "no width of its own", and is also the answer without a root view.
t_atom_long own_width(t_drawercontroller *x)
{
    return x->rootview ? object_attr_getlong(x->rootview, S("drawerwidth")) : 0;
}

t_zov_err drawerwidth_get(t_drawercontroller *x, t_object *, long *ac, t_atom **av)
{
    if (answer(ac, av, 1) != ERR_NONE)
        return ERR_NO_MEMORY;
    const t_atom_long own = own_width(x);
    // With the global width at 400, an own width of 0 reports 400 and an own width of 250 reports
    // 250.
    atom_setlong(*av, own ? own : s_drawerwidth);
    *ac = 1;
    return ERR_NONE;
}

// A view with its own width keeps it: the global width is for the others.
t_zov_err drawerwidth_set(t_drawercontroller *x, t_object *, long ac, t_atom *av)
{
    if (!ac || !av)
        return ERR_FAILED;
    // If the view's own width is 250, setting 500 here changes neither width and still returns no
    // error.
    if (!own_width(x))
        s_drawerwidth = atom_getlong(av);
    return ERR_NONE;
}

t_zov_err globalwidth_get(t_object *, t_object *, long *ac, t_atom **av)
{
    if (answer(ac, av, 1) != ERR_NONE)
        return ERR_NO_MEMORY;
    atom_setlong(*av, s_drawerwidth);
    *ac = 1;
    return ERR_NONE;
}

// Unlike the controller's setter, this ignores the views' own widths. The object argument goes
// unused because the value belongs to no single controller.
t_zov_err globalwidth_set(t_object *, t_object *, long ac, t_atom *av)
{
    if (ac && av)
        s_drawerwidth = atom_getlong(av);
    return ERR_NONE;
}

void define_preferences()
{
    interface_preferences_defineoption("newpatchershowsdrawer", "New Patcher Shows Sidebar", "Interface",
                                       &s_newpatchershowsdrawer, nullptr, 0);
    interface_preferences_defineoption("helppatchershowsdrawer", "Help Patcher Shows Sidebar", "Interface",
                                       &s_helppatchershowsdrawer, nullptr, 0);
    interface_preferences_define("drawerwidth", "long", "Patcher Drawer Width", nullptr, "Drawer", 0,
                                 fn_cast<method>(globalwidth_get), fn_cast<method>(globalwidth_set), 1);
}

// The snapshots tab without an extension of that name: the snapshots window
// of the top patcher, made once.
void open_snapshots(t_drawercontroller *x)
{
    if (!x->snapshotsview) {
        t_object *w = static_cast<t_object *>(object_new(_sym_nobox, S("snapshotwindow"), nullptr, x->rootview));
        if (!w)
            return;
        x->snapshotsview = static_cast<t_object *>(object_method(w, S("makepatcherview"), reinterpret_cast<void *>(1)));
        if (!x->snapshotsview)
            return;
    }
    // Reached only with a view in hand, so a failed creation leaves the tab name alone here and
    // the next click tries again.
    x->activeviewname = s_tabs[SNAPSHOTS];
    open_in_drawer(x, x->snapshotsview);
}

// The lessons tab without an extension of that name: the lesson browser's
// panel, made once; its browser goes with the panel's patcher.
void open_lessons(t_drawercontroller *x)
{
    if (!x->lessonsview) {
        // The function is a weak symbol whose address is null when its library is not linked, so
        // it is tested before the call.
        t_object *browser = lessonbrowser_newpanel ? lessonbrowser_newpanel() : nullptr;
        if (!browser)
            return;
        x->lessonsview = static_cast<t_object *>(object_method(browser, S("makepatcherview"), nullptr));
        if (!x->lessonsview) {
            // The browser takes its panel with it.
            object_free(browser);
            return;
        }
        object_attr_setobj(browser, S("ownerpatcherview"), x->rootview);
    }
    x->activeviewname = s_tabs[LESSONS];
    open_in_drawer(x, x->lessonsview);
}

// Extensions sit in a hash table stored on the root view's patcher, keyed by the tab's symbol. A
// missing patcher, table or entry all give null, so callers read null simply as "no extension".
// The root view must be set.
t_object *extension_of(t_drawercontroller *x, t_symbol *name)
{
    t_object *p = patcher_of(x->rootview);
    t_object *table = nullptr;
    if (!p || object_obex_lookup(p, S("__browserextensions__"), &table) != ERR_NONE || !table)
        return nullptr;
    void *ext = nullptr;
    if (hashtab_lookup(reinterpret_cast<t_hashtab *>(table), name, &ext) != ERR_NONE)
        return nullptr;
    return static_cast<t_object *>(ext);
}

}

extern "C" {

void drawercontroller_initclass(void)
{
    if (s_class)
        return;
    t_class *c = class_new("drawercontroller", fn_cast<method>(drawercontroller_alloc),
                           fn_cast<method>(drawercontroller_free), sizeof(t_drawercontroller), nullptr,
                           ATOM_PRIVATE, 0);
    class_obexoffset_set(c, offsetof(t_drawercontroller, obex));
    class_addmethod(c, fn_cast<method>(drawercontroller_notify), "notify", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(drawercontroller_clickedmsg), "clicked", ATOM_PRIVATE, 0);
    // The active view needs a setter to move its attachment; the name below has none and is
    // accessed directly at its offset.
    class_addattr(c, attr_offset_new("activeview", _sym_object, 0, nullptr, fn_cast<method>(activeview_set),
                                     static_cast<long>(offsetof(t_drawercontroller, activeview))));
    class_addattr(c, attr_offset_new("activeviewname", _sym_symbol, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(t_drawercontroller, activeviewname))));
    class_addattr(c, attribute_new("tabs", _sym_symbol, ATTR_FLAG_NO_SET | ATTR_FLAG_NO_USER_SET,
                                   fn_cast<method>(tabs_get), nullptr));
    class_addattr(c, attribute_new("drawerwidth", _sym_long, 0, fn_cast<method>(drawerwidth_get),
                                   fn_cast<method>(drawerwidth_set)));
    class_register(_sym_nobox, c);
    const char *labels[TAB_COUNT] = {"Inspector", "Reference", "Zov", "Lessons", "Snapshots", "Mappings", "Search"};
    // The symbols have to exist before the commands are added below, because each command is
    // stored with its tab's symbol.
    for (size_t i = 0; i < s_tabs.size(); ++i)
        s_tabs[i] = gensym_tr(labels[i]);
    define_preferences();
    s_class = c;
    const struct {
        const char *command;
        tab which;
    } commands[] = {{"openinspectorsidebar", INSPECTOR},
                    {"openreferencesidebar", REFERENCE},
                    {"openzovwindowsidebar", CONSOLE},
                    {"openlessonssidebar", LESSONS},
                    {"opensnapshotssidebar", SNAPSHOTS}};
    // Mappings and Search get no command here. If the patcher view class is not there yet,
    // drawercontroller_addtabcommand queues the pair.
    for (const auto &command : commands)
        drawercontroller_addtabcommand(gensym(command.command), s_tabs[command.which]);
}

t_object *drawercontroller_new(t_object *view)
{
    drawercontroller_initclass();
    // Commands queued while the patcher view class was missing are added now; while it is still
    // missing they stay queued for the next controller.
    drawercontroller_addwaitingtabcommands();
    return static_cast<t_object *>(drawercontroller_alloc(view));
}

t_symbol *drawercontroller_defaulttab(t_object *o)
{
    // Fills s_tabs, so that the answer is a real symbol even before the first controller exists.
    drawercontroller_initclass();
    t_drawercontroller *x = self(o);
    // The inspector is the default only where the root view has its "dialog" command enabled; a
    // null controller or a lost root view gives the console.
    if (x && x->rootview && object_commandenabled(x->rootview, S("dialog")))
        return s_tabs[INSPECTOR];
    return s_tabs[CONSOLE];
}

void drawercontroller_clicked(t_object *o, t_symbol *tab)
{
    t_drawercontroller *x = self(o);
    if (!x || !x->rootview || !tab)
        return;
    t_object *tabview = current_tab_view(x);
    if (t_object *assoc = assoc_of(tabview)) {
        // The name is set before the message, so the associated object already sees the new tab
        // while it handles the click. Any nonzero answer ends the click here.
        x->activeviewname = tab;
        long handled = 0;
        object_method(assoc, S("drawertabclicked"), x->rootview, tab, &handled);
        if (handled)
            return;
    }
    // Built-in panels for snapshots and lessons yield to an extension of the same name. Any other
    // tab, Mappings and Search included, is looked up as an extension, and nothing opens if none
    // is found.
    if (tab == s_tabs[INSPECTOR]) {
        x->activeviewname = tab;
        x->inspector = inspectorcontroller_open(tabview, 0, 1);
    } else if (tab == s_tabs[REFERENCE]) {
        drawercontroller_reference(o);
    } else if (tab == s_tabs[CONSOLE]) {
        drawercontroller_zovwindow(o);
    } else if (tab == s_tabs[SNAPSHOTS] && !extension_of(x, tab)) {
        open_snapshots(x);
    } else if (tab == s_tabs[LESSONS] && !extension_of(x, tab)) {
        open_lessons(x);
    } else {
        drawercontroller_extension(o, tab);
    }
}

void drawercontroller_zovwindow(t_object *o)
{
    t_drawercontroller *x = self(o);
    if (!x || !x->rootview)
        return;
    t_object *tabview = current_tab_view(x);
    // The panel is built for the tab that is current at the first opening and reused afterwards.
    // The weak function is null without the toolkit library; the view then stays null and
    // open_in_drawer does nothing.
    if (!x->consoleview && zovwindowcontroller_drawer)
        x->consoleview = zovwindowcontroller_drawer(tabview);
    x->activeviewname = s_tabs[CONSOLE];
    open_in_drawer(x, x->consoleview);
}

// Looks for a target name, first from the selected box's object, then from the root patcher's
// file. A found name closes the old panel and builds a new one, so the page follows the selection;
// without a name an existing panel is shown again as it is.
void drawercontroller_reference(t_object *o)
{
    t_drawercontroller *x = self(o);
    if (!x || !x->rootview)
        return;
    t_symbol *name_space = S("box");
    t_object *tabview = current_tab_view(x);
    if (t_object *p = patcher_of(tabview))
        if (t_symbol *ns = object_attr_getsym(p, S("classnamespace")); ns && *ns->s_name)
            name_space = ns;
    char target[512] = "";
    t_object *obj = nullptr;
    long ac = 0;
    t_atom *av = nullptr;
    if (tabview)
        object_attr_getvalueof(tabview, S("selectedboxes"), &ac, &av);
    // Only the first selected box counts, however many are selected.
    if (ac > 0 && av) {
        t_object *box = static_cast<t_object *>(atom_getobj(av));
        obj = box ? jbox_get_object(box) : nullptr;
        // Help files are asked for only in the "box" namespace; in another one the target is still
        // empty here and the class name is taken below.
        if (obj && name_space == S("box"))
            object_gethelpfilename(obj, target, sizeof target);
        // No help file names the object: its class does, or the bar would
        // open on nothing.
        if (obj && !*target)
            strncpy_zero(target, object_classname(obj)->s_name, sizeof target);
    } else if (t_symbol *file = jpatcher_get_filename(patcher_of(x->rootview)); file && *file->s_name) {
        strncpy_zero(target, file->s_name, sizeof target);
        uint32_t types[TYPELIST_MAXTYPES];
        short count = 0;
        // The type list tells the next call which suffixes to strip, so that the target is the
        // bare name.
        typelist_make(types, TYPELIST_ZOVFILES, &count);
        fileformat_stripsuffixnosub(target, types, count, 0);
    }
    sysmem_freeptr(av);
    if (!*target && x->referenceview) {
        x->activeviewname = s_tabs[REFERENCE];
        open_in_drawer(x, x->referenceview);
        return;
    }
    // This also nulls the field, so the test further down sees a failed rebuild and not a pointer
    // to the closed view.
    close_view(x->referenceview);
    t_symbol *refpage = nullptr;
    if (obj) {
        char page[512] = "";
        object_getrefpagefilename_ext(obj, name_space, page, sizeof page);
        // An empty page name is not turned into a symbol: refpage stays null when no page was
        // found.
        if (*page)
            refpage = gensym(page);
        if (name_space != S("box"))
            strncpy_zero(target, object_classname(obj)->s_name, sizeof target);
    }
    t_object *w = static_cast<t_object *>(
        object_new(_sym_nobox, S("refbarwindow"), gensym(target), refpage, nullptr, x->rootview));
    if (w)
        x->referenceview = static_cast<t_object *>(object_method(w, S("makepatcherview"), reinterpret_cast<void *>(1)));
    x->activeviewname = s_tabs[REFERENCE];
    if (!x->referenceview) {
        // The old panel is already closed at this point, so the root view is told to deactivate
        // its drawer view instead of being given one to open.
        object_method(x->rootview, S("deactivatedrawerview"), x->rootview);
        return;
    }
    open_in_drawer(x, x->referenceview);
}

void drawercontroller_extension(t_object *o, t_symbol *name)
{
    t_drawercontroller *x = self(o);
    if (!x || !x->rootview || !name)
        return;
    t_object *ext = extension_of(x, name);
    if (!ext)
        return;
    // The extension supplies the view and the controller does not store it, so it is not among
    // those closed in drawercontroller_free.
    auto *v = static_cast<t_object *>(object_method(ext, S("open"), x->rootview, name));
    if (!v)
        return;
    open_in_drawer(x, v);
    // The name changes only after the extension has delivered a view; an unknown or failing one
    // leaves the earlier tab's name.
    x->activeviewname = name;
}

void drawercontroller_mappings(t_object *o)
{
    t_drawercontroller *x = self(o);
    if (!x || !x->rootview)
        return;
    t_object *tabview = current_tab_view(x);
    if (!x->mappingsview) {
        if (t_object *w = parameter_map_showmappings(patcher_of(tabview))) {
            auto *v = static_cast<t_object *>(object_method(w, S("makepatcherview"), reinterpret_cast<void *>(1)));
            // Without a view nothing would hold the window, so it is freed at once and a later
            // call can start over.
            if (!v) {
                object_free(w);
                return;
            }
            x->mappingsview = v;
            // The controller keeps only the view, so the window is stored with it.
            object_obex_store(v, S("##mappingswindow##"), w);
        }
        if (!x->mappingsview)
            return;
    }
    x->activeviewname = s_tabs[MAPPINGS];
    open_in_drawer(x, x->mappingsview);
}

void drawercontroller_search(t_object *o)
{
    t_drawercontroller *x = self(o);
    if (!x || !x->rootview)
        return;
    x->activeviewname = s_tabs[SEARCH];
    if (!x->searchview)
        x->searchview = sidebarsearch_create_and_make_view();
    open_in_drawer(x, x->searchview);
    // Focus comes after the opening, when the root view has been given the panel that holds the
    // search box.
    sidebarsearch_focussearchbox(x->searchview);
}

}

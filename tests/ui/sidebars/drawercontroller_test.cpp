// The side-bar drawer controller against a test root view that logs the
// drawer messages it gets: which tab opens what, the associated object's
// say over a click, the tab names, the drawer width and the freeing of the
// views it made.
#include "ui/sidebars/drawercontroller.h"

#include "core/object/messages/dispatch.h"
#include "support/kernel_fixture.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/class_commands.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/hashtab.h"
#include "zov/jbox.h"
#include "zov/linklist.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace {

// Checks the drawer controller from outside, by clicking tabs and comparing what it sends with an
// expected list of log lines. Test classes play the root view, its patcher, the associated object,
// side-bar extensions and the reference and snapshots windows, and they write their calls to one
// shared log. SetUp links patcher, root view and controller. A click then goes from the controller
// to an extension or a window for a view, and back to the root view, which logs it and reports it
// to the controller as the active view.
t_symbol *S(const char *s)
{
    return gensym(s);
}

// Entries stand in call order, so comparing the whole vector checks the sequence as well as the
// calls. TearDown can add "close" lines, which is why SetUp does the clearing.
std::vector<std::string> g_log;

// Reads the "tag" attribute rather than the struct, so it takes any object. A null view becomes
// "null", which makes an open without a view show up in the log as "open null".
std::string name_of(t_object *o)
{
    if (!o)
        return "null";
    t_symbol *n = object_attr_getsym(o, S("tag"));
    return n ? n->s_name : "?";
}

// A view: the root view answers the drawer messages; any view logs "close".
struct test_view {
    // The header has to stay first, because the tests cast between this struct and t_object.
    t_object ob;
    t_object *patcher;
    // Set on the root view only. In side-bar views it stays null, and view_open then reports to
    // nobody.
    t_object *controller;
    t_symbol *tag;
    // Zero means the view has no width of its own, and the controller's width counts.
    long drawerwidth;
    long dialog;
    t_object *selected;
};
t_class *s_view = nullptr;

// Sets the tag alone and expects the other fields to start at zero: no controller, no width,
// nothing selected.
void *view_new(t_symbol *tag)
{
    auto *x = static_cast<test_view *>(object_alloc(s_view));
    x->tag = tag;
    return x;
}

// The root view names itself as the current tab's view, so the drawer messages come back to this
// same object and into the log.
void view_current(test_view *x, void **out)
{
    *out = x;
}

// Logs first, then sets "activeview" on the controller. This step closes the loop: the tests that
// read the active view back from the controller depend on it.
void view_open(test_view *x, t_object *v)
{
    g_log.push_back("open " + name_of(v));
    if (x->controller)
        object_attr_setobj(x->controller, S("activeview"), v);
}

void view_deactivate(test_view *, t_object *)
{
    g_log.push_back("deactivate");
}

// The view frees itself, so the sender must not use it afterwards. The tag is logged first because
// it is gone after the free.
void view_close(test_view *x)
{
    g_log.push_back("close " + std::string(x->tag->s_name));
    object_free(x);
}

// With nothing selected it answers success and a count of zero, not an error. Otherwise the answer
// is one atom holding the box.
t_zov_err view_selected(test_view *x, t_object *, long *ac, t_atom **av)
{
    if (!x->selected) {
        *ac = 0;
        return ERR_NONE;
    }
    char alloc = 0;
    atom_alloc(ac, av, &alloc);
    atom_setobj(*av, x->selected);
    return ERR_NONE;
}

// Does nothing. The command is registered for the sake of its enabled function, which is what the
// default tab depends on.
long view_dialog(test_view *, t_symbol *, long, t_atom *, t_atom *)
{
    return 0;
}

long view_dialog_enabled(test_view *x, t_symbol *)
{
    return x->dialog;
}

// A patcher with an associated object, a name space and a file name.
struct test_patcher {
    t_object ob;
    // Storage for values attached to the object by name. The class is told its offset, and
    // add_extension keeps the extension table there.
    void *obex;
    t_object *assoc;
    t_symbol *classnamespace;
    t_symbol *filename;
};
t_class *s_patcher = nullptr;

void *patcher_getassoc(test_patcher *x)
{
    return x->assoc;
}

// An associated object that logs tab clicks and takes them when told.
struct test_assoc {
    t_object ob;
    // Nonzero means the object handles the click itself and the controller opens nothing.
    long takes;
    long hastabs;
};
t_class *s_assoc = nullptr;

void assoc_clicked(test_assoc *x, t_object *, t_symbol *tab, long *handled)
{
    g_log.push_back(std::string("drawertabclicked ") + tab->s_name);
    *handled = x->takes;
}

// Failing here is how the object says it has no tabs, and the controller then lists its own seven.
// On success the caller receives an array of two atoms and has to free it.
t_zov_err assoc_tabs(test_assoc *x, t_object *, long *ac, t_atom **av)
{
    if (!x->hastabs)
        return ERR_FAILED;
    char alloc = 0;
    atom_alloc_array(2, ac, av, &alloc);
    atom_setsym(*av, S("One"));
    atom_setsym(*av + 1, S("Two"));
    *ac = 2;
    return ERR_NONE;
}

// A side-bar extension answering "open" with its view.
struct test_extension {
    t_object ob;
    // Handed out again at every "open". The extension does not own it; the fixture's list frees
    // it.
    t_object *view;
};
t_class *s_extension = nullptr;

void *extension_open(test_extension *x, t_object *, t_symbol *name)
{
    g_log.push_back(std::string("extension open ") + name->s_name);
    return x->view;
}

// The reference and snapshots windows, made by class name; a window gives
// a view unless told not to.
struct test_window {
    t_object ob;
    t_symbol *kind;
};
// Set to 0 by a test to have makepatcherview return null. SetUp puts it back to 1, so the setting
// does not leak into the next test.
long g_windows_make_views = 1;

// Shared constructor of both window classes, which looks up the class by the kind's name. For the
// reference window the log also gets target and page. The target must not be null, while a null
// page is written as "null". An empty target leaves two spaces, as in "new refbarwindow  null".
void *window_new(t_symbol *kind, void *a, void *b, void *c, void *d)
{
    t_class *cl = class_findbyname(_sym_nobox, kind);
    auto *x = static_cast<test_window *>(object_alloc(cl));
    x->kind = kind;
    std::string line = std::string("new ") + kind->s_name;
    if (kind == S("refbarwindow")) {
        line += std::string(" ") + static_cast<t_symbol *>(a)->s_name;
        line += std::string(" ") + (b ? static_cast<t_symbol *>(b)->s_name : "null");
        (void)c;
        (void)d;
    }
    g_log.push_back(line);
    return x;
}

void *refbar_new(void *a, void *b, void *c, void *d)
{
    return window_new(S("refbarwindow"), a, b, c, d);
}

void *snapshots_new(void *a, void *b)
{
    return window_new(S("snapshotwindow"), a, b, nullptr, nullptr);
}

// The window is used up by this call, even when it gives no view, so the kind is read before the
// free. The tags are lower case on purpose of telling sources apart: "open snapshots" is the
// window's view, "open Snapshots" an extension's.
void *window_makeview(test_window *x, long)
{
    t_symbol *kind = x->kind;
    object_free(x);
    if (!g_windows_make_views)
        return nullptr;
    return view_new(kind == S("refbarwindow") ? S("reference") : S("snapshots"));
}

long member(size_t offset)
{
    return static_cast<long>(offset);
}

// Runs once for the suite, before the first controller is made. Classes without a constructor are
// created by the tests with object_alloc.
void register_classes()
{
    t_class *c = class_new("drawertestview", fn_cast<method>(view_new), nullptr, sizeof(test_view), nullptr,
                           ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(view_current), "currenttabpatcherview", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(view_open), "opendrawerwithpatcherview", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(view_deactivate), "deactivatedrawerview", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(view_close), "close", ATOM_PRIVATE, 0);
    class_addcommand(c, fn_cast<method>(view_dialog), fn_cast<method>(view_dialog_enabled), nullptr, "dialog");
    class_addattr(c, attr_offset_new("patcher", _sym_object, 0, nullptr, nullptr, member(offsetof(test_view, patcher))));
    class_addattr(c, attr_offset_new("tag", _sym_symbol, 0, nullptr, nullptr, member(offsetof(test_view, tag))));
    class_addattr(c, attr_offset_new("drawerwidth", _sym_long, 0, nullptr, nullptr, member(offsetof(test_view, drawerwidth))));
    // Uses a getter because the value is put together on request, and has no setter. The tests
    // change the selection through the struct.
    class_addattr(c, attribute_new("selectedboxes", _sym_atom, 0, fn_cast<method>(view_selected), nullptr));
    class_register(_sym_nobox, c);
    s_view = c;

    c = class_new("drawertestpatcher", nullptr, nullptr, sizeof(test_patcher), nullptr, 0);
    // Has to be set before the class is registered and used, or add_extension would have no place
    // to store its table.
    class_obexoffset_set(c, offsetof(test_patcher, obex));
    class_addmethod(c, fn_cast<method>(patcher_getassoc), "getassoc", ATOM_PRIVATE, 0);
    class_addattr(c, attr_offset_new("classnamespace", _sym_symbol, 0, nullptr, nullptr, member(offsetof(test_patcher, classnamespace))));
    class_addattr(c, attr_offset_new("filename", _sym_symbol, 0, nullptr, nullptr, member(offsetof(test_patcher, filename))));
    class_register(_sym_nobox, c);
    s_patcher = c;

    c = class_new("drawertestassoc", nullptr, nullptr, sizeof(test_assoc), nullptr, 0);
    class_addmethod(c, fn_cast<method>(assoc_clicked), "drawertabclicked", ATOM_PRIVATE, 0);
    class_addattr(c, attribute_new("drawertabs", _sym_symbol, 0, fn_cast<method>(assoc_tabs), nullptr));
    class_register(_sym_nobox, c);
    s_assoc = c;

    c = class_new("drawertestextension", nullptr, nullptr, sizeof(test_extension), nullptr, 0);
    class_addmethod(c, fn_cast<method>(extension_open), "open", ATOM_PRIVATE, 0);
    class_register(_sym_nobox, c);
    s_extension = c;

    // Registered under the very names the controller asks for, so its request for a window ends up
    // in refbar_new or snapshots_new and in the log.
    c = class_new("refbarwindow", fn_cast<method>(refbar_new), nullptr, sizeof(test_window), nullptr, ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(window_makeview), "makepatcherview", ATOM_PRIVATE, 0);
    class_register(_sym_nobox, c);
    c = class_new("snapshotwindow", fn_cast<method>(snapshots_new), nullptr, sizeof(test_window), nullptr, ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(window_makeview), "makepatcherview", ATOM_PRIVATE, 0);
    class_register(_sym_nobox, c);

    // A box whose object is itself, of class "drawertestbox".
    c = class_new("drawertestbox", nullptr, nullptr, sizeof(t_jbox), nullptr, 0);
    c->c_flags |= CLASS_FLAG_UIOBJECT;
    // Goes into the box name space, where the reference test looks the class up, unlike the
    // classes above.
    class_register(_sym_box, c);
}

class drawercontroller_test : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init(0x20);
        register_classes();
    }
    // Also called by hand from the table tests, so it has to build everything anew and rely on
    // nothing left from an earlier row.
    void SetUp() override
    {
        g_log.clear();
        g_windows_make_views = 1;
        patcher = static_cast<test_patcher *>(object_alloc(s_patcher));
        patcher->classnamespace = S("box");
        patcher->filename = S("");
        root = static_cast<test_view *>(view_new(S("root")));
        root->patcher = &patcher->ob;
        root->dialog = 1;
        // Made after the root view has its patcher and its dialog state, then written back into
        // the view so that view_open can report to it.
        controller = drawercontroller_new(&root->ob);
        root->controller = controller;
    }
    // The controller goes first, since it sends "close" to views it made and those must still
    // exist. The list goes last, after everything that may refer to its objects. It is not emptied
    // here, so a test that calls this itself must clear it or the objects are freed twice.
    void TearDown() override
    {
        object_free(controller);
        object_free(root);
        object_free(patcher);
        for (t_object *o : others)
            object_free(o);
    }
    test_assoc *add_assoc(long takes)
    {
        auto *a = static_cast<test_assoc *>(object_alloc(s_assoc));
        a->takes = takes;
        // A later call replaces the patcher's associated object. The earlier one stays in the list
        // and is freed at the end.
        patcher->assoc = &a->ob;
        others.push_back(&a->ob);
        return a;
    }
    // An extension under the name, giving a view tagged like the name.
    void add_extension(const char *name)
    {
        hashtab *table = nullptr;
        t_object *found = nullptr;
        if (object_obex_lookup(patcher, S("__browserextensions__"), &found) == ERR_NONE)
            table = reinterpret_cast<hashtab *>(found);
        else {
            // The first extension creates the table; further ones find it through the lookup and
            // join it.
            table = hashtab_new(0);
            object_obex_store(patcher, S("__browserextensions__"), reinterpret_cast<t_object *>(table));
        }
        auto *e = static_cast<test_extension *>(object_alloc(s_extension));
        e->view = static_cast<t_object *>(view_new(S(name)));
        // Stored as a reference, so clearing the table does not free the extension, which belongs
        // to the list.
        hashtab_storeflags(table, S(name), e, CONTAINER_FLAG_REF);
        others.push_back(&e->ob);
        // Pushed last, so that others.back() is the view right after this call. The test of the
        // freed active view counts on that.
        others.push_back(e->view);
    }
    t_symbol *active_name() { return object_attr_getsym(controller, S("activeviewname")); }

    test_patcher *patcher = nullptr;
    test_view *root = nullptr;
    t_object *controller = nullptr;
    std::vector<t_object *> others;
};

using strings = std::vector<std::string>;

// The two Snapshots rows show that an extension of the tab's name goes before the window class.
// The Lessons, Mappings and Other rows show that a tab without a source logs nothing and leaves
// the active name empty.
TEST_F(drawercontroller_test, tabs_open_their_sidebars)
{
    struct {
        const char *tab;
        const char *extension; // registered before the click, or null
        strings log;
        const char *active;    // activeviewname afterwards
    } cases[] = {
        {"Reference", nullptr, {"new refbarwindow  null", "open reference"}, "Reference"},
        {"Snapshots", nullptr, {"new snapshotwindow", "open snapshots"}, "Snapshots"},
        {"Snapshots", "Snapshots", {"extension open Snapshots", "open Snapshots"}, "Snapshots"},
        {"Lessons", nullptr, {}, ""},
        {"Lessons", "Lessons", {"extension open Lessons", "open Lessons"}, "Lessons"},
        {"Mappings", nullptr, {}, ""},
        {"Search", "Search", {"extension open Search", "open Search"}, "Search"},
        {"mytab", "mytab", {"extension open mytab", "open mytab"}, "mytab"},
        {"Other", "mytab", {}, ""},
        // Without patcher views the console and the inspector make none: nothing opens.
        {"Zov", nullptr, {}, "Zov"},
        {"Inspector", nullptr, {}, "Inspector"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.tab) + (c.extension ? " with extension" : ""));
        // A fresh controller for each row, since one that had already made a view would reuse it
        // and log no "new" line.
        TearDown();
        others.clear();
        SetUp();
        if (c.extension)
            add_extension(c.extension);
        drawercontroller_clicked(controller, S(c.tab));
        EXPECT_EQ(g_log, c.log);
        EXPECT_EQ(active_name(), S(c.active));
    }
}

TEST_F(drawercontroller_test, associated_object_sees_the_click_first)
{
    // The order matters. With 1 the click is taken and no view is made, so the pass with 0 still
    // has to log "new snapshotwindow". The other way round the view would exist already.
    for (long takes : {1L, 0L}) {
        SCOPED_TRACE(takes);
        g_log.clear();
        add_assoc(takes);
        drawercontroller_clicked(controller, S("Snapshots"));
        strings expected = {"drawertabclicked Snapshots"};
        if (!takes)
            expected.insert(expected.end(), {"new snapshotwindow", "open snapshots"});
        EXPECT_EQ(g_log, expected);
        // Holds in both passes: the tab is named as active even when the associated object took
        // the click.
        EXPECT_EQ(active_name(), S("Snapshots"));
    }
}

TEST_F(drawercontroller_test, views_are_made_once_and_closed_with_the_controller)
{
    drawercontroller_clicked(controller, S("Snapshots"));
    drawercontroller_clicked(controller, S("Reference"));
    drawercontroller_clicked(controller, S("Snapshots"));
    // With nothing selected and no file name the open reference view is reused.
    drawercontroller_clicked(controller, S("Reference"));
    EXPECT_EQ(g_log, (strings{"new snapshotwindow", "open snapshots", "new refbarwindow  null", "open reference",
                              "open snapshots", "open reference"}));
    g_log.clear();
    // Freeing the controller closes the views it made, reference before snapshots, although
    // snapshots was opened first.
    object_free(controller);
    // TearDown frees a controller, so a new one takes the old one's place, and the root view must
    // point to it too.
    controller = drawercontroller_new(&root->ob);
    root->controller = controller;
    EXPECT_EQ(g_log, (strings{"close reference", "close snapshots"}));
}

TEST_F(drawercontroller_test, reference_target_follows_selection_and_file)
{
    struct {
        const char *name_space;
        bool select;
        const char *filename;
        // A patcher's name loses its ending, so "song.zovpat" gives "song", while "photo.png" is
        // kept whole. A selected box gives its class name instead.
        const char *made; // the reference window's target and page
    } cases[] = {
        // The help-file lookup leaves the name empty for "box": the class names the box.
        {"box", true, "", "new refbarwindow drawertestbox null"},
        {"jit", true, "", "new refbarwindow drawertestbox null"},
        {"box", false, "song.zovpat", "new refbarwindow song null"},
        {"box", false, "photo.png", "new refbarwindow photo.png null"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.name_space) + " " + c.filename);
        TearDown();
        others.clear();
        SetUp();
        patcher->classnamespace = S(c.name_space);
        patcher->filename = S(c.filename);
        if (c.select) {
            root->selected = static_cast<t_object *>(object_alloc(class_findbyname(_sym_box, S("drawertestbox"))));
            // The box is in no patcher that would free it, so the list takes it.
            others.push_back(root->selected);
        }
        drawercontroller_clicked(controller, S("Reference"));
        EXPECT_EQ(g_log, (strings{c.made, "open reference"}));
        EXPECT_EQ(active_name(), S("Reference"));
    }
}

// The two windows differ when no view comes. The reference tab becomes active and the drawer view
// is deactivated. The snapshots click that follows sends nothing more to the root view and leaves
// the active name at "Reference".
TEST_F(drawercontroller_test, window_without_a_view_leaves_the_drawer)
{
    g_windows_make_views = 0;
    drawercontroller_clicked(controller, S("Reference"));
    EXPECT_EQ(g_log, (strings{"new refbarwindow  null", "deactivate"}));
    g_log.clear();
    drawercontroller_clicked(controller, S("Snapshots"));
    EXPECT_EQ(g_log, (strings{"new snapshotwindow"}));
    EXPECT_EQ(active_name(), S("Reference"));
}

TEST_F(drawercontroller_test, search_names_its_tab_before_making_its_view)
{
    // No extension is registered here, so no view can open, and still the name changes at once.
    drawercontroller_search(controller);
    EXPECT_EQ(active_name(), S("Search"));
    EXPECT_TRUE(g_log.empty());
}

// The answer is worked out at each call from the root view's "dialog" command, so changing the
// field between two calls is enough.
TEST_F(drawercontroller_test, default_tab_follows_the_inspector_command)
{
    EXPECT_EQ(drawercontroller_defaulttab(controller), S("Inspector"));
    root->dialog = 0;
    EXPECT_EQ(drawercontroller_defaulttab(controller), S("Zov"));
}

TEST_F(drawercontroller_test, tabs_come_from_the_associated_object_when_it_has_them)
{
    auto read = [&] {
        long ac = 0;
        // Starting from null and zero makes the attribute call allocate the array, which is freed
        // below once the names are copied.
        t_atom *av = nullptr;
        object_attr_getvalueof(controller, S("tabs"), &ac, &av);
        strings names;
        for (long i = 0; i < ac; ++i)
            names.push_back(atom_getsym(av + i)->s_name);
        sysmem_freeptr(av);
        return names;
    };
    const strings seven = {"Inspector", "Reference", "Zov", "Lessons", "Snapshots", "Mappings", "Search"};
    EXPECT_EQ(read(), seven);
    test_assoc *a = add_assoc(0);
    // An associated object alone changes nothing; its getter fails until hastabs is set.
    EXPECT_EQ(read(), seven);
    a->hastabs = 1;
    EXPECT_EQ(read(), (strings{"One", "Two"}));
}

TEST_F(drawercontroller_test, drawer_width_write_is_dropped_while_the_view_has_its_own)
{
    EXPECT_EQ(object_attr_getlong(controller, S("drawerwidth")), 400);
    root->drawerwidth = 250;
    EXPECT_EQ(object_attr_getlong(controller, S("drawerwidth")), 250);
    // Dropped because the view's own width is 250. Once that is cleared the controller reads 400
    // again, not 300, while the later write of 320 holds.
    object_attr_setlong(controller, S("drawerwidth"), 300);
    root->drawerwidth = 0;
    EXPECT_EQ(object_attr_getlong(controller, S("drawerwidth")), 400);
    object_attr_setlong(controller, S("drawerwidth"), 320);
    EXPECT_EQ(object_attr_getlong(controller, S("drawerwidth")), 320);
    // Back to the 400 the first check expects, should the width outlast this controller. It works
    // only while the view's own width is 0.
    object_attr_setlong(controller, S("drawerwidth"), 400);
}

TEST_F(drawercontroller_test, freed_active_view_is_forgotten)
{
    add_extension("mytab");
    drawercontroller_clicked(controller, S("mytab"));
    t_object *v = others.back();
    ASSERT_EQ(object_attr_getobj(controller, S("activeview")), v);
    // Taken off the list before the free, so TearDown does not free it again. The extension still
    // holds the old pointer, so "mytab" must not be clicked after this.
    others.pop_back();
    object_free(v);
    EXPECT_EQ(object_attr_getobj(controller, S("activeview")), nullptr);
}

}

// The snapshots side bar against test views (the host root view, its tab
// view whose selection the side bar follows, and the side bar's own view),
// a test window and application object, and test boxes that take snapshots
// and log each call with the event context it came in.
#include "ui/sidebars/gui/snapshotlist_component.h"
#include "ui/sidebars/gui/snapshotlistview.h"
#include "ui/sidebars/gui/snapshotwindow.h"

#include "core/object/messages/dispatch.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "patcher/record/jpatcher.h"
#include "tests/ui/ui_services_fixture.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/class_commands.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/eventcontext.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Interns the name, so two calls with the same text give the same pointer and the tests can
// compare symbols with ==.
t_symbol *S(const char *s)
{
    return gensym(s);
}

// Shared by the handlers of all test classes. The tests compare the whole log, or entries by
// index, so a new push in a handler changes what they must expect.
std::vector<std::string> g_log;

// Gives an empty string when no event context is active. A bare "restore 1" was therefore sent
// outside any context, while "snapshot 1 [2 772]" was sent inside one of class 2, variant 772.
std::string context()
{
    t_eventcontext *ec = eventcontext_get();
    return ec ? " [" + std::to_string(ec->ec_class) + " " + std::to_string(ec->ec_variant) + "]" : "";
}

// Message handlers return a pointer-sized value, so a number goes out widened to intptr_t first.
// The tests undo it with a cast back to intptr_t.
void *raw(long v)
{
    return reinterpret_cast<void *>(static_cast<intptr_t>(v));
}

// A box that keeps snapshots: the snapshot client interface, logged.
struct snap_box {
    // Must stay the first member: the same pointer is used as a t_object, a t_jbox and a snap_box.
    t_jbox box;
    // Add and delete messages are only logged and leave this alone, so row numbers stay valid from
    // one command to the next within a test.
    long count;
    // Changed by setcurrentsnapshot, or written directly by a test that needs the current row to
    // differ from the selected one.
    long current;
    long valid;
    long autosave;
};
t_class *s_snapbox = nullptr, *s_plainbox = nullptr;

void *snapbox_new(t_symbol *, long ac, t_atom *av)
{
    auto *x = static_cast<snap_box *>(object_alloc(s_snapbox));
    // If the box part cannot be set up, the half-made object is freed here and the caller gets
    // null.
    if (jbox_new(&x->box, 0, ac, av) != ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    x->box.b_firstin = &x->box.b_ob;
    x->count = 3;
    x->current = 0;
    x->valid = 1;
    x->autosave = 0;
    // Comes last, once every field has its value, since it declares the box complete.
    jbox_ready(&x->box);
    return x;
}

// Answers none of the snapshot messages, which makes it the selection that the side bar must
// refuse to show.
void *plainbox_new(t_symbol *, long ac, t_atom *av)
{
    auto *x = static_cast<t_jbox *>(object_alloc(s_plainbox));
    if (jbox_new(x, 0, ac, av) != ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    jbox_ready(x);
    return x;
}

// Serves both box classes: the box is the first member of snap_box, and the fields after it own
// nothing.
void box_free(t_jbox *x)
{
    jbox_free(x);
}

void *snap_yes(snap_box *)
{
    return raw(1);
}

void *snap_count(snap_box *x)
{
    return raw(x->count);
}

void *snap_current(snap_box *x)
{
    return raw(x->current);
}

// Always reports "not embedded", so toggling the selected row always asks to turn embedding on:
// row 1 gives "setembedsnapshot 1 1".
void *snap_embed(snap_box *, long)
{
    return raw(0);
}

// Puts the number it was asked with into the name, so the log shows which one the side bar passed:
// 2 gives "proposed 2".
void *snap_propose(snap_box *, long row)
{
    return gensym(("proposed " + std::to_string(row)).c_str());
}

// The side bar's title is built from this name, hence "snapbox snapshots" in the selection test.
void snap_helpname(snap_box *, char *name)
{
    std::strcpy(name, "snapbox");
}

// Stores the row as well as logging it, so a later getcurrentsnapshot answers with the new value.
void snap_setcurrent(snap_box *x, long row)
{
    x->current = row;
    g_log.push_back("setcurrentsnapshot " + std::to_string(row) + context());
}

// These messages arrive without their selector, so the name is built into the handler. Each name
// gives a function of its own to register.
template <const char *Name>
void snap_raw(snap_box *)
{
    g_log.push_back(std::string(Name) + context());
}

// Named arrays with static storage, because a string literal cannot be a template argument. The
// same arrays supply the message names at registration, so the two cannot drift apart.
constexpr char k_exportall[] = "exportallsnapshots";
constexpr char k_import[] = "importsnapshots";

// One handler serves several messages, since typed messages bring their selector along. Symbols
// are logged by name and other atoms as integers: the atoms 3 and "proposed 2" after addsnapshot
// give "addsnapshot 3 proposed 2".
void snap_typed(snap_box *, t_symbol *s, long ac, t_atom *av)
{
    std::string line = s->s_name;
    for (long i = 0; i < ac; ++i)
        line += " " + (atom_gettype(av + i) == ATOM_SYMBOL ? std::string(atom_getsym(av + i)->s_name)
                                                           : std::to_string(atom_getlong(av + i)));
    g_log.push_back(line + context());
}

// Views: the side bar's own ("patcherview" here), the host root view and
// its tab view, all one record.
struct test_view {
    t_object ob;
    t_object *patcher;
    t_object *owner;
    // A char, to match the char type its attribute is registered with; the attribute reads the
    // field by offset. The same holds for the next field.
    char visible;
    char presentation;
    double rect[4];
    long nselected;
    // Room for two boxes, the largest selection used here. The fixture's select() copies without
    // checking, so a test with three boxes needs a larger array.
    t_object *selected[2];
    // Set for the host alone; the other views leave it null.
    t_object *tab;    // the host's current tab view
    t_object *holder; // the host's window
    // Owned by the view from the moment it is handed over, and deleted with it.
    juce::Component *component;
};
t_class *s_view = nullptr;

// Typed arguments, as the view class takes them.
void *view_new(t_symbol *, long ac, t_atom *av)
{
    auto *x = static_cast<test_view *>(object_alloc(s_view));
    x->patcher = ac > 0 ? static_cast<t_object *>(atom_getobj(av)) : nullptr;
    // Only the presence of a second argument is recorded, not its value. That is enough to tell
    // the drawer's view from the ordinary one.
    const bool second = ac > 1;
    x->owner = x->tab = x->holder = nullptr;
    x->visible = 1;
    x->presentation = 0;
    x->rect[0] = x->rect[1] = 0;
    x->rect[2] = 250;
    x->rect[3] = 400;
    x->nselected = 0;
    x->component = nullptr;
    g_log.push_back(second ? "view made with a second argument" : "view made");
    return x;
}

void view_free(test_view *x)
{
    delete x->component;
}

// Getter of the selectedboxes attribute. It hands the caller an array of object atoms in selection
// order.
t_zov_err view_selected(test_view *x, t_object *, long *ac, t_atom **av)
{
    char alloc = 0;
    // An empty selection still asks for one atom, so the request is never for zero. The count set
    // after the loop is the real one and tells the caller that nothing is selected.
    atom_alloc_array(x->nselected ? x->nselected : 1, ac, av, &alloc);
    for (long i = 0; i < x->nselected; ++i)
        atom_setobj(*av + i, x->selected[i]);
    *ac = x->nselected;
    return ERR_NONE;
}

// Answers through the out pointer rather than the return value. Each view names itself as root,
// which is true of the host.
void view_out_self(test_view *x, void **out)
{
    *out = x;
}

void view_out_tab(test_view *x, void **out)
{
    *out = x->tab;
}

void *view_holder(test_view *x)
{
    return x->holder;
}

void view_setdoc(test_view *, t_object *)
{
    g_log.push_back("setdocwindowview");
}

void view_closesidebar(test_view *)
{
    g_log.push_back("closesidebar");
}

// The tests strip this entry before they compare logs, so they do not depend on how often the side
// bar asks for an update.
void view_commandupdate(test_view *)
{
    g_log.push_back("commandupdate");
}

void *view_hasfocus(test_view *)
{
    return raw(0);
}

void view_setcontained(test_view *x, t_object *, juce::Component *c)
{
    x->component = c;
}

// The window that holds the host, and the application object.
struct test_window {
    t_object ob;
    // Used when the record is a window: the host view it holds. The application object uses the
    // next field instead, so one record serves both classes.
    t_object *assoc;
    t_object *activewindow;
};
t_class *s_window = nullptr, *s_app = nullptr;

void *window_assoc(test_window *x)
{
    return x->assoc;
}

struct test_listener {
    t_object ob;
};
t_class *s_listener = nullptr;

// Lets one message through and drops the rest, so other notifications from the side bar do not
// disturb the log comparisons.
void listener_notify(test_listener *, t_symbol *, t_symbol *msg, void *, void *)
{
    if (msg == S("updateautosavesnapshotstate"))
        g_log.push_back("autosave state");
}

// Each declared type must match the field at its offset, since these attributes are read straight
// from the record.
void add_view_attrs(t_class *c)
{
    class_addattr(c, attr_offset_new("patcher", _sym_object, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(test_view, patcher))));
    class_addattr(c, attr_offset_new("owner", _sym_object, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(test_view, owner))));
    class_addattr(c, attr_offset_new("visible", _sym_char, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(test_view, visible))));
    class_addattr(c, attr_offset_new("presentation", _sym_char, 0, nullptr, nullptr,
                                     static_cast<long>(offsetof(test_view, presentation))));
    class_addattr(c, attr_offset_array_new("rect", _sym_float64, 4, 0, nullptr, nullptr, 0,
                                           static_cast<long>(offsetof(test_view, rect))));
    // Has a getter instead of an offset because the number of boxes varies. With no setter given,
    // tests change the selection through the fixture's select().
    class_addattr(c, attribute_new("selectedboxes", _sym_object, 0, fn_cast<method>(view_selected), nullptr));
}

void register_classes()
{
    // Classes last for the whole process while the suite setup can run again, for instance when
    // the tests are repeated. The view class pointer marks that the work is done.
    if (s_view)
        return;
    s_snapbox = class_new("swtest_snapbox", fn_cast<method>(snapbox_new), fn_cast<method>(box_free),
                          sizeof(snap_box), nullptr, ATOM_VARARGS, 0);
    s_snapbox->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(s_snapbox, 0);
    // Private methods are called with raw arguments and no type check, so each handler's signature
    // must match what the sender passes.
    class_addmethod(s_snapbox, fn_cast<method>(snap_yes), "cansnapshot", ATOM_PRIVATE, 0);
    class_addmethod(s_snapbox, fn_cast<method>(snap_count), "getnumsnapshots", ATOM_PRIVATE, 0);
    class_addmethod(s_snapbox, fn_cast<method>(snap_current), "getcurrentsnapshot", ATOM_PRIVATE, 0);
    class_addmethod(s_snapbox, fn_cast<method>(snap_embed), "getembedsnapshot", ATOM_PRIVATE, 0);
    class_addmethod(s_snapbox, fn_cast<method>(snap_propose), "proposename", ATOM_PRIVATE, 0);
    class_addmethod(s_snapbox, fn_cast<method>(snap_helpname), "helpname", ATOM_PRIVATE, 0);
    class_addmethod(s_snapbox, fn_cast<method>(snap_setcurrent), "setcurrentsnapshot", ATOM_PRIVATE, 0);
    class_addmethod(s_snapbox, fn_cast<method>(snap_raw<k_exportall>), k_exportall, ATOM_PRIVATE, 0);
    class_addmethod(s_snapbox, fn_cast<method>(snap_raw<k_import>), k_import, ATOM_PRIVATE, 0);
    for (const char *m : {"restore", "snapshot", "addsnapshot", "deletesnapshot", "exportsnapshot", "setembedsnapshot"})
        class_addmethod(s_snapbox, fn_cast<method>(snap_typed), m, ATOM_VARARGS, 0);
    class_addattr(s_snapbox, attr_offset_new("snapshotvalid", _sym_long, 0, nullptr, nullptr,
                                             static_cast<long>(offsetof(snap_box, valid))));
    class_addattr(s_snapbox, attr_offset_new("autosavesnapshot", _sym_long, 0, nullptr, nullptr,
                                             static_cast<long>(offsetof(snap_box, autosave))));
    class_register(_sym_box, s_snapbox);
    s_plainbox = class_new("swtest_plainbox", fn_cast<method>(plainbox_new), fn_cast<method>(box_free),
                           sizeof(t_jbox), nullptr, ATOM_VARARGS, 0);
    s_plainbox->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(s_plainbox, 0);
    class_register(_sym_box, s_plainbox);

    // Registered under the name "patcherview", so code that makes a view by that name gets this
    // record and its log entries.
    s_view = class_new("patcherview", fn_cast<method>(view_new), fn_cast<method>(view_free), sizeof(test_view),
                       nullptr, ATOM_VARARGS, 0);
    add_view_attrs(s_view);
    class_addmethod(s_view, fn_cast<method>(view_out_self), "rootpatcherview", ATOM_PRIVATE, 0);
    class_addmethod(s_view, fn_cast<method>(view_out_tab), "currenttabpatcherview", ATOM_PRIVATE, 0);
    class_addmethod(s_view, fn_cast<method>(view_holder), "getholder", ATOM_PRIVATE, 0);
    class_addmethod(s_view, fn_cast<method>(view_setdoc), "setdocwindowview", ATOM_PRIVATE, 0);
    class_addmethod(s_view, fn_cast<method>(view_closesidebar), "closesidebar", ATOM_PRIVATE, 0);
    class_addmethod(s_view, fn_cast<method>(view_commandupdate), "commandupdate", ATOM_PRIVATE, 0);
    class_addmethod(s_view, fn_cast<method>(view_hasfocus), "hasfocus", ATOM_PRIVATE, 0);
    class_addmethod(s_view, fn_cast<method>(view_setcontained), "setcontainedcomponent", ATOM_PRIVATE, 0);
    class_register(_sym_nobox, s_view);

    // The window, application and listener classes are not entered in a namespace. Nothing looks
    // them up by name; the fixture allocates them straight from the class pointers.
    s_window = class_new("swtest_window", nullptr, nullptr, sizeof(test_window), nullptr, 0, 0);
    class_addmethod(s_window, fn_cast<method>(window_assoc), "getassoc", ATOM_PRIVATE, 0);
    s_app = class_new("swtest_app", nullptr, nullptr, sizeof(test_window), nullptr, 0, 0);
    class_addattr(s_app, attr_offset_new("activewindow", _sym_object, 0, nullptr, nullptr,
                                         static_cast<long>(offsetof(test_window, activewindow))));
    s_listener = class_new("swtest_listener", nullptr, nullptr, sizeof(test_listener), nullptr, 0, 0);
    class_addmethod(s_listener, fn_cast<method>(listener_notify), "notify", ATOM_PRIVATE, 0);
}

class snapshotwindow_test : public ::testing::Test {
protected:
    // Order matters: the services and the patcher come up first, then the test classes, then the
    // side bar class that is tested against them.
    static void SetUpTestSuite()
    {
        zov_test::ui_services_init();
        zov_patcher_init();
        register_classes();
        snapshotwindow_initclass();
    }
    void SetUp() override
    {
        g_log.clear();
        patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, S("jpatcher"), 0, nullptr));
        snap1 = newobject_sprintf(patcher, "@zovclass swtest_snapbox @patching_rect 0 0 20 20");
        snap2 = newobject_sprintf(patcher, "@zovclass swtest_snapbox @patching_rect 40 0 20 20");
        plain = newobject_sprintf(patcher, "@zovclass swtest_plainbox @patching_rect 80 0 20 20");
        ASSERT_NE(snap1, nullptr);
        ASSERT_NE(plain, nullptr);
        t_atom p;
        atom_setobj(&p, patcher);
        // The tab and host views show the same patcher. They are separate objects so that a test
        // can change the selection of the tab view alone.
        tab = static_cast<test_view *>(object_new_typed(_sym_nobox, S("patcherview"), 1, &p));
        host = static_cast<test_view *>(object_new_typed(_sym_nobox, S("patcherview"), 1, &p));
        host->tab = &tab->ob;
        window = static_cast<test_window *>(object_alloc(s_window));
        window->assoc = &host->ob;
        host->holder = &window->ob;
        app = static_cast<test_window *>(object_alloc(s_app));
        app->activewindow = &window->ob;
        // The application object is found through this global symbol. The old binding is kept so
        // that TearDown can put it back.
        saved_app = S("zov")->s_thing;
        S("zov")->s_thing = &app->ob;
        listener = static_cast<test_listener *>(object_alloc(s_listener));
        // Making the tab and host views has logged entries too. Without this second clear, the
        // side bar's own view would not be entry 0.
        g_log.clear();
    }
    void TearDown() override
    {
        // A patcher frees its views; these test views it does not know.
        if (sidebar && own_view())
            object_free(own_view());
        // Goes after its view, because own_view() has to ask the side bar for it.
        if (sidebar)
            object_free(sidebar);
        object_free(listener);
        // The symbol is restored before the application object is freed, so it never points at
        // freed memory.
        S("zov")->s_thing = saved_app;
        object_free(app);
        object_free(window);
        // Both views go before the patcher they refer to.
        object_free(host);
        object_free(tab);
        object_free(patcher);
    }
    // The side bar of the host, shown (its list made) and heard.
    void open()
    {
        sidebar = static_cast<t_object *>(object_new(_sym_nobox, S("snapshotwindow"), nullptr, &host->ob));
        ASSERT_NE(sidebar, nullptr);
        // Attached after the side bar is made, so notifications sent during its construction are
        // not heard.
        object_attach_byptr_register(listener, sidebar, _sym_nobox);
        // Tells the list box which view it is now in, as would happen on showing; this is what
        // gets the list made.
        object_method(list(), S("newpatcherview"), own_view());
    }
    // Asks the side bar each time instead of keeping a pointer, because its view can be replaced
    // or freed during a test.
    test_view *own_view() { return reinterpret_cast<test_view *>(object_attr_getobj(sidebar, S("patcherview"))); }
    // Walks the boxes of the side bar's own patcher and picks out the list by class name. Gives
    // null when the side bar has no view.
    t_object *list()
    {
        t_object *p = own_view() ? own_view()->patcher : nullptr;
        t_object *found = nullptr;
        for (t_object *b = p ? jpatcher_get_firstobject(p) : nullptr; b; b = jbox_get_nextobject(b))
            if (object_classname(jbox_get_object(b)) == S("snapshotlistview"))
                found = b;
        return found;
    }
    t_object *shown() { return object_attr_getobj(list(), S("refobject")); }
    std::string title() { return object_attr_getsym(own_view()->patcher, S("title"))->s_name; }
    void select(std::vector<t_object *> boxes)
    {
        // The new selection must be in place before the notification below, since whoever hears it
        // reads the attribute back from the view.
        tab->nselected = static_cast<long>(boxes.size());
        for (size_t i = 0; i < boxes.size(); ++i)
            tab->selected[i] = boxes[i];
        object_notify(tab, _sym_attr_modified, object_attr_get(tab, S("selectedboxes")));
    }
    long command(const char *name) { return object_handlecommand(sidebar, S(name), 0, nullptr, nullptr); }
    bool enabled(const char *name) { return object_commandenabled(sidebar, S(name)) != 0; }

    t_object *patcher = nullptr, *snap1 = nullptr, *snap2 = nullptr, *plain = nullptr;
    test_view *tab = nullptr, *host = nullptr;
    test_window *window = nullptr, *app = nullptr;
    test_listener *listener = nullptr;
    void *saved_app = nullptr;
    t_object *sidebar = nullptr;
};

TEST_F(snapshotwindow_test, makes_a_locked_patcher_with_the_list_in_the_hosts_window)
{
    open();
    EXPECT_EQ(g_log[0], "view made");
    EXPECT_EQ(g_log[1], "setdocwindowview");
    t_object *p = own_view()->patcher;
    EXPECT_EQ(object_attr_getlong(p, S("locked")), 1);
    EXPECT_EQ(object_attr_getsym(p, S("toolbarid")), S("snapshots"));
    EXPECT_EQ(object_attr_getobj(list(), S("owner")), sidebar);
    EXPECT_EQ(object_attr_getobj(own_view(), S("owner")), sidebar);
    // The drawer asks for a view of its own: the first goes.
    g_log.clear();
    // Asking for a view replaces the current one: the log shows one new view, and the returned
    // pointer is the one the side bar now reports.
    auto *v = static_cast<t_object *>(object_method(sidebar, S("makepatcherview"), raw(1)));
    EXPECT_EQ(g_log, std::vector<std::string>{"view made with a second argument"});
    EXPECT_EQ(v, &own_view()->ob);
}

// Exactly one selected box that takes snapshots, else with nothing selected
// the top patcher when the option is on; anything else clears the list.
TEST_F(snapshotwindow_test, follows_the_selection_of_the_observed_view)
{
    open();
    struct {
        std::vector<t_object *> selected;
        bool patcher_option;
        t_object *expected;
        std::string title;
    } cases[] = {
        {{snap1}, true, snap1, "snapbox snapshots"},
        {{snap1, snap2}, true, nullptr, "snapshots"},
        {{plain}, true, nullptr, "snapshots"},
        {{}, true, patcher, "patcher snapshots"},
        {{}, false, nullptr, "snapshots"},
    };
    // The command toggles the option and does not set it, so the test tracks the state itself and
    // sends the command only when a case needs the other one. It starts on.
    bool option = true;
    for (const auto &k : cases) {
        if (option != k.patcher_option) {
            command("sidebarpatchersnapshots");
            option = k.patcher_option;
        }
        // Cleared after a possible toggle, so the single "autosave state" expected below comes
        // from the selection change alone.
        g_log.clear();
        select(k.selected);
        EXPECT_EQ(shown(), k.expected) << k.title;
        EXPECT_EQ(title(), k.title);
        EXPECT_EQ(g_log, std::vector<std::string>{"autosave state"}) << k.title;
    }
    // Turns the option back on with nothing selected. The patcher must appear at once, without a
    // new selection.
    command("sidebarpatchersnapshots");
    EXPECT_EQ(shown(), patcher);
}

TEST_F(snapshotwindow_test, a_box_drag_changes_nothing_until_it_ends)
{
    open();
    select({snap1});
    object_notify(tab, S("startdrag"), nullptr);
    select({snap2});
    // The view already reports the second box, but the list stays on the first. The end of the
    // drag then applies the latest selection with no further selection notice.
    EXPECT_EQ(shown(), snap1);
    object_notify(tab, S("enddrag"), nullptr);
    EXPECT_EQ(shown(), snap2);
}

TEST_F(snapshotwindow_test, a_rename_in_progress_keeps_the_list)
{
    open();
    select({snap1});
    object_attr_setlong(list(), S("selectedsnapshot"), 1);
    // Editing needs a row, so row 1 is selected first and then opened for editing.
    object_attr_setlong(list(), S("rowtoedit"), 1);
    g_log.clear();
    select({snap1});
    // An empty log means that not even the autosave state was announced: selecting the same object
    // again does not refresh the list under the open editor.
    EXPECT_TRUE(g_log.empty());
    select({snap2}); // another object: the list follows
    EXPECT_EQ(shown(), snap2);
}

// Row commands act on the list's selected row; changes to the list run in
// the side bar's undoable context.
TEST_F(snapshotwindow_test, commands_act_on_the_selected_row)
{
    open();
    select({snap1});
    // All cases below rely on this row staying selected, which is why each logged row is 1.
    object_attr_setlong(list(), S("selectedsnapshot"), 1);
    struct {
        const char *command;
        std::vector<std::string> heard;
    } cases[] = {
        {"snapshotwindowrestore", {"restore 1"}},
        {"snapshotwindowsnapshot", {"snapshot 1 [2 772]", "setcurrentsnapshot 1 [2 772]"}},
        {"snapshotwindowdeletesnapshot", {"deletesnapshot 1 [2 772]"}},
        {"snapshotwindowtoggleembedsnapshot", {"setembedsnapshot 1 1"}},
        {"exportsnapshot", {"exportsnapshot 1"}},
        {"exportallsnapshots", {"exportallsnapshots"}},
        {"importsnapshots", {"importsnapshots"}},
        {"closesidebar", {"closesidebar"}},
    };
    for (const auto &k : cases) {
        g_log.clear();
        EXPECT_TRUE(enabled(k.command)) << k.command;
        EXPECT_EQ(command(k.command), ERR_NONE) << k.command;
        std::erase(g_log, "commandupdate");
        EXPECT_EQ(g_log, k.heard) << k.command;
    }
    g_log.clear();
    // Carries no row, so the side bar has to take it from the list; the result equals the restore
    // command.
    object_method(sidebar, S("doubleclicked"));
    EXPECT_EQ(g_log, std::vector<std::string>{"restore 1"});
}

TEST_F(snapshotwindow_test, adding_names_the_new_snapshot_and_selects_the_current_one)
{
    open();
    select({snap1});
    object_attr_setlong(list(), S("selectedsnapshot"), 2);
    // Current row 1 differs from the selected row 2 and the new index 3, so the last check can
    // only pass if the selection moved to the current snapshot.
    reinterpret_cast<snap_box *>(snap1)->current = 1;
    g_log.clear();
    EXPECT_EQ(command("snapshotwindowaddsnapshot"), ERR_NONE);
    std::erase(g_log, "commandupdate");
    EXPECT_EQ(g_log, std::vector<std::string>{"addsnapshot 3 proposed 2 [2 772]"});
    EXPECT_EQ(object_attr_getlong(list(), S("selectedsnapshot")), 1);
}

TEST_F(snapshotwindow_test, row_commands_need_an_object_and_a_row)
{
    open();
    const char *rows[] = {"snapshotwindowrestore", "snapshotwindowsnapshot", "snapshotwindoweditsnapshot",
                          "snapshotwindowtoggleembedsnapshot", "snapshotwindowdeletesnapshot", "exportsnapshot"};
    select({snap1}); // no row selected
    for (const char *c : rows) {
        g_log.clear();
        EXPECT_FALSE(enabled(c)) << c;
        // A disabled command must also fail when sent directly, and the empty log shows that
        // nothing reached the box.
        EXPECT_NE(command(c), ERR_NONE) << c;
        EXPECT_TRUE(g_log.empty()) << c;
    }
    EXPECT_TRUE(enabled("snapshotwindowaddsnapshot"));
    EXPECT_TRUE(enabled("importsnapshots"));
    // The count is changed behind the side bar's back with no notice sent, so the answer must come
    // from asking the box again.
    reinterpret_cast<snap_box *>(snap1)->count = 0;
    EXPECT_FALSE(enabled("exportallsnapshots"));
    // The list now has no object, so even the commands that need no row are off.
    select({plain});
    for (const char *c : {"snapshotwindowaddsnapshot", "importsnapshots", "exportallsnapshots",
                          "autosavesnapshotenabler"})
        EXPECT_FALSE(enabled(c)) << c;
    // Without an editing controller there is nothing to undo here.
    EXPECT_FALSE(enabled("undo"));
    EXPECT_FALSE(enabled("redo"));
    EXPECT_TRUE(enabled("closesidebar"));
}

TEST_F(snapshotwindow_test, the_patcher_option_shows_only_for_patchers)
{
    open();
    struct {
        std::vector<t_object *> selected;
        const char *command;
        long visible;
    } cases[] = {
        {{snap1}, "sidebarpatchersnapshots", 0},
        {{snap1}, "snapshotwindowrestore", 1},
        {{}, "sidebarpatchersnapshots", 1},
        {{plain}, "sidebarpatchersnapshots", 1},
    };
    // The option is hidden only while a snapshot box is shown. With a plain box selected the list
    // is empty and the option stays visible.
    for (const auto &k : cases) {
        select(k.selected);
        EXPECT_EQ(reinterpret_cast<intptr_t>(object_method(sidebar, S("toolbarcommandvisible"), S(k.command))),
                  k.visible)
            << k.command;
    }
    long flag = 0;
    // Two answers are checked: the return value says the command was handled, and the flag says it
    // is enabled.
    EXPECT_EQ(reinterpret_cast<intptr_t>(object_method(sidebar, S("updatecommand"), S("closesidebar"), &flag)), 1);
    EXPECT_EQ(flag, 1);
}

TEST_F(snapshotwindow_test, the_autosave_state_is_the_objects_attribute)
{
    open();
    EXPECT_EQ(reinterpret_cast<intptr_t>(object_method(sidebar, S("getautosavesnapshotstate"))), 0);
    select({snap1});
    object_method(sidebar, S("setautosavesnapshotstate"), raw(1));
    // Reads the box's field directly, which shows that the state was written to the object and not
    // merely kept in the side bar.
    EXPECT_EQ(reinterpret_cast<snap_box *>(snap1)->autosave, 1);
    EXPECT_EQ(reinterpret_cast<intptr_t>(object_method(sidebar, S("getautosavesnapshotstate"))), 1);
}

// The drawer closes the view it was given; the side bar then makes no use
// of it and, freed, does not free it again.
TEST_F(snapshotwindow_test, a_view_freed_elsewhere_is_forgotten)
{
    open();
    select({snap1});
    object_free(own_view());
    EXPECT_EQ(object_attr_getobj(sidebar, S("patcherview")), nullptr);
    // With its view gone, the side bar must get through a selection change without touching the
    // old view or list.
    select({snap2});
    // A fresh view can still be made afterwards. TearDown then frees this one, not the view freed
    // above.
    EXPECT_EQ(object_method(sidebar, S("makepatcherview"), raw(1)) != nullptr, true);
}

}

// The browser controller of a patcher window with a real frame: a command
// asked twice toggles its popup, another one replaces it, with popups off
// the command opens in the browser bar, which the same command hides, and
// the open browser follows the window's active view but not into the side bar.
#include "browsers/window/patcherbrowser.h"
#include "browsers/window/patcherbrowsercontroller.h"
#include "browsers/window/browserbarholder.h"
#include "browsers/window/photogrid.h"
#include "browsers/window/results.h"
#include "tests/browsers/window/browser_classes_fixture.h"
#include "tests/ui/patcherview/view_test_support.h"

#include "app/object/zov_object.h"
#include "app/prefs/preferences.h"
#include "app/interface/jmenu_records.h"
#include "app/prefs/simple_prefs.h"
#include "browsers/categories/browsermodel.h"
#include "browsers/categories/categoryowner.h"
#include "graphics/colortools/clickscreen.h"
#include "graphics/markup/markup.h"
#include "platform/uiboxes/uiboxes.h"
#include "support/interface_colours.h"
#include "support/temp_home.h"
#include "ui/dragdrop/jdrag.h"
#include "ui/popupholder/jpopupholder.h"
#include "ui/toolbar/svgcolor.h"
#include "ui/window/patcher_frame_component.h"

#include <gtest/gtest.h>

namespace {

// The object header comes first, so the memory from object_alloc can be handed round as a plain
// t_object pointer.
struct ctest_owner {
    t_object ob;
};

void owner_filtertab(ctest_owner *, t_dictionary **out)
{
    *out = dictionary_new();
}

// The two numbers are ignored; like the filter table, the answer is a new dictionary with no
// entries, so the browser has an owner to talk to but no items from it.
void owner_ouc(ctest_owner *, long, long, t_dictionary **out)
{
    *out = dictionary_new();
}

// Filled in by SetUpTestSuite before any command is shown, since make_owner allocates from it.
t_class *s_owner_class = nullptr;

// Both symbols are ignored, so browser_ctest and browser_ctest2 get owners of the same class and
// differ only by the command they were asked for under.
t_object *make_owner(t_symbol *, t_symbol *)
{
    return static_cast<t_object *>(object_alloc(s_owner_class));
}

// The table of open browsers is keyed by the address of the view each one serves, cast to a symbol
// pointer because that is the key type of a hashtab. As found starts out null, a view without a
// browser gives null.
t_patcherbrowser *browser_of(t_object *view)
{
    void *found = nullptr;
    hashtab_lookup(patcherbrowser_instances(), reinterpret_cast<t_symbol *>(view), &found);
    return static_cast<t_patcherbrowser *>(found);
}

// Each test gets its own patcher, view, frame and controller, while classes, owners, menus and the
// temporary home are made once for the suite. The tests drive the controller through show and
// check the result through browser_of, active and the frame.
class patcherbrowsercontroller_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Made before anything else is initialised, so that the preferences read and written later
        // already see the temporary home.
        home = new zov_test::temp_home;
        zov_test::editor_views_init();
        zov_test::browser_classes_init();
        browserbarholder_initclass();
        // The class needs its methods added before it is registered, and has to exist before a
        // creator that allocates from it can run.
        t_class *c = class_new("ctest_categoryowner", nullptr, nullptr, sizeof(ctest_owner), nullptr, 0);
        class_addmethod(c, fn_cast<method>(owner_filtertab), "filtertab", ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(owner_ouc), "ouc_dictionary", ATOM_PRIVATE, 0);
        class_register(_sym_nobox, c);
        s_owner_class = c;
        m_obj_init(); // the preferences ("popupbrowserbar")
        categoryowner_addcreator(gensym("browser_ctest"), make_owner);
        categoryowner_addcreator(gensym("browser_ctest2"), make_owner);
        jmenu_init();
        // Only browser_ctest gets a menu command, the one whose tick menu_state reads;
        // browser_ctest2 has an owner but no menu command here.
        jcommand_new(gensym("browser_ctest"), gensym("browser_ctest"), gensym("zov"), nullptr, nullptr, nullptr,
                     nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr);
    }
    static void TearDownTestSuite() { delete home; }
    void SetUp() override
    {
        // Set for every test, because one of them turns popups off and does not turn them on
        // again.
        preferences_setchar("popupbrowserbar", 1);
        patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
        t_atom a;
        // The view takes its patcher as its single creation argument, so the patcher has to be
        // made first.
        atom_setobj(&a, patcher);
        v = static_cast<t_patcherview *>(object_new_typed(_sym_nobox, gensym("patcherview"), 1, &a));
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use v, frame
        // and controller without checking them again.
        ASSERT_NE(v, nullptr);
        frame = v->patcherframe;
        ASSERT_NE(frame, nullptr);
        controller = frame->browserController();
        ASSERT_NE(controller, nullptr);
    }
    void TearDown() override
    {
        // The patcher is the only object freed here; events are then pumped for a while so that
        // work still queued runs before the next test builds its window.
        object_free(patcher);
        zov_test::pump_for(50);
    }
    // Gives 1 when a browser was opened and 0 both when an open one was toggled off and when
    // nothing could be opened, so the tests pair the result with browser_of.
    long show(const char *command)
    {
        return patcherbrowser_show(controller, &v->ob, gensym("box"), gensym(command));
    }
    // The flag travels as a pointer because object_method passes its arguments untyped.
    t_symbol *active(long flag = 0)
    {
        return static_cast<t_symbol *>(object_method(controller, gensym("getactivecommand"), reinterpret_cast<void *>(flag)));
    }

    static inline zov_test::temp_home *home = nullptr;
    t_object *patcher = nullptr;
    t_patcherview *v = nullptr;
    PatcherFrameComponent *frame = nullptr;
    t_object *controller = nullptr;
};

TEST_F(patcherbrowsercontroller_test, the_same_command_twice_toggles_the_popup)
{
    // The popup path needs both: the preference on and no browser bar already showing.
    ASSERT_EQ(preferences_getchar("popupbrowserbar"), 1);
    ASSERT_FALSE(frame->isBrowserBarVisible());
    EXPECT_EQ(show("browser_ctest"), 1);
    t_patcherbrowser *w = browser_of(&v->ob);
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->inbar);
    // The click screen is there only as long as the popup is, which is checked again after the
    // second call.
    EXPECT_NE(frame->getClickScreen(), nullptr);
    EXPECT_EQ(active(), gensym("browser_ctest"));
    EXPECT_EQ(show("browser_ctest"), 0);
    EXPECT_EQ(browser_of(&v->ob), nullptr);
    EXPECT_EQ(frame->getClickScreen(), nullptr);
    EXPECT_EQ(active(), gensym(""));
    // A command without an owner opens nothing.
    EXPECT_EQ(show("browser_none"), 0);
}

TEST_F(patcherbrowsercontroller_test, another_command_replaces_the_open_window)
{
    ASSERT_EQ(show("browser_ctest"), 1);
    t_patcherbrowser *first = browser_of(&v->ob);
    // One call is enough: a different command does not count as a toggle, so it returns 1 and the
    // view's entry in the table now leads to the new browser.
    ASSERT_EQ(show("browser_ctest2"), 1);
    t_patcherbrowser *second = browser_of(&v->ob);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->command, gensym("browser_ctest2"));
    EXPECT_EQ(active(), gensym("browser_ctest2"));
    EXPECT_EQ(second->previous, nullptr);
    // A click outside the popup closes it.
    object_method(second, gensym("clickinscreen"));
    EXPECT_EQ(browser_of(&v->ob), nullptr);
    EXPECT_EQ(active(), gensym(""));
}

TEST_F(patcherbrowsercontroller_test, without_popups_the_command_opens_the_bar_and_hides_it_again)
{
    // Has to come before show, which picks between popup and bar as it opens the browser.
    preferences_setchar("popupbrowserbar", 0);
    EXPECT_EQ(show("browser_ctest"), 1);
    EXPECT_TRUE(frame->isBrowserBarVisible());
    t_patcherbrowser *w = browser_of(&v->ob);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->inbar);
    // A browser in the bar is opened without a click screen, unlike the popup.
    EXPECT_EQ(frame->getClickScreen(), nullptr);
    // A click elsewhere leaves a window in the bar.
    object_method(w, gensym("clickinscreen"));
    EXPECT_EQ(browser_of(&v->ob), w);
    EXPECT_EQ(show("browser_ctest"), 0);
    EXPECT_FALSE(frame->isBrowserBarVisible());
    EXPECT_EQ(browser_of(&v->ob), nullptr);
}

}

namespace {

// Another view of the same window: it answers its window and nothing else.
struct ctest_view {
    t_object ob;
    // Borrowed from the fixture's view; freeing this object leaves the window alone.
    t_object *wind;
};

void ctest_view_getwind(ctest_view *x, t_object **out)
{
    *out = x->wind;
}

t_object *new_view_in(t_object *wind)
{
    // The static initialiser registers the class on the first call only, so later calls just
    // allocate. The caller frees the view.
    static t_class *c = [] {
        t_class *k = class_new("ctest_view", nullptr, nullptr, sizeof(ctest_view), nullptr, 0);
        class_addmethod(k, fn_cast<method>(ctest_view_getwind), "getwind", ATOM_PRIVATE, 0);
        class_register(_sym_nobox, k);
        return k;
    }();
    auto *x = static_cast<ctest_view *>(object_alloc(c));
    x->wind = wind;
    return &x->ob;
}

// The window's focus moving to another of its views takes the open browser
// along, unless the view is the one the side bar shows.
TEST_F(patcherbrowsercontroller_test, the_browser_follows_the_active_view_but_not_into_the_side_bar)
{
    auto *app = static_cast<t_object *>(gensym("zov")->s_thing);
    ASSERT_NE(app, nullptr);
    t_object *wind = nullptr;
    object_method(&v->ob, gensym("getwind"), &wind);
    ASSERT_NE(wind, nullptr);
    // Its activeview is how a view is marked as the side bar's.
    t_object *drawer = object_attr_getobj(&v->ob, gensym("drawercontroller"));
    ASSERT_NE(drawer, nullptr);
    const struct {
        const char *name;
        bool indrawer;
    } cases[] = {{"a view of the window", false}, {"the side bar's view", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(show("browser_ctest"), 1);
        t_patcherbrowser *w = browser_of(&v->ob);
        ASSERT_NE(w, nullptr);
        t_object *other = new_view_in(wind);
        // Done before the focus moves, so the view is already known as the side bar's when the
        // window becomes active.
        if (c.indrawer)
            object_attr_setobj(drawer, gensym("activeview"), other);
        // The window gets its new target first and is made active after that, so the target is in
        // place when the activation is handled.
        object_attr_setobj(wind, gensym("commandtarget"), other);
        object_attr_setobj(app, gensym("activewindow"), wind);
        // In the first case the same browser w moves from the key of v to that of other; in the
        // second it stays under v and other has none.
        EXPECT_EQ(browser_of(&v->ob), c.indrawer ? w : nullptr);
        EXPECT_EQ(browser_of(other), c.indrawer ? nullptr : w);
        // Back to the window's own view, which the browser follows again; then toggled off.
        object_attr_setobj(drawer, gensym("activeview"), nullptr);
        object_attr_setobj(wind, gensym("commandtarget"), &v->ob);
        object_attr_setobj(app, gensym("activewindow"), wind);
        EXPECT_EQ(browser_of(&v->ob), w);
        // A result of 0 shows that the controller still counts the browser as open for v after the
        // round trip.
        EXPECT_EQ(show("browser_ctest"), 0);
        EXPECT_EQ(browser_of(&v->ob), nullptr);
        object_attr_setobj(app, gensym("activewindow"), nullptr);
        // By now neither the side bar nor the window's command target points at this view, so it
        // can go.
        object_free(other);
    }
}

}

namespace {

t_atom_long menu_state(const char *command)
{
    // Starts at -1 so that a lookup which writes nothing is not mistaken for unticked, 0, or
    // ticked, 1.
    t_atom_long state = -1;
    jmenu_command_getstate(gensym(command), &state);
    return state;
}

// The command's menu item is ticked while its window shows, and no longer
// once the window's view is hidden or its patcher goes.
TEST_F(patcherbrowsercontroller_test, the_menu_item_is_unticked_when_the_window_hides_or_its_patcher_goes)
{
    const struct {
        const char *name;
        // Lambdas without captures convert to this plain function pointer, so each case carries
        // its own way of ending the window.
        void (*end)(t_patcherbrowser *);
    } cases[] = {
        {"the view hidden", [](t_patcherbrowser *w) { object_attr_setlong(w->windowview, gensym("visible"), 0); }},
        {"the patcher freed", [](t_patcherbrowser *w) { object_free(w->windowpatcher); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(show("browser_ctest"), 1);
        t_patcherbrowser *w = browser_of(&v->ob);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(menu_state("browser_ctest"), 1);
        c.end(w);
        EXPECT_EQ(menu_state("browser_ctest"), 0);
        // The same command toggles a hidden window off and replaces one whose patcher went.
        if (show("browser_ctest") == 1)
            show("browser_ctest");
        // With the view hidden, the first show returns 0 and closes the browser; with the patcher
        // freed, it returns 1 and the second show closes the replacement. Both cases thus end with
        // no browser.
        EXPECT_EQ(browser_of(&v->ob), nullptr);
    }
}

}

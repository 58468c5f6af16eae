// The reference side bar in a patcher window's drawer, as drawn: a patcher
// of the code-generating compiler's name space bound to a dictionary shows
// the heading, the operator list and the framed details area; selecting and
// deselecting a box keeps the list on screen and fills the history.
#include "tests/graphics/draw/golden_compare.h"
#include "tests/ui/patcherview/view_test_support.h"
#include "tests/ui/window/program_look.h"
#include "tests/ui/toolbar/toolbar_item_fixture.h"

#include "database/docs/refbarwindow.h"
#include "graphics/markup/markup.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "platform/uiboxes/uiboxes.h"
#include "support/interface_colours.h"
#include "support/patcher_fixture.h"
#include "support/search_path.h"
#include "ui/patcherview/component/patcher_component.h"
#include "ui/patcherview/patcherview.h"
#include "ui/sidebars/drawercontroller.h"
#include "ui/sidebars/gui/refbar.h"
#include "ui/toolbar/patcher_toolbar_item_component.h"
#include "ui/window/patcher_frame_component.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class_commands.h"
#include "zov/dictionary_text.h"
#include "zov/jbox.h"
#include "zov/jmenu.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <string>

namespace {

using namespace zov_test;

// Symbols are compared by pointer in the checks below, which relies on gensym giving the same
// pointer for equal text.
t_symbol *S(const char *s)
{
    return gensym(s);
}

// Stands in for the application object: the windows set its active window.
struct test_app {
    // Stays the first member: app_new casts the allocated object to test_app and hands back the
    // address of this header as the object.
    t_object ob;
    // Reached through the byte offset registered in app_new, so SetUp can set it by attribute name
    // without knowing the struct.
    t_object *activewindow;
};

// The class is built once, on the first call, by the initialiser of the static; later calls only
// allocate. SetUp runs this for each test, so registering the class outside the static would
// repeat it. The caller frees the result.
t_object *app_new()
{
    static t_class *c = [] {
        t_class *k = class_new("refbarview_app", nullptr, nullptr, sizeof(test_app), nullptr, 0, 0);
        class_addattr(k, attr_offset_new("activewindow", _sym_object, 0, nullptr, nullptr,
                                         static_cast<long>(offsetof(test_app, activewindow))));
        return k;
    }();
    auto *x = static_cast<test_app *>(object_alloc(c));
    x->activewindow = nullptr;
    return &x->ob;
}

// Classes and the program look are set up once for the suite, while each test gets its own
// application, operator dictionary, patcher and view. The application and the dictionary are bound
// to global symbols, so whatever SetUp binds TearDown has to unbind.
class refbarwindow_view_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        copy_icons_beside_program();
        editor_views_init();
        toolbar_suite_init();
        // A failed ASSERT returns from this function at once, so the search path, the look and the
        // box classes below would not be set up.
        ASSERT_EQ(jmenu_interface_fromfile("zovinterface.json", folder_id(shipped_interfaces_folder())), ERR_NONE);
        search_path_set({std::string(std::getenv("ZOV_TEST_SOURCE_DIR")) + "/app/data/icons"});
        use_program_look();
        uiboxes_initclasses();
        markup_initclass();
        refbar_initclass();
        refbarwindow_initclass();
        drawercontroller_initclass();
    }
    static void TearDownTestSuite() { drop_program_look(); }
    void SetUp() override
    {
        app = app_new();
        S("zov")->s_thing = app;
        // Two groups, of three and two operators. The first test counts the sections and the items
        // of the first one, so its numbers change with this text.
        operators = dictionary_fromjson(R"({ "math" : { "abs" : { }, "ceil" : { }, "floor" : { } },
                                              "trigonometry" : { "cos" : { }, "sin" : { } } })");
        // The name has to match the name space given to the patcher below. The symbol only points
        // at the dictionary; the fixture keeps it and frees it in TearDown.
        S("dsp.tarn")->s_thing = reinterpret_cast<t_object *>(operators);
        patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, S("jpatcher"), 0, nullptr));
        // Made before the name space changes: the class is an ordinary box's.
        box = newobject_sprintf(patcher, "@zovclass comment @patching_rect 20 20 80 20");
        object_attr_setsym(patcher, S("classnamespace"), S("dsp.tarn"));
        object_method(patcher, _sym_vis);
        // The view is asked for only after the queue and the event loop have run, so that work
        // deferred by showing the patcher is done first.
        pump_low_priority_queue();
        pump_for(100);
        view = reinterpret_cast<t_patcherview *>(jpatcher_get_firstview(patcher));
        if (view)
            object_attr_setobj(app, S("activewindow"), view->holder);
    }
    // The patcher goes first, and the pumping lets work it left in the queue run while the
    // dictionary and the application still exist. Each symbol is cleared before its object is
    // freed, so neither name is left pointing at freed memory.
    void TearDown() override
    {
        object_free(patcher);
        pump_low_priority_queue();
        pump_for(50);
        S("dsp.tarn")->s_thing = nullptr;
        object_free(operators);
        S("zov")->s_thing = nullptr;
        object_free(app);
    }
    t_object *controller() const { return view ? view->drawercontroller : nullptr; }
    // Reads the attribute afresh on each call, so a side view that has been replaced in the
    // meantime is noticed. Hold the result only as long as the side bar is known to stay.
    t_patcherview *side_view() const
    {
        return reinterpret_cast<t_patcherview *>(object_attr_getobj(controller(), S("activeview")));
    }
    // Opens the side bar the way a user does, by clicking the toolbar item, and then lets the
    // deferred work run. A failed ASSERT here leaves only this helper, not the calling test, which
    // is why the callers check the side view or its owner again.
    void open_sidebar()
    {
        auto *frame = view ? view->patcherframe : nullptr;
        ASSERT_NE(frame, nullptr);
        // The cast gives null both for a missing item and for one of another type, so the single
        // check below covers both.
        auto *item = dynamic_cast<PatcherToolbarItemComponent *>(
            frame->getToolbarItemForCommand(S("openreferencesidebar")));
        ASSERT_NE(item, nullptr);
        item->clicked();
        pump_low_priority_queue();
        pump_for(100);
    }
    // Walks the side patcher's boxes and returns the first one of the class, or null when there is
    // no side view or no such box. Further boxes of the same class are not seen.
    t_object *side_box(const char *classname)
    {
        t_patcherview *side = side_view();
        for (t_object *b = side ? jpatcher_get_firstobject(side->patcher) : nullptr; b; b = jbox_get_nextobject(b))
            if (jbox_get_zovclass(b) == S(classname))
                return b;
        return nullptr;
    }
    // Sets the selection of the main patcher's view, not of the side bar. A null box is sent as a
    // list of length zero, which clears the selection.
    void select(t_object *b)
    {
        t_atom a;
        atom_setobj(&a, b);
        object_attr_setvalueof(&view->ob, S("selectedboxes"), b ? 1 : 0, &a);
        pump_for(50);
    }

    t_object *app = nullptr;
    t_dictionary *operators = nullptr;
    t_object *patcher = nullptr;
    // Lives in the patcher and is not freed on its own in TearDown.
    t_object *box = nullptr;
    // Null when the patcher has no view after SetUp. The helpers check for that, and each test
    // asserts it before anything else.
    t_patcherview *view = nullptr;
};

TEST_F(refbarwindow_view_test, a_tarn_patcher_shows_its_operator_list)
{
    ASSERT_NE(view, nullptr);
    open_sidebar();
    t_patcherview *side = side_view();
    ASSERT_NE(side, nullptr);
    ASSERT_NE(side->owner, nullptr);
    EXPECT_EQ(object_classname(side->owner), S("refbarwindow"));
    EXPECT_EQ(object_attr_getsym(side->patcher, S("title")), S("Operators"));
    EXPECT_EQ(object_attr_getsym(side->patcher, S("toolbarid")), S("refbar"));
    t_object *heading = side_box("comment");
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(object_attr_getsym(heading, S("text")), S("operator list"));
    auto *list = reinterpret_cast<t_refbar *>(side_box("refbar"));
    ASSERT_NE(list, nullptr);
    // Fatal, because the next line indexes the first section.
    ASSERT_EQ(list->sections->size(), 2u);
    EXPECT_EQ((*list->sections)[0].items.size(), 3u);
    ASSERT_NE(side_box("markup"), nullptr);
    ASSERT_NE(side_box("panel"), nullptr);
    // The boxes fill the side bar's view: the list down to the details.
    t_rect r{0, 0, 0, 0}, l{0, 0, 0, 0}, d{0, 0, 0, 0};
    object_attr_get_rect(&side->ob, _sym_rect, &r);
    jbox_get_patching_rect(&list->box.b_ob, &l);
    jbox_get_patching_rect(side_box("markup"), &d);
    // The heights are fixed distances from the bottom of the view. In a view 600 high the list has
    // to be 447 high and the details have to start at 481, whatever size the drawer gives it.
    EXPECT_EQ(l.width, r.width);
    EXPECT_EQ(l.height, r.height - 153);
    EXPECT_EQ(d.y, r.height - 119);
    ASSERT_NE(side->patchercomponent, nullptr);
    // Lets pending layout and drawing finish before the picture is taken.
    pump_for(100);
    expect_matches_golden(side->patchercomponent->createComponentSnapshot(side->patchercomponent->getLocalBounds(),
                                                                           true, 1.0f),
                          source_folder("tests/database/docs/golden"), "reference_sidebar_operators");
}

// Follows the history through the enabled state of the commands: nothing to go back to at first,
// back available after a selection, forward available after stepping back.
TEST_F(refbarwindow_view_test, selecting_a_box_keeps_the_list_and_steps_back)
{
    ASSERT_NE(view, nullptr);
    open_sidebar();
    // The side view's owner is the object that answers the side bar's commands, so the rest of the
    // test talks to it directly.
    t_object *sidebar = side_view() ? side_view()->owner : nullptr;
    ASSERT_NE(sidebar, nullptr);
    t_object *list = side_box("refbar");
    EXPECT_FALSE(object_commandenabled(sidebar, S("refbar_back")));
    select(box);
    EXPECT_TRUE(object_commandenabled(sidebar, S("refbar_ref")));
    EXPECT_FALSE(object_commandenabled(sidebar, S("refbar_help")));
    EXPECT_TRUE(object_commandenabled(sidebar, S("refbar_back")));
    // Compares box pointers, so a list rebuilt with the same contents would fail. After the
    // deselection below only the presence of a list is checked.
    EXPECT_EQ(side_box("refbar"), list) << "the operator list stays";
    select(nullptr);
    EXPECT_FALSE(object_commandenabled(sidebar, S("refbar_ref")));
    EXPECT_NE(side_box("refbar"), nullptr);
    object_handlecommand(sidebar, S("refbar_back"), 0, nullptr, nullptr);
    EXPECT_TRUE(object_commandenabled(sidebar, S("refbar_fwd")));
}

}

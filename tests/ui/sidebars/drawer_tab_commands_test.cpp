// A patcher window of the development build with the shipped toolbars: the
// right toolbar's tab buttons switch the drawer between its side bars, the
// chosen side bar's view is what the drawer holds, and a second click on
// the open tab closes the drawer.
#include "tests/ui/patcherview/view_test_support.h"
#include "tests/ui/toolbar/toolbar_item_fixture.h"

#include "database/docs/refbarwindow.h"
#include "parameters/parameter_hub.h"
#include "graphics/rectbar/rectbar.h"
#include "platform/uiboxes/uiboxes.h"
#include "projects/lessons/lesson.h"
#include "projects/lessons/lessonbrowser.h"
#include "projects/lessons/lessonlistbox.h"
#include "support/interface_colours.h"
#include "support/patcher_fixture.h"
#include "support/search_path.h"
#include "ui/console/viewer/viewer_classes.h"
#include "ui/console/zovwindow.h"
#include "ui/inspector/gui/inspector_box.h"
#include "ui/patcherview/component/patcher_component.h"
#include "ui/patcherview/patcherview.h"
#include "ui/sidebars/drawercontroller.h"
#include "ui/sidebars/gui/refbar.h"
#include "ui/sidebars/gui/snapshotwindow.h"
#include "ui/toolbar/patcher_toolbar_item_component.h"
#include "ui/window/drawer_component.h"
#include "ui/window/patcher_frame_component.h"
#include "zov/attr.h"
#include "zov/class_commands.h"
#include "zov/jbox.h"
#include "zov/jmenu.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/parameter_map.h"
#include "zov/symbol.h"
#include "zov/utils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using namespace zov_test;

t_symbol *S(const char *s)
{
    return gensym(s);
}

class drawer_tab_commands_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        copy_icons_beside_program();
        editor_views_init();
        toolbar_suite_init();
        ASSERT_EQ(jmenu_interface_fromfile("zovinterface.json", folder_id(shipped_interfaces_folder())), ERR_NONE);
        search_path_set({std::string(std::getenv("ZOV_TEST_SOURCE_DIR")) + "/app/data/icons"});
        zovwindow_initclass();
        zovviewer_initclasses();
        jinspector_initclass();
        refbar_initclass();
        refbarwindow_initclass();
        snapshotwindow_initclass();
        uiboxes_initclasses();
        lesson_initclass();
        rectbar_initclass();
        lessonlist_initclass();
        lessonbrowser_initclass();
        parameter_map_window_initclass();
        drawercontroller_initclass();
    }
    void SetUp() override
    {
        patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, S("jpatcher"), 0, nullptr));
        object_method(patcher, _sym_vis);
        pump_low_priority_queue();
        pump_for(100);
        view = reinterpret_cast<t_patcherview *>(jpatcher_get_firstview(patcher));
        // The Mappings tab is there for a patcher with parameters.
        parameter_get_hub_for_patcher(patcher, 1);
    }
    void TearDown() override
    {
        object_free(patcher);
        pump_low_priority_queue();
        pump_for(50);
    }
    PatcherFrameComponent *frame() const { return view ? view->patcherframe : nullptr; }
    t_object *controller() const { return view ? view->drawercontroller : nullptr; }
    t_symbol *open_tab() const { return object_attr_getsym(controller(), S("activeviewname")); }
    // The side bar's view the controller shows, as a patcher view.
    t_patcherview *active_view() const
    {
        return reinterpret_cast<t_patcherview *>(object_attr_getobj(controller(), S("activeview")));
    }
    // Clicks the right toolbar's button of the command, as a user would.
    void click(const char *command)
    {
        auto *item = dynamic_cast<PatcherToolbarItemComponent *>(frame()->getToolbarItemForCommand(S(command)));
        ASSERT_NE(item, nullptr) << command;
        item->clicked();
        pump_low_priority_queue();
        pump_for(50);
    }
    bool ticked(const char *command)
    {
        object_commandenabled(&view->ob, S(command));
        t_atom_long state = 0;
        jmenu_command_getstate(S(command), &state);
        return state != 0;
    }

    t_object *patcher = nullptr;
    t_patcherview *view = nullptr;
};

TEST_F(drawer_tab_commands_test, each_tab_button_shows_its_side_bar_in_the_drawer)
{
    ASSERT_NE(frame(), nullptr);
    ASSERT_NE(controller(), nullptr);
    const struct {
        const char *command;
        const char *tab;
        const char *toolbarid; // of the side bar's patcher
        const char *owner;     // the side bar object owning the view
    } cases[] = {
        {"openinspectorsidebar", "Inspector", "inspector", "inspectorcontroller"},
        {"openreferencesidebar", "Reference", "refbar", "refbarwindow"},
        {"openzovwindowsidebar", "Zov", "sidebarzovwindow", "zovwindowcontroller"},
        {"openlessonssidebar", "Lessons", "lessonbrowser", "lessonbrowser"},
        {"opensnapshotssidebar", "Snapshots", "snapshots", "snapshotwindow"},
        {"showmappings", "Mappings", "mappings", "parameter_map_window"},
        {"showsidebarsearch", "Search", "", "sidebarsearch"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.command);
        click(c.command);
        EXPECT_TRUE(frame()->isDrawerOpen());
        EXPECT_EQ(open_tab(), S(c.tab));
        t_patcherview *side = active_view();
        ASSERT_NE(side, nullptr);
        ASSERT_NE(side->patcher, nullptr);
        EXPECT_EQ(object_attr_getsym(side->patcher, S("toolbarid")), S(c.toolbarid));
        ASSERT_NE(side->owner, nullptr);
        EXPECT_EQ(object_classname(side->owner), S(c.owner));
        // The drawer holds the side bar's own frame, its patcher component inside.
        ASSERT_NE(frame()->getDrawer(), nullptr);
        EXPECT_EQ(frame()->getDrawer()->getContentComponent(), side->patcherframe);
        ASSERT_NE(side->patchercomponent, nullptr);
        EXPECT_TRUE(frame()->getDrawer()->isParentOf(side->patchercomponent));
        EXPECT_TRUE(side->patchercomponent->isShowing());
        EXPECT_TRUE(ticked(c.command));
        for (const auto &other : cases) {
            if (&other != &c) {
                EXPECT_FALSE(ticked(other.command)) << other.command;
            }
        }
    }
}

TEST_F(drawer_tab_commands_test, the_open_tab_button_closes_the_drawer_and_another_switches_it)
{
    click("openzovwindowsidebar");
    t_patcherview *console = active_view();
    ASSERT_NE(console, nullptr);
    EXPECT_EQ(object_attr_getsym(console->patcher, S("title")), S("zov console")) << "a side bar's title";
    click("openzovwindowsidebar");
    EXPECT_FALSE(frame()->isDrawerOpen());
    EXPECT_FALSE(ticked("openzovwindowsidebar"));
    // Opened again, the console is the same one.
    click("openzovwindowsidebar");
    EXPECT_TRUE(frame()->isDrawerOpen());
    EXPECT_EQ(active_view(), console);
    click("opensnapshotssidebar");
    EXPECT_TRUE(frame()->isDrawerOpen());
    EXPECT_EQ(open_tab(), S("Snapshots"));
    EXPECT_FALSE(console->patchercomponent->isShowing()) << "the console went out of the drawer";
    EXPECT_EQ(console->visible, 0);
}

// The console in the drawer works for the window's patcher and knows the
// window's root view once it is in the drawer.
TEST_F(drawer_tab_commands_test, the_console_in_the_drawer_knows_its_window)
{
    click("openzovwindowsidebar");
    t_patcherview *console = active_view();
    ASSERT_NE(console, nullptr);
    t_object *c = console->owner;
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(object_classname(c), S("zovwindowcontroller"));
    EXPECT_EQ(object_attr_getobj(c, S("rootpatcherview")), &view->ob);
    EXPECT_EQ(object_attr_getobj(c, S("rootpatcher")), patcher);
    EXPECT_EQ(object_attr_getobj(c, S("patcherview")), &console->ob);
}

// A tab registered later (a side-bar extension's, say) gets a command of
// its own that opens through the controller.
TEST_F(drawer_tab_commands_test, a_registered_tab_command_opens_its_tab)
{
    drawercontroller_addtabcommand(S("drawertest_snapshots_again"), gensym_tr("Snapshots"));
    object_handlecommand(&view->ob, S("drawertest_snapshots_again"), 0, nullptr, nullptr);
    pump_for(50);
    EXPECT_TRUE(frame()->isDrawerOpen());
    EXPECT_EQ(open_tab(), S("Snapshots"));
    EXPECT_TRUE(ticked("opensnapshotssidebar"));
    object_handlecommand(&view->ob, S("drawertest_snapshots_again"), 0, nullptr, nullptr);
    EXPECT_FALSE(frame()->isDrawerOpen());
}

}

// The browser commands' enablers follow the file database: off while it is
// not running, on once its index is ready; the unlocked form stays off in a
// locked view unless the view overrides the lock. Text for the side bar's
// search reaches the search field of the window's toolbar.
#include "tests/ui/patcherview/view_test_support.h"
#include "support/temp_home.h"
#include "support/zovdb_fixture.h"
#include "ui/patcherview/patcherview_internal.h"

#include "app/interface/jtoolbar.h"
#include "ui/toolbar/items/toolbarsearchbar.h"
#include "ui/toolbar/patcher_toolbar_item_component.h"
#include "ui/window/patcher_frame_component.h"
#include "zov/db.h"

#include <gtest/gtest.h>

using namespace patcherview_detail;

namespace {

// The temporary home is made before the editor classes are set up and outlives the file database,
// which is closed first in the tear-down. The database isn't closed between tests, so one that
// starts it leaves it running for those after it.
class patcherview_commands_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        home = new zov_test::temp_home;
        zov_test::editor_views_init(0x01);
    }
    static void TearDownTestSuite()
    {
        zovdb_free();
        delete home;
    }
    view *make(t_object *patcher) { return reinterpret_cast<view *>(zov_test::windowless_view(patcher)); }

    static inline zov_test::temp_home *home = nullptr;
};

TEST_F(patcherview_commands_test, the_browser_enablers_follow_the_file_database)
{
    auto *patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
    view *v = make(patcher);
    t_symbol *cmd = gensym("browsetenzo");
    // Holds only while nothing in this process has started the database yet; a test that starts it
    // earlier would break this one.
    ASSERT_EQ(zovdb_getstate(), -1);
    EXPECT_EQ(patcherview_browser_enable(v, cmd), 0);

    ASSERT_TRUE(zov_test::zovdb_start());
    ASSERT_EQ(zovdb_getstate(), 1);
    const struct {
        // The first enabler ignores the lock, so it is 1 in each row. The second needs an unlocked
        // view or the override: locked 1 with override 0 gives 0, locked 1 with override 1 gives
        // 1.
        char locked, override;
        long any, unlocked;
    } rows[] = {{0, 0, 1, 1}, {1, 0, 1, 0}, {1, 1, 1, 1}};
    for (const auto &r : rows) {
        v->locked = r.locked;
        v->overridelockedcommandenable = r.override;
        // The flags are chars; without the casts a failure message would print them as unreadable
        // control characters.
        EXPECT_EQ(patcherview_browser_enable(v, cmd), r.any) << int(r.locked) << int(r.override);
        EXPECT_EQ(patcherview_browser_unlocked_enable(v, cmd), r.unlocked) << int(r.locked) << int(r.override);
    }
    object_free(v);
    object_free(patcher);
}

TEST_F(patcherview_commands_test, the_search_text_reaches_the_toolbars_search_field)
{
    // The order matters: the control names the search bar class, and the toolbar names the
    // control.
    toolbarsearchbar_initclass();
    jcontrol_new(gensym("sidebarsearchbar"), gensym("sidebarsearchbar"), gensym("toolbarsearchbar"), gensym("update"),
                 gensym("owner"), 160, 0, 0, 1, 160, gensym(""), nullptr, 0, gensym(""), nullptr);
    t_atom item;
    atom_setsym(&item, gensym("sidebarsearchbar"));
    jtoolbar_new(gensym("pvctest_searching"), 1, &item);
    jtoolbar_new(gensym("pvctest_plain"), 0, nullptr);
    auto *patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
    t_atom a;
    atom_setobj(&a, patcher);
    // Unlike make(), this view gets a window frame, and the frame holds the toolbar that the text
    // has to reach.
    auto *v = static_cast<view *>(object_new_typed(_sym_nobox, gensym("patcherview"), 1, &a));
    ASSERT_NE(v->patcherframe, nullptr);
    const struct {
        const char *toolbar;
        long reached;
    } rows[] = {{"pvctest_plain", 0}, {"pvctest_searching", 1}};
    // The toolbar with the search field comes last, so it is still in place when the field is
    // looked up after the loop.
    for (const auto &r : rows) {
        object_attr_setsym(&v->ob, gensym("toolbarid"), gensym(r.toolbar));
        // Brings the frame's toolbar in line with the new toolbarid before the text is sent. A
        // result of 0 means that the toolbar had no field to take it.
        v->patcherframe->toolbarChanged();
        EXPECT_EQ(patcherview_setsearchbartext(v, "metro"), r.reached) << r.toolbar;
    }
    // The way down to the text: the toolbar's entry for the command, the control inside it, then
    // that control's editor. A wrong type at either cast gives null and stops the test.
    auto *entry = dynamic_cast<PatcherToolbarItemComponent *>(
        v->patcherframe->getToolbarItemForCommand(gensym("sidebarsearchbar")));
    ASSERT_NE(entry, nullptr);
    auto *field = dynamic_cast<ToolbarSearchBarComponent *>(entry->getControlComponent());
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->getEditor().getEditor().getText(), "metro");
    object_free(v);
    object_free(patcher);
}

}

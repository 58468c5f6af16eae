// A banged browser extension in real patcher views: its page belongs to the
// patcher, so its command is enabled in a locked view as in an unlocked one
// while the file database runs (the file browsers' own commands stay off
// while locked); and the box's "open" follows its window's browser bar.
#include "browsers/categories/categoryowner.h"

#include "app/object/zov_object.h"
#include "app/prefs/preferences.h"
#include "browsers/window/browserbarholder.h"
#include "support/console_capture.h"
#include "support/path_helpers.h"
#include "support/shipped_icons.h"
#include "support/temp_home.h"
#include "support/zovdb_fixture.h"
#include "tests/browsers/window/browser_classes_fixture.h"
#include "tests/ui/patcherview/view_test_support.h"
#include "ui/patcherview/patcherview_internal.h"
#include "ui/window/patcher_frame_component.h"
#include "zov/class_commands.h"
#include "zov/db.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace patcherview_detail;

namespace {

t_symbol *S(const char *s)
{
    return gensym(s);
}

class extension_command_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        home = new zov_test::temp_home;
        // The button's icon beside the program, on the search path.
        zov_test::copy_icons_beside_program("app/data/icons", {"cp_triangle_fill.svg"});
        zov_test::editor_views_init(0x01);
        zov_test::register_svg_format();
        // The editor walks no program folder: the icons' is added.
        const std::string exe = std::filesystem::read_symlink("/proc/self/exe").parent_path();
        path_addpath(zov_test::folder_id(exe + "/icons"), 0, 0);
        zov_test::browser_classes_init();
        browserbarholder_initclass();
        browsercategories_initclass();
        m_obj_init(); // the preferences ("popupbrowserbar")
    }
    static void TearDownTestSuite()
    {
        zovdb_free();
        delete home;
    }
    void SetUp() override
    {
        if (zovdb_getstate() == -1) {
            ASSERT_TRUE(zov_test::zovdb_start());
        }
        patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, S("jpatcher"), 0, nullptr));
    }
    void TearDown() override { object_free(patcher); }
    // A banged extension box of the command in the patcher.
    t_object *extension(const char *command)
    {
        t_atom av[6];
        atom_setsym(av, S("@name"));
        atom_setsym(av + 1, S("extpage.zovpat"));
        atom_setsym(av + 2, S("@cmd"));
        atom_setsym(av + 3, S(command));
        atom_setsym(av + 4, S("@toolbaricon"));
        atom_setsym(av + 5, S("cp_triangle_fill.svg"));
        t_object *saved = static_cast<t_object *>(S("#P")->s_thing);
        S("#P")->s_thing = patcher;
        auto *b = static_cast<t_object *>(object_new_typed(_sym_box, S("browserextension"), 6, av));
        S("#P")->s_thing = saved;
        if (b)
            object_method(b, S("bang"));
        return b;
    }

    static inline zov_test::temp_home *home = nullptr;
    t_object *patcher = nullptr;
};

TEST_F(extension_command_test, an_extensions_command_is_enabled_in_locked_views_too)
{
    t_object *box = extension("ext_lockedpage");
    ASSERT_NE(box, nullptr);
    auto *v = reinterpret_cast<view *>(zov_test::windowless_view(patcher));
    ASSERT_NE(v, nullptr);
    const struct {
        const char *command;
        char locked;
        long enabled;
    } rows[] = {
        {"ext_lockedpage", 0, 1},
        {"ext_lockedpage", 1, 1},
        {"browsetenzo", 0, 1},
        {"browsetenzo", 1, 0},
        {"browser_objects", 1, 0},
    };
    for (const auto &r : rows) {
        v->locked = r.locked;
        EXPECT_EQ(object_commandenabled(v, S(r.command)), r.enabled) << r.command << " locked " << int(r.locked);
    }
    object_free(v);
    object_free(box);
}

TEST_F(extension_command_test, open_reads_whether_the_windows_browser_bar_shows_the_page)
{
    preferences_setchar("popupbrowserbar", 1);
    t_object *box = extension("ext_barpage");
    ASSERT_NE(box, nullptr);
    t_atom a;
    atom_setobj(&a, patcher);
    auto *v = static_cast<view *>(object_new_typed(_sym_nobox, S("patcherview"), 1, &a));
    ASSERT_NE(v, nullptr);
    PatcherFrameComponent *frame = v->patcherframe;
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(object_attr_getlong(box, S("open")), 0);

    zov_test::console_capture console; // the page's file is missing
    const struct {
        long sent;
        bool bar;
    } steps[] = {{1, true}, {1, true}, {0, false}, {0, false}, {1, true}};
    for (const auto &s : steps) {
        object_method_long(box, S("int"), s.sent, nullptr);
        EXPECT_EQ(frame->isBrowserBarVisible(), s.bar) << s.sent;
        EXPECT_EQ(object_attr_getlong(box, S("open")), s.bar ? 1 : 0) << s.sent;
    }
    // Freeing the box closes its page.
    object_free(box);
    EXPECT_FALSE(frame->isBrowserBarVisible());
    object_free(v);
}

}

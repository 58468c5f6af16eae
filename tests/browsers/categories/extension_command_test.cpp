// A banged browser extension's command in real patcher views: its page
// belongs to the patcher, so the command is enabled in a locked view as in
// an unlocked one while the file database runs; the file browsers' own
// commands stay off in a locked view.
#include "browsers/categories/categoryowner.h"

#include "support/console_capture.h"
#include "support/temp_home.h"
#include "support/zovdb_fixture.h"
#include "tests/ui/patcherview/view_test_support.h"
#include "ui/patcherview/patcherview_internal.h"
#include "zov/class_commands.h"
#include "zov/db.h"

#include <gtest/gtest.h>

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
        zov_test::editor_views_init(0x01);
        browsercategories_initclass();
    }
    static void TearDownTestSuite()
    {
        zovdb_free();
        delete home;
    }
    // A banged extension box of the command in the patcher.
    static t_object *extension(t_object *patcher, const char *command)
    {
        t_atom av[4];
        atom_setsym(av, S("@name"));
        atom_setsym(av + 1, S("extpage.zovpat"));
        atom_setsym(av + 2, S("@cmd"));
        atom_setsym(av + 3, S(command));
        t_object *saved = static_cast<t_object *>(S("#P")->s_thing);
        S("#P")->s_thing = patcher;
        auto *b = static_cast<t_object *>(object_new_typed(_sym_box, S("browserextension"), 4, av));
        S("#P")->s_thing = saved;
        if (b) {
            // No icon here: the button is left out, the command stays.
            zov_test::console_capture console;
            object_method(b, S("bang"));
        }
        return b;
    }

    static inline zov_test::temp_home *home = nullptr;
};

TEST_F(extension_command_test, an_extensions_command_is_enabled_in_locked_views_too)
{
    auto *patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, S("jpatcher"), 0, nullptr));
    t_object *box = extension(patcher, "ext_lockedpage");
    ASSERT_NE(box, nullptr);
    auto *v = reinterpret_cast<view *>(zov_test::windowless_view(patcher));
    ASSERT_NE(v, nullptr);

    ASSERT_EQ(zovdb_getstate(), -1);
    EXPECT_EQ(object_commandenabled(v, S("ext_lockedpage")), 0);
    ASSERT_TRUE(zov_test::zovdb_start());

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
    object_free(patcher);
}

}

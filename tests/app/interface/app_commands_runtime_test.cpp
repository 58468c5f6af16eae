// In the runtime (no editing) the editing commands of the application
// object do nothing.
#include "app/interface/jmenu_records.h"
#include "app/object/zov_object.h"

#include "core/object/messages/dispatch.h"
#include "support/atom_builders.h"
#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Raised by the jpatcher_newdefault at the end of this file. Neither counter is reset, so the
// expected 0 and 1 count from the start of the process.
long s_newdefault_calls = 0;
long s_inspectors = 0;

void *inspector_new(t_object *)
{
    // Counts the making, not the target, so any inspector opened by any command shows up.
    ++s_inspectors;
    return object_alloc(class_findbyname(_sym_nobox, gensym("singleinspector")));
}

class app_commands_runtime_test : public ::testing::Test {
protected:
    // The kernel starts without the editor set-up that app_commands_test.cpp uses; the first
    // assertion below depends on that.
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        m_obj_init();
        t_class *c = class_new("singleinspector", fn_cast<method>(inspector_new), nullptr, sizeof(t_object), nullptr,
                               ATOM_PRIVATE, 0);
        class_register(_sym_nobox, c);
    }
};

TEST_F(app_commands_runtime_test, editing_commands_do_nothing)
{
    // Stops here if an editor flag is set, since the zero counts below would then have no meaning.
    ASSERT_FALSE(zov_target_flags_get() & ZOV_TARGET_ANY_EDITOR);
    zov_test::console_capture console;
    for (const char *name : {"newjpatcher", "newproj", "newfromclipboard", "defaults", "debugpanel", "editcolors",
                             "filepreferences"}) {
        SCOPED_TRACE(name);
        object_method_typed(zov_instance(), gensym(name), 0, nullptr, nullptr);
    }
    EXPECT_EQ(s_newdefault_calls, 0);
    EXPECT_EQ(s_inspectors, 0);
    // A debug panel that opened would have left its object bound to this name.
    EXPECT_EQ(gensym("zovdebug")->s_thing, nullptr);
    EXPECT_EQ(console.texts(), std::vector<std::string>{});

    // The panels that are not editing commands still open.
    object_method_typed(zov_instance(), gensym("preferences"), 0, nullptr, nullptr);
    // This is also the control: the inspector class can be reached, so the 0 above means the
    // commands held back.
    EXPECT_EQ(s_inspectors, 1);
}

TEST_F(app_commands_runtime_test, the_console_item_is_disabled_without_a_console_window)
{
    jmenu_init();
    t_jcommand *console = jcommand_new(gensym("zovwindow"), gensym("Console"), gensym("zov"), nullptr, gensym(""),
                                       nullptr, nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr,
                                       nullptr, nullptr, 0, nullptr);
    ASSERT_NE(console, nullptr);
    // The application object answers 0 for the item; the menu below must arrive at the same state
    // by its own update.
    EXPECT_EQ(jcommand_askupdate(zov_instance(), gensym("zovwindow")), 0);
    t_atom item;
    atom_setsym(&item, gensym("zovwindow"));
    // The last two arguments are a count of one and the atom naming the command, so the menu
    // starts with that single item.
    t_jmenu *menu = jmenu_new(gensym("acr_windowmenu"), gensym("Window"), nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr, 0, 0, 1, &item);
    ASSERT_NE(menu, nullptr);
    // The enabled field is read after this update, which brings the items up to date.
    jmenu_update(menu, nullptr);
    ASSERT_EQ(menu->items->size(), 1u);
    EXPECT_EQ(menu->items->front()->enabled, 0);
    object_free(menu);
}

}

// Outside the unnamed namespace and with C linkage, so that the application object's call links to
// it. Two such definitions cannot share one executable.
extern "C" void *jpatcher_newdefault(void)
{
    ++s_newdefault_calls;
    return nullptr;
}

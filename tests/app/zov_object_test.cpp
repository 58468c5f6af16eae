/*
 * Exercises the application object bound to the symbol "zov" by sending it messages and reading
 * its attributes as outside code would. Each test initialises the kernel, calls m_obj_init and
 * takes the object from the symbol's s_thing. Quit requests then travel from a message through the
 * scheduler queue to the wind interface, where a shell recorder notes them. That path needs the
 * interface table installed first and a pump of the queue afterwards. The object, the table and
 * the debugipc flag are process-wide, so tests share them.
 */
#include "app/object/zov_object.h"
#include "app/interfaces/interfaces.h"
#include "app/object/zov_quit.h"

#include "core/object/interfaces/wind_interface.h"

#include "core/sched/timing/sched_testing.h"
#include "objects/network/remote_frame.h"
#include "patcher/record/jpatcher.h"
#include "support/kernel_fixture.h"
#include "support/net_helpers.h"
#include "support/sched_driver.h"
#include "support/shell_recorder.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/sysprocess.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(zov_object_test, one_application_object_bound_to_zov_that_patchers_attach_to)
{
    zov_test::kernel_init();
    m_obj_init();
    auto *app = static_cast<t_object *>(gensym("zov")->s_thing);
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(object_classname(app), gensym("zov"));
    // Initialising again must keep the bound object, since pointers already taken from s_thing
    // would otherwise refer to a different one.
    m_obj_init();
    EXPECT_EQ(gensym("zov")->s_thing, app);

    zov_patcher_init();
    auto *patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
    ASSERT_NE(patcher, nullptr);
    // Registered, so that patchers can attach to it.
    EXPECT_NE(reg_object_singlesymbyptr(app), nullptr);
    object_free(patcher);
    // A freed patcher is no longer told anything.
    object_notify(app, gensym("attr_modified"), nullptr);
}

}

namespace {

TEST(zov_object_test, osc_preferences_start_at_their_defaults)
{
    zov_test::kernel_init();
    m_obj_init();
    auto *app = static_cast<t_object *>(gensym("zov")->s_thing);
    struct row {
        const char *name;
        const char *value;
    };
    const row rows[] = {
        {"oscsendmode", "0"},       {"oscsendudpaddr", "127.0.0.1"}, {"oscsendudpport", "30337"},
        {"oscreceivemode", "0"},    {"oscreceiveudpport", "30338"},  {"oscqueryenable", "0"},
        {"oscprefixmode", "1"},     {"oscprefix", ""},               {"oscvaluemode", "0"},
        {"oscuseparamprefix", "1"}, {"oscparamenableddefault", "1"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        long ac = 0;
        t_atom *av = nullptr;
        // Starting with a zero count and a null pointer leaves the array to the call; it is freed
        // below once its value has been copied into a string.
        ASSERT_EQ(object_attr_getvalueof(app, gensym(r.name), &ac, &av), 0);
        ASSERT_EQ(ac, 1);
        const std::string got =
            atom_gettype(av) == ATOM_SYMBOL ? atom_getsym(av)->s_name : std::to_string(atom_getlong(av));
        sysmem_freeptr(av);
        EXPECT_EQ(got, r.value);
    }
}

TEST(zov_object_test, quit_and_debugipc_reach_the_program_and_the_remote_trace)
{
    zov_test::kernel_init();
    m_obj_init();
    auto *app = static_cast<t_object *>(gensym("zov")->s_thing);
    set_wind_interface(zovapp_wind_table());
    {
        zov_test::sched_driver driver;
        zov_test::shell_recorder shell;
        object_method(app, gensym("quit"));
        // The message merely queues the quit: nothing is recorded until the pump runs.
        EXPECT_TRUE(shell.quits().empty());
        EXPECT_TRUE(sched_testing_pump());
        EXPECT_EQ(shell.quits(), std::vector<t_atom_long>{1});
    }
    wind_quit_reset();
    set_wind_interface(nullptr);

    // On comes first and off second, so both directions are seen and the flag ends at 0.
    for (long on : {1L, 0L}) {
        t_atom a;
        atom_setlong(&a, on);
        object_method_typed(app, gensym("debugipc"), 1, &a, nullptr);
        EXPECT_EQ(zovremote_getdebugipc(), on);
    }
}

TEST(zov_object_test, quits_through_the_queue_once_the_watched_process_ends)
{
    zov_test::kernel_init();
    m_obj_init();
    zov_test::sched_driver driver;
    zov_test::shell_recorder shell;
    auto *app = static_cast<t_object *>(gensym("zov")->s_thing);
    set_wind_interface(zovapp_wind_table());
    // The child has to outlive the quitonprocessclose call, or the check that no quit has happened
    // yet could fail.
    const int32_t pid = sysprocess_launch("/bin/sleep", "0.2");
    ASSERT_GT(pid, 0);
    t_atom a;
    atom_setlong(&a, pid);
    object_method_typed(app, gensym("quitonprocessclose"), 1, &a, nullptr);
    EXPECT_TRUE(shell.quits().empty());
    // The quit arrives through the queue, so the wait has to pump on each pass before it looks.
    EXPECT_TRUE(zov_test::wait_until([&] {
        sched_testing_pump();
        return !shell.quits().empty();
    }));
    wind_quit_reset();
    set_wind_interface(nullptr);
}

}

// The Debug menu's auto-step command carries the auto-step mode as its
// check mark, set from the low-priority queue.
#include "app/interface/jmenu_records.h"
#include "app/object/zov_object.h"

#include "core/object/messages/message_debug.h"
#include "support/atom_builders.h"
#include "support/kernel_fixture.h"
#include "support/patcher_fixture.h"
#include "zov/dispatch.h"
#include "zov/jmenu.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

namespace {

// Sends the mode message to the application object and reads the check mark back through the
// command, not through the mode itself.
TEST(trace_commands, auto_step_sets_its_check_mark_later)
{
    zov_test::kernel_init_editor();
    m_obj_init();
    jmenu_init();
    jcommand_new(gensym("traceautostep"), gensym("traceautostep"), gensym("zov"), nullptr, gensym(""), nullptr,
                 nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr);
    // Starts at -1, so a lookup that leaves the state unwritten matches neither 0 nor 1.
    auto state = [] {
        t_atom_long s = -1;
        jmenu_command_getstate(gensym("traceautostep"), &s);
        return s;
    };
    // The sequence 1, 0, 1 covers switching on, off and on again.
    for (long on : {1L, 0L, 1L}) {
        t_atom a = zov_test::L(on);
        object_method_typed(gensym("zov")->s_thing, gensym("traceautostep"), 1, &a, nullptr);
        // The mark is set by queued work, so the queue must run before the state is read.
        zov_test::pump_low_priority_queue();
        EXPECT_EQ(state(), on);
    }
    // Turns the mode off again, since the loop ends with it on.
    t_atom off = zov_test::L(0);
    object_method_typed(gensym("zov")->s_thing, gensym("traceautostep"), 1, &off, nullptr);
}

}

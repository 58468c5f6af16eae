/*
 * Checks the entries that mark a parameter record as being set, and how they decide whether a
 * change is reported. An entry carries a code and a report flag, is pushed by a begin call or a
 * scope object and must be ended in reverse order; lookups take the nearest entry of the same
 * record. The last case follows a record that outlives its owner until the low priority queue
 * runs.
 */
#include "parameters/flow/param_state.h"
#include "parameters/record/param_object.h"

#include "support/param_fakes.h"
#include "support/patcher_fixture.h"
#include "support/sched_driver.h"
#include "zov/eventcontext.h"
#include "zov/object.h"
#include "zov/parameter.h"
#include "zov/registration.h"

#include <gtest/gtest.h>

namespace {

using namespace zov_test;

TEST(param_state_test, kinds_map_to_codes)
{
    patcher_fixture p;
    t_param_object *r = param_record(param_owner(p.patcher()));
    struct row {
        long k;
        long report;
        t_atom_long code;
    };
    // The report flag adds 0x10000000 to the code: kind 4 gives 0x904, and with reporting
    // 0x10000904. Kinds 5, 6 and -2 share 0x902.
    const row rows[] = {{-1, 0, 0x900}, {0, 1, 0x10000900}, {1, 0, 0x901}, {4, 1, 0x10000904},
                        {5, 0, 0x902},  {6, 1, 0x10000902}, {-2, 0, 0x902}};
    for (const row &w : rows) {
        SCOPED_TRACE(w.k);
        t_eventcontext *e = param_begin_setting_state(r, w.k, w.report);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->ec_class, EVENTCONTEXT_CLASS_PARAMETER);
        EXPECT_EQ(e->ec_object, &r->ob);
        EXPECT_EQ(e->ec_flags, w.code);
        EXPECT_EQ(param_get_notify_state(r), w.report);
        param_end_setting_state(e);
        EXPECT_EQ(eventcontext_get(), nullptr);
    }
}

TEST(param_state_test, the_nearest_entry_of_the_record_decides)
{
    patcher_fixture p;
    t_param_object *a = param_record(param_owner(p.patcher()));
    t_param_object *b = param_record(param_owner(p.patcher()));
    EXPECT_EQ(param_get_notify_state(a), 1); // no entry reports
    param_state_scope outer(a, PARAM_STATE_HOST);
    // This entry lies nearer than a's, yet it belongs to b and so does not affect what a finds.
    param_state_scope other(b, PARAM_STATE_WRITING | PARAM_STATE_REPORT);
    EXPECT_EQ(param_state_code(param_find_setting_state(a)), PARAM_STATE_HOST);
    EXPECT_EQ(param_get_notify_state(a), 0);
    {
        param_state_scope inner(a, PARAM_STATE_CONVERT | PARAM_STATE_REPORT);
        EXPECT_EQ(param_state_code(param_find_setting_state(a)), PARAM_STATE_CONVERT);
        EXPECT_EQ(param_get_notify_state(a), 1);
    }
    EXPECT_EQ(param_state_code(param_find_setting_state(a)), PARAM_STATE_HOST);
    EXPECT_EQ(param_state_code(param_find_setting_state(b)), PARAM_STATE_WRITING);
}

TEST(param_state_test, a_record_that_never_entered_a_table_goes_after_its_owner)
{
    sched_driver sched;
    t_object *owner = sched_test_object_new();
    auto *r = reinterpret_cast<t_param_object *>(object_parameter_lookup(owner, 1));
    ASSERT_NE(r, nullptr);
    t_symbol *space = nullptr, *name = nullptr;
    // Namespace and name are taken while the record exists, so the later lookups need not read
    // through r.
    ASSERT_EQ(object_findregisteredbyptr(&space, &name, r), ERR_NONE);
    object_free(owner);
    EXPECT_EQ(object_findregistered(space, name), r); // not inside its owner's notification
    pump_low_priority_queue();
    EXPECT_EQ(object_findregistered(space, name), nullptr);
}

}

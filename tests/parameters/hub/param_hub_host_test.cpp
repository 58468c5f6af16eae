/*
 * Plays the part of a host that sends values to the hub and listens for what the patcher changes.
 * The fixture makes an owner with its record and gathers, so the record has host index 0 before a
 * test begins. Values then go to the hub by message, reach the owner at once or wait in the tick
 * set for the next tick, and show up in the owner's sent list. device_test adds a host before the
 * gather and checks the other direction, from the patcher to the automation events.
 */
#include "parameters/hub/param_hub.h"
#include "parameters/record/param_object.h"

#include "parameters/parameter_hub.h"
#include "support/param_fakes.h"
#include "support/patcher_fixture.h"
#include "support/sched_driver.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/parameter.h"
#include "zov/symbol.h"

#include "core/object/messages/dispatch.h"

#include <gtest/gtest.h>

#include <cstddef>

#include <algorithm>
#include <vector>

namespace {

using namespace zov_test;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

using value_fn = t_zov_err (*)(t_object *, long, double, double, double, double);

struct host_test : ::testing::Test {
    void SetUp() override
    {
        // The host comes first, so that the owner, its record and the gather already find it.
        if (with_host)
            device.host = param_host_new(p.patcher());
        owner = param_owner(p.patcher());
        r = param_record(owner);
        object_method(hub(), sym("gatherandswap"));
        ASSERT_EQ(r->parameter_index, 0);
        // Drops what the set-up sent, so that tests can compare the whole list.
        owner->sent->clear();
    }
    t_object *hub() { return parameter_get_hub_for_patcher(p.patcher(), 0); }
    void value(const char *message, double v, double time, double ramp)
    {
        // The method is fetched and called through its own type, so the values travel as doubles.
        // The leading 0 is the record's host index.
        fn_cast<value_fn>(zgetfn(hub(), sym(message)))(hub(), 0, v, time, ramp, 0);
    }
    // Counts the records waiting for the next tick, not the values that were sent.
    long queued() { return reinterpret_cast<t_param_hub *>(hub())->tick_current->tick_count; }

    bool with_host = false;
    struct host_holder {
        param_host host{};
        ~host_holder() { param_host_free(host); }
    } device;
    sched_driver sched;
    patcher_fixture p;
    param_test_box *owner = nullptr;
    t_param_object *r = nullptr;
};

struct device_test : host_test {
    // Set in the constructor, because SetUp, which runs after it, reads the flag.
    device_test() { with_host = true; }
};

TEST_F(host_test, an_automation_value_now_is_written_at_once_an_earlier_one_at_the_tick)
{
    double now = param_object_now(r);
    value("setautomationvalue", 30, now, 0);
    EXPECT_EQ(*owner->sent, std::vector<double>{30});
    owner->sent->clear();
    value("setautomationvalue", 40, now - 10, 0);
    EXPECT_TRUE(owner->sent->empty());
    EXPECT_EQ(queued(), 1);
    object_method(hub(), sym("tick"));
    EXPECT_EQ(*owner->sent, std::vector<double>{40});
    EXPECT_EQ(queued(), 0);
}

TEST_F(host_test, a_ramped_value_moves_on_each_tick_until_it_arrives)
{
    sched.advance(5);
    double start = param_object_now(r);
    value("setautomationvalue", 100, start, 10);
    for (double offset : {2.5, 5.0, 10.0, 12.5}) {
        // The offsets are counted from start, not from one another. 100 over a ramp of 10 gives 25
        // at 2.5, 50 at 5 and 100 at 10; the tick at 12.5 sends nothing, as the value has arrived
        // and left the queue.
        sched.advance(start - sched.t0() + offset);
        object_method(hub(), sym("tick"));
    }
    EXPECT_EQ(*owner->sent, (std::vector<double>{25, 50, 100}));
    EXPECT_EQ(queued(), 0);
}

TEST_F(host_test, two_values_before_a_tick_queue_the_record_once)
{
    double earlier = param_object_now(r) - 5;
    value("setautomationvalue", 1, earlier, 0);
    value("setautomationvalue", 2, earlier, 0);
    EXPECT_EQ(queued(), 1);
}

TEST_F(host_test, clip_modulation_adds_to_the_automation_value_in_its_mode)
{
    double now = param_object_now(r);
    value("setautomationvalue", 10, now, 0);
    owner->sent->clear();
    value("setclipmodulationvalue", 0.1, now, 0);
    ASSERT_EQ(owner->sent->size(), 1u);
    // The modulation adds 0.1 * 127 * 0.5 = 6.35 to the automation value 10, which makes 16.35.
    EXPECT_DOUBLE_EQ(owner->sent->back(), 10 + 0.1 * 127 * 0.5);
}

TEST_F(host_test, gestures_need_a_plug_interface)
{
    EXPECT_EQ(object_method(hub(), sym("begingesture")), nullptr);
    EXPECT_EQ(object_method(hub(), sym("endgesture")), nullptr);
}

TEST_F(device_test, gestures_and_values_from_the_patcher_become_automation_events)
{
    // A change to the layout of the event stops the build here instead of shifting the fields that
    // are read below.
    static_assert(sizeof(t_param_automation_event) == 40);
    static_assert(offsetof(t_param_automation_event, ramp) == 24 && sizeof(double) == 8);
    object_method(hub(), sym("begingesture"));
    typedmess(owner, sym("float"), 1, std::vector<t_atom>{[] {
                                           t_atom a;
                                           atom_setfloat(&a, 12.5);
                                           return a;
                                       }()}
                                       .data());
    object_method(hub(), sym("endgesture"));
    const std::vector<t_param_automation_event> &events = *device.host.plug->events;
    // The gesture's begin and end are events too: both carry index 999999, with value 1 and 0. The
    // patcher's 12.5 stands between them under the record's own index 0.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].index, 999999);
    EXPECT_EQ(events[0].value, 1.0f);
    EXPECT_EQ(events[1].index, 0);
    EXPECT_EQ(events[1].value, 12.5f);
    EXPECT_EQ(events[1].zero[0], 0);
    EXPECT_EQ(events[2].index, 999999);
    EXPECT_EQ(events[2].value, 0.0f);
    EXPECT_EQ(*owner->sent, std::vector<double>{12.5});
    // The user's change began a gesture on the device.
    EXPECT_NE(std::find(device.host.device->log->begin(), device.host.device->log->end(), "begingesture 0 0 0"),
              device.host.device->log->end());
}

TEST_F(device_test, a_swap_asks_the_device_for_the_automation_states_later)
{
    (*device.host.device->answers)["getparameterstate"] = 5;
    // The answer 5 is in place before the gather, yet the state stays 0 until the low priority
    // queue runs: the question is deferred, not asked within the swap.
    object_method(hub(), sym("gatherandswap"));
    EXPECT_EQ(r->parameter_automation_state, 0);
    pump_low_priority_queue();
    EXPECT_EQ(r->parameter_automation_state, 5);
}

}

/*
 * Checks how a parameter's value travels between its owner, its record and the host: setting,
 * reading and converting, then ticks with a speed limit, deferral and writes from two threads. The
 * fixture pairs one owner with its record, and the owner's list of received values is the main
 * evidence. Work meant for the main thread waits until pump_low_priority_queue() runs, and timed
 * output waits until the test's scheduler is advanced.
 */
#include "parameters/flow/param_state.h"
#include "parameters/record/param_object.h"

#include "core/sched/timing/scheduler.h"
#include "support/param_fakes.h"
#include "support/patcher_fixture.h"
#include "support/sched_driver.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/parameter.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>
#include <string>
#include <vector>

namespace {

using namespace zov_test;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

struct value_test : ::testing::Test {
    void SetUp() override
    {
        owner = param_owner(p.patcher());
        r = param_record(owner);
        ASSERT_NE(r, nullptr);
        ASSERT_TRUE(r->loaded);
    }
    void range(double lo, double hi)
    {
        t_atom a[2];
        atom_setfloat(a, lo);
        atom_setfloat(a + 1, hi);
        object_attr_setvalueof(r, sym("parameter_range"), 2, a);
    }
    void gather() { object_method(parameter_hub(), sym("gatherandswap")); }
    t_object *parameter_hub() { return object_parameter_get_hub(&owner->ob); }

    // Members are destroyed in reverse order, so the patcher and its objects go while the
    // scheduler still exists.
    sched_driver sched;
    patcher_fixture p;
    param_test_box *owner = nullptr;
    t_param_object *r = nullptr;
};

TEST_F(value_test, a_reported_value_returns_to_its_owner_once)
{
    // The ungathered pass has to come first, since gathering gives the record index 0 for the rest
    // of the test.
    for (bool gathered : {false, true}) {
        SCOPED_TRACE(gathered ? "gathered" : "not gathered");
        const double v = gathered ? 64.5 : 12;
        if (gathered)
            gather();
        EXPECT_EQ(r->parameter_index, gathered ? 0 : -1);
        owner->sent->clear();
        // The temporary vector lives until the whole call has ended, so the atom pointer stays
        // valid inside typedmess.
        typedmess(owner, sym("float"), 1, std::vector<t_atom>{[v] {
                                               t_atom a;
                                               atom_setfloat(&a, v);
                                               return a;
                                           }()}
                                           .data());
        EXPECT_EQ(*owner->sent, std::vector<double>{v});
        EXPECT_DOUBLE_EQ(r->parameter_dovaval, v);
        EXPECT_DOUBLE_EQ(r->parameter_automation_value, v);
    }
}

TEST_F(value_test, an_owner_that_sets_itself_while_written_is_an_echo)
{
    owner->selfset = 1;
    double real = 10, normalised = 0;
    EXPECT_EQ(object_parameter_value_set(&owner->ob, 1, &normalised, &real, 1), 0);
    EXPECT_EQ(owner->selfset, 2); // its own call answered -1
    EXPECT_EQ(*owner->sent, std::vector<double>{10});
}

TEST_F(value_test, reading_and_converting_change_nothing)
{
    range(0, 10);
    owner->value = 2.5;
    owner->sent->clear();
    double real = 0, normalised = 0;
    // Operation 2 reads: 2.5 in the range 0 to 10 is 0.25 normalised.
    EXPECT_EQ(object_parameter_value_set(&owner->ob, 2, &normalised, &real, 1), 0);
    EXPECT_DOUBLE_EQ(real, 2.5);
    EXPECT_DOUBLE_EQ(normalised, 0.25);

    // Under this state operations 1 and 3 only convert, and they answer -1 because nothing was
    // set. Real 5 becomes 0.5, and normalised 0.2 becomes 2. The scope lasts to the end of the
    // test, so the last checks fall under it too.
    param_state_scope convert(r, PARAM_STATE_CONVERT);
    real = 5;
    EXPECT_EQ(object_parameter_value_set(&owner->ob, 1, &normalised, &real, 1), -1);
    EXPECT_DOUBLE_EQ(normalised, 0.5);
    normalised = 0.2;
    EXPECT_EQ(object_parameter_value_set(&owner->ob, 3, &normalised, &real, 1), -1);
    EXPECT_DOUBLE_EQ(real, 2);
    EXPECT_TRUE(owner->sent->empty());
    EXPECT_DOUBLE_EQ(owner->value, 2.5);
}

TEST_F(value_test, sets_need_a_value_attribute_and_a_loaded_record)
{
    t_object *plain = sched_test_object_new();
    double real = 1, normalised = 0;
    EXPECT_EQ(object_parameter_value_set(plain, 1, &normalised, &real, 1), 0);
    object_free(plain);
    r->loaded = 0;
    EXPECT_EQ(object_parameter_value_set(&owner->ob, 1, &normalised, &real, 1), -1);
    // The flag is restored so that teardown meets the record as the fixture made it.
    r->loaded = 1;
}

TEST_F(value_test, without_a_state_even_a_read_begins_a_host_gesture)
{
    patcher_fixture q;
    param_host host = param_host_new(q.patcher(), false);
    param_test_box *o = param_owner(q.patcher());
    double real = 0, normalised = 0;
    EXPECT_EQ(object_parameter_value_set(&o->ob, 2, &normalised, &real, 1), 0);
    EXPECT_EQ(std::count(host.device->log->begin(), host.device->log->end(), "begingesture 0 0 0"), 1);
    {
        // With the patcher state in force the same read starts no gesture, so the count stays at
        // one.
        param_state_scope patcher(param_record(o), PARAM_STATE_PATCHER);
        object_parameter_value_set(&o->ob, 2, &normalised, &real, 1);
    }
    EXPECT_EQ(std::count(host.device->log->begin(), host.device->log->end(), "begingesture 0 0 0"), 1);
    // The patcher outlives the host here, so its stored device and the record's own pointer are
    // both cleared before the host is freed.
    object_obex_store(q.patcher(), sym("##plugdevice##"), nullptr);
    param_record(o)->plugdevice = nullptr;
    param_host_free(host);
}

TEST_F(value_test, a_gesture_begun_off_the_main_thread_reaches_the_device_from_it)
{
    patcher_fixture q;
    param_host host = param_host_new(q.patcher(), false);
    param_test_box *o = param_owner(q.patcher());
    std::thread other([&] {
        double real = 3, normalised = 0;
        object_parameter_value_set(&o->ob, 1, &normalised, &real, 1);
    });
    // Joining first proves that the call has finished, so a count of 0 means the gesture is
    // waiting in the queue, not that the thread is late.
    other.join();
    const std::string begin = "begingesture 0 0 0";
    EXPECT_EQ(std::count(host.device->log->begin(), host.device->log->end(), begin), 0);
    pump_low_priority_queue();
    EXPECT_EQ(std::count(host.device->log->begin(), host.device->log->end(), begin), 1);
    object_obex_store(q.patcher(), sym("##plugdevice##"), nullptr);
    param_record(o)->plugdevice = nullptr;
    param_host_free(host);
}

TEST_F(value_test, the_speed_limit_keeps_the_latest_value_for_one_write)
{
    object_attr_setfloat(r, sym("parameter_speedlim"), 50);
    sched.advance(1);
    const double first = param_object_now(r);
    r->parameter_automation_value = 1;
    // This first output starts the 50 limit at the time first; the ticks below fall inside it.
    param_object_tick(r, 1, first);
    owner->sent->clear();
    // Nine ticks within the limit, at times the test's scheduler reads exactly.
    for (int i = 1; i <= 9; ++i) {
        // The argument is an offset from t0, not a step, so each pass lands at first plus i times
        // 2.5, the last at 22.5.
        sched.advance(first - sched.t0() + i * 2.5);
        ASSERT_DOUBLE_EQ(param_object_now(r), first + i * 2.5);
        r->parameter_automation_value = 10 + i;
        param_object_tick(r, 1, param_object_now(r));
    }
    EXPECT_TRUE(owner->sent->empty());
    sched.advance(first - sched.t0() + 45);
    EXPECT_TRUE(owner->sent->empty());
    sched.advance(first - sched.t0() + 55);
    // The held values 11 to 18 are dropped; 19 goes out once, at first + 50, between the two
    // advances.
    EXPECT_EQ(*owner->sent, std::vector<double>{19});
    EXPECT_DOUBLE_EQ(r->last_output_time, first + 50);
}

TEST_F(value_test, a_silent_tick_finishes_at_once)
{
    object_attr_setfloat(r, sym("parameter_speedlim"), 20);
    sched.advance(1);
    param_object_tick(r, 1, param_object_now(r));
    // Only 1 has passed of the limit of 20, so an ordinary tick would be held back here.
    sched.advance(2);
    r->parameter_automation_value = 7;
    {
        param_state_scope silent(r, PARAM_STATE_PATCHER);
        param_object_tick(r, 1, param_object_now(r));
    }
    EXPECT_DOUBLE_EQ(r->parameter_dovaval, 7);
    EXPECT_DOUBLE_EQ(r->last_output_time, param_object_now(r));
}

TEST_F(value_test, deferred_outputs_from_other_threads_reach_the_owner_on_the_main_thread)
{
    object_attr_setlong(r, sym("parameter_defer"), 1);
    sched.advance(1);
    r->parameter_automation_value = 33;
    double now = param_object_now(r);
    std::thread scheduler_thread([&] { param_object_tick(r, 1, now); });
    // After the join the tick is over, so the empty list below shows that the output was queued,
    // not written from the other thread.
    scheduler_thread.join();
    EXPECT_TRUE(owner->sent->empty());
    pump_low_priority_queue();
    EXPECT_EQ(*owner->sent, std::vector<double>{33});
    EXPECT_EQ(*owner->on_main, std::vector<bool>{true});
}

TEST_F(value_test, two_threads_write_one_record_one_value_at_a_time)
{
    object_attr_setfloat(r, sym("parameter_speedlim"), 0);
    owner->sent->clear();
    constexpr int kSets = 200;
    // The bases keep the two series apart, 0 to 49.75 and 60 to 109.75, so a mixed-up value would
    // fall outside both. Steps of 0.25 are exact in binary, which lets fmod be compared with 0.
    auto setter = [&](double base) {
        for (int i = 0; i < kSets; ++i) {
            double real = base + i * 0.25, normalised = 0;
            object_parameter_value_set(&owner->ob, 1, &normalised, &real, 1);
        }
    };
    std::thread a(setter, 0.0), b(setter, 60.0);
    a.join();
    b.join();
    // Writes never overlap; a set that meets another's output in progress
    // is not output again. Every write is whole: one of the values set, the
    // owner holding the last.
    EXPECT_EQ(owner->overlapped, 0);
    ASSERT_FALSE(owner->sent->empty());
    for (double v : *owner->sent)
        EXPECT_TRUE((v >= 0 && v < 50 && std::fmod(v, 0.25) == 0) || (v >= 60 && v < 110)) << v;
    EXPECT_DOUBLE_EQ(owner->value, owner->sent->back());
}

}

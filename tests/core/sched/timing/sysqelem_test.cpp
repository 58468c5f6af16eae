/*
 * Checks the queue behind sysqelem objects: setting and unsetting elements, servicing them with
 * sysqelem_dequeue, the throttle, and the trigger that asks for a service. The callbacks are plain
 * functions, so they report through file-level variables that SetUp clears. The queue, the
 * throttle and the trigger method outlive a test, so TearDown puts them back before it frees the
 * elements that element() remembered.
 */
#include "core/sched/timing/sysqelem.h"

#include "core/sched/timing/sched_poll.h"
#include "support/kernel_fixture.h"
#include "zov/dispatch.h"
#include "zov/eventcontext.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct run {
    std::string arg;
    void *element;
    t_atom_long ec_class;
    t_object *ec_object;
};

std::vector<run> s_runs;
int s_triggers = 0;
void *s_reset_element = nullptr;

void count_trigger()
{
    ++s_triggers;
}

void record(void *arg, void *element)
{
    t_eventcontext *ec = eventcontext_get();
    // -1 and null stand for no current event context, so the run is recorded either way.
    s_runs.push_back({static_cast<const char *>(arg), element, ec ? ec->ec_class : -1, ec ? ec->ec_object : nullptr});
    if (element == s_reset_element)
        object_method_imp(element, gensym("set"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                          nullptr);
}

class Sysqelem : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::kernel_init(); }

    void SetUp() override
    {
        drain();
        s_runs.clear();
        s_triggers = 0;
        s_reset_element = nullptr;
        sysqelem_set_triggersysqelemdequeuemethod(count_trigger);
    }

    void TearDown() override
    {
        // The throttle must be raised before the drain: with a throttle of 0 a service runs
        // nothing, so the loop in drain would never end.
        sysqelem_setthrottle(1000, nullptr);
        sysqelem_set_triggersysqelemdequeuemethod(nullptr);
        drain();
        for (void *e : elements_)
            object_free(e);
    }

    static void drain()
    {
        while (sysqelem_count() > 0)
            sysqelem_dequeue();
    }

    void *element(const char *name)
    {
        // The name pointer itself is passed as the callback's argument, and record reads it back
        // as a string, so it must outlive the element; string literals do.
        void *e = object_new_imp(gensym("nobox"), gensym("sysqelem"), const_cast<char *>(name),
                                 reinterpret_cast<void *>(record), nullptr, nullptr, nullptr, nullptr, nullptr,
                                 nullptr);
        elements_.push_back(e);
        return e;
    }

    static void send(void *e, const char *message)
    {
        object_method_imp(e, gensym(message), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    }

    static std::vector<std::string> args()
    {
        std::vector<std::string> out;
        for (const run &r : s_runs)
            out.push_back(r.arg);
        return out;
    }

    std::vector<void *> elements_;
};

TEST_F(Sysqelem, runs_each_element_once_in_the_order_set)
{
    void *a = element("a");
    void *b = element("b");
    void *c = element("c");
    send(b, "set");
    send(a, "set");
    // A second set of a queued element changes nothing: b keeps its first place and runs once.
    send(b, "set");
    send(c, "set");
    send(c, "unset");
    EXPECT_EQ(sysqelem_count(), 2);
    sysqelem_dequeue();
    EXPECT_EQ(args(), (std::vector<std::string>{"b", "a"}));
    ASSERT_EQ(s_runs.size(), 2u);
    EXPECT_EQ(s_runs[0].element, b);
    EXPECT_EQ(s_runs[0].ec_class, EVENTCONTEXT_CLASS_SYSQUEUE);
    EXPECT_STREQ(reinterpret_cast<const char *>(s_runs[0].ec_object), "b");
}

TEST_F(Sysqelem, unset_answers_whether_the_element_was_queued)
{
    void *a = element("a");
    EXPECT_EQ(sysqelem_unset(a), 0);
    sysqelem_set(a);
    EXPECT_EQ(sysqelem_unset(a), 1);
    EXPECT_EQ(sysqelem_unset(a), 0);
    sysqelem_dequeue();
    EXPECT_TRUE(s_runs.empty());
}

TEST_F(Sysqelem, triggers_a_service_when_the_queue_becomes_non_empty)
{
    void *a = element("a");
    void *b = element("b");
    send(a, "set");
    EXPECT_EQ(s_triggers, 1);
    send(b, "set");
    send(a, "set");
    EXPECT_EQ(s_triggers, 1);
    sysqelem_dequeue();
    EXPECT_EQ(s_triggers, 1); // nothing left
    send(a, "set");
    EXPECT_EQ(s_triggers, 2);
}

TEST_F(Sysqelem, throttle_bounds_a_service_and_asks_for_another)
{
    struct row {
        const char *name;
        int queued;
        long throttle;
        size_t ran;
        int triggers_after;
    };
    // Another service is asked for only when elements are left over: 7 queued with a throttle of 5
    // runs 5, leaves 2 and triggers once, while 5 of 5 leaves none. Throttle 0 runs none and still
    // triggers.
    const row rows[] = {
        {"below the throttle", 3, 5, 3, 0},
        {"at the throttle", 5, 5, 5, 0},
        {"above the throttle", 7, 5, 5, 1},
        {"throttle 0", 2, 0, 0, 1},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        drain();
        s_runs.clear();
        sysqelem_setthrottle(r.throttle, nullptr);
        for (int i = 0; i < r.queued; ++i)
            send(element("e"), "set");
        // The first set into the empty queue has already triggered, so the count restarts here to
        // show the service's own trigger alone.
        s_triggers = 0;
        sysqelem_dequeue();
        EXPECT_EQ(s_runs.size(), r.ran);
        EXPECT_EQ(s_triggers, r.triggers_after);
        EXPECT_EQ(sysqelem_count(), r.queued - static_cast<long>(r.ran));
        sysqelem_setthrottle(1000, nullptr);
    }
}

TEST_F(Sysqelem, setthrottle_reports_the_old_value_and_keeps_it_for_minus_one)
{
    long old = 0;
    sysqelem_setthrottle(200, &old);
    EXPECT_EQ(old, 1000);
    // -1 asks for the current value without storing anything, so 200 is reported both times.
    sysqelem_setthrottle(-1, &old);
    EXPECT_EQ(old, 200);
    sysqelem_setthrottle(-1, &old);
    EXPECT_EQ(old, 200);
}

TEST_F(Sysqelem, element_set_again_by_its_callback_runs_in_the_next_service)
{
    void *a = element("a");
    s_reset_element = a;
    send(a, "set");
    s_triggers = 0;
    sysqelem_dequeue();
    EXPECT_EQ(s_runs.size(), 1u);
    // Once from the set into the emptied queue, once from the service
    // finding work left.
    EXPECT_EQ(s_triggers, 2);
    // Left set, it would make the callback queue the element again in each service, and the drain
    // in TearDown would never finish.
    s_reset_element = nullptr;
    sysqelem_dequeue();
    EXPECT_EQ(s_runs.size(), 2u);
}

TEST_F(Sysqelem, each_service_raises_the_serial_number)
{
    uint64_t before = g_zov_serialno;
    // The queue is empty here, so the number goes up per service, not per element run.
    sysqelem_dequeue();
    sysqelem_dequeue();
    EXPECT_EQ(g_zov_serialno, before + 2);
}

TEST_F(Sysqelem, freeing_a_queued_element_takes_it_off)
{
    void *a = element("a");
    send(a, "set");
    // It leaves the list before it is freed, or TearDown would free it again.
    std::erase(elements_, a);
    object_free(a);
    EXPECT_EQ(sysqelem_count(), 0);
    sysqelem_dequeue();
    EXPECT_TRUE(s_runs.empty());
}

} // namespace

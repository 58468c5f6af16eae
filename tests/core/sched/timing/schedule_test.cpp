#include "core/sched/timing/schedule.h"

#include "core/object/messages/dispatch.h"
#include "core/sched/timing/sched_poll.h"
#include "core/sched/timing/sched_testing.h"
#include "core/sched/timing/scheduler.h"
#include "support/kernel_fixture.h"
#include "zov/atom.h"
#include "zov/clock.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/scheduler.h"
#include "zov/symbol.h"
#include "zov/systimer.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

struct fired {
    std::string tag;
    void *ob;
    double time;
    std::vector<t_atom_long> values;
    std::thread::id thread;
};

std::vector<fired> s_fired;

void *record(void *ob, t_symbol *sym, long argc, t_atom *argv)
{
    double now = 0;
    clock_getftime(&now);
    std::vector<t_atom_long> values;
    for (long i = 0; i < argc; ++i)
        values.push_back(argv[i].a_w.w_long);
    s_fired.push_back({sym->s_name, ob, now, values, std::this_thread::get_id()});
    return nullptr;
}

method recorder()
{
    return fn_cast<method>(record);
}

std::vector<void *> s_handed;
t_schedule_queue *s_requeue_into = nullptr;
void *s_requeue_pointer = nullptr;

void hand(void *owner, void *pointer)
{
    s_handed.push_back(pointer);
    EXPECT_EQ(owner, &s_handed);
    if (s_requeue_into) {
        t_schedule_queue *q = s_requeue_into;
        s_requeue_into = nullptr;
        EXPECT_EQ(schedule_queue(q, s_requeue_pointer), 0);
    }
}

void *ptr(long i)
{
    return reinterpret_cast<void *>(i + 1);
}

class Schedule : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        sched_testing_begin();
        if (!s_receiver_class)
            s_receiver_class = class_new("schedule_test_receiver", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    }

    static void TearDownTestSuite()
    {
        sched_testing_end();
    }

    void SetUp() override
    {
        advance(1);
        s_fired.clear();
        s_handed.clear();
    }

    void TearDown() override
    {
        advance(100000);
        for (t_object *x : receivers_)
            object_free(x);
    }

    static double now()
    {
        double t = 0;
        clock_getftime(&t);
        return t;
    }

    static void advance(double by) { sched_testing_advance(now() + by); }

    t_object *receiver()
    {
        auto *x = static_cast<t_object *>(object_alloc(s_receiver_class));
        receivers_.push_back(x);
        return x;
    }

    static std::vector<std::string> tags()
    {
        std::vector<std::string> out;
        for (const fired &f : s_fired)
            out.push_back(f.tag);
        return out;
    }

    static t_class *s_receiver_class;
    std::vector<t_object *> receivers_;
};

t_class *Schedule::s_receiver_class = nullptr;

TEST_F(Schedule, fires_each_variant_at_its_time)
{
    using long_fn = void *(*)(void *, method, long, t_symbol *, short, t_atom *);
    using double_fn = void *(*)(void *, method, double, t_symbol *, short, t_atom *);
    struct row {
        const char *tag;
        long_fn lfn;
        double_fn dfn;
        bool absolute; // the value is added to the time of the call
        double value;
        double offset; // when it fires, from the time of the call
    };
    const row rows[] = {
        {"schedule", schedule, nullptr, true, 50, 50},
        {"schedule past", schedule, nullptr, true, -100, 0},
        {"schedulef", nullptr, schedulef, true, 12.5, 12.5},
        {"schedulef past", nullptr, schedulef, true, -1, 0},
        {"schedule_delay", schedule_delay, nullptr, false, 30, 30},
        {"schedule_delay negative", schedule_delay, nullptr, false, -5, 0},
        {"schedule_fdelay", nullptr, schedule_fdelay, false, 2.5, 2.5},
        {"schedule_fdelay negative", nullptr, schedule_fdelay, false, -5, -5},
        {"schedule_defer", schedule_defer, nullptr, false, 10, 10},
        {"schedule_defer negative", schedule_defer, nullptr, false, -10, 0},
        {"schedule_fdefer", nullptr, schedule_fdefer, false, 0.5, 0.5},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.tag);
        s_fired.clear();
        double at = now();
        double arg = r.absolute ? at + r.value : r.value;
        t_object *x = receiver();
        void *rec = r.lfn ? r.lfn(x, recorder(), static_cast<long>(arg), gensym(r.tag), 0, nullptr)
                          : r.dfn(x, recorder(), arg, gensym(r.tag), 0, nullptr);
        EXPECT_NE(rec, nullptr);
        EXPECT_TRUE(s_fired.empty());
        advance(100);
        ASSERT_EQ(s_fired.size(), 1u);
        EXPECT_EQ(s_fired[0].ob, x);
        EXPECT_DOUBLE_EQ(s_fired[0].time, at + r.offset);
        EXPECT_EQ(s_fired[0].thread, std::this_thread::get_id());
    }
}

TEST_F(Schedule, copies_the_atoms_and_fires_in_time_order)
{
    t_atom args[2];
    atom_setlong(args, 4);
    atom_setlong(args + 1, 5);
    schedule_delay(nullptr, recorder(), 20, gensym("late"), 2, args);
    schedule_delay(nullptr, recorder(), 10, gensym("early"), 1, args);
    schedule_delay(nullptr, recorder(), 10, gensym("early too"), 0, args);
    atom_setlong(args, 0);
    advance(30);
    EXPECT_EQ(tags(), (std::vector<std::string>{"early", "early too", "late"}));
    ASSERT_EQ(s_fired.size(), 3u);
    EXPECT_EQ(s_fired[0].values, (std::vector<t_atom_long>{4}));
    EXPECT_EQ(s_fired[1].values, std::vector<t_atom_long>{});
    EXPECT_EQ(s_fired[2].values, (std::vector<t_atom_long>{4, 5}));
}

TEST_F(Schedule, fires_in_the_polling_thread_or_defers_to_the_main_thread)
{
    struct row {
        const char *name;
        bool deferring;
        bool fired_on_main;
        bool runs_on_main;
        bool runs_before_queue_service;
    };
    const row rows[] = {
        {"plain, fired on the main thread", false, true, true, true},
        {"plain, fired on another thread", false, false, false, true},
        {"defer, fired on the main thread", true, true, true, true},
        {"defer, fired on another thread", true, false, true, false},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        s_fired.clear();
        if (r.deferring)
            schedule_defer(nullptr, recorder(), 5, gensym("d"), 0, nullptr);
        else
            schedule_delay(nullptr, recorder(), 5, gensym("p"), 0, nullptr);
        double due = now() + 5;
        std::thread::id poller;
        if (r.fired_on_main) {
            scheduler_run(g_global_scheduler, due);
            poller = std::this_thread::get_id();
        } else {
            std::thread worker([&] { scheduler_run(g_global_scheduler, due); });
            poller = worker.get_id();
            worker.join();
        }
        EXPECT_EQ(s_fired.size(), r.runs_before_queue_service ? 1u : 0u);
        sched_dequeue();
        ASSERT_EQ(s_fired.size(), 1u);
        EXPECT_EQ(s_fired[0].thread, r.runs_on_main ? std::this_thread::get_id() : poller);
    }
}

TEST_F(Schedule, freeing_the_receiver_discards_the_pending_message)
{
    using call_fn = void *(*)(void *, method, long, t_symbol *, short, t_atom *);
    struct row {
        const char *name;
        call_fn fn;
    };
    const row rows[] = {{"schedule_delay", schedule_delay}, {"schedule_defer", schedule_defer}};
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        s_fired.clear();
        auto *doomed = static_cast<t_object *>(object_alloc(s_receiver_class));
        t_object *kept = receiver();
        t_atom arg;
        atom_setlong(&arg, 1);
        r.fn(doomed, recorder(), 10, gensym("doomed"), 1, &arg);
        r.fn(kept, recorder(), 10, gensym("kept"), 1, &arg);
        object_free(doomed);
        advance(20);
        sched_dequeue();
        EXPECT_EQ(tags(), (std::vector<std::string>{"kept"}));
    }
}

TEST_F(Schedule, lands_on_the_receivers_scheduler)
{
    t_object *sched = scheduler_new();
    ASSERT_NE(sched, nullptr);
    t_object *x = receiver();
    object_obex_store(x, gensym("#S"), sched);
    schedule_delay(x, recorder(), 10, gensym("own"), 0, nullptr);
    advance(50);
    EXPECT_TRUE(s_fired.empty());
    scheduler_run(sched, 1e9);
    EXPECT_EQ(tags(), (std::vector<std::string>{"own"}));
    object_obex_chuck(x, gensym("#S"));
    object_free(sched);
}

class ScheduleQueue : public Schedule {
protected:
    void TearDown() override
    {
        s_requeue_into = nullptr;
        Schedule::TearDown();
    }
};

TEST_F(ScheduleQueue, refuses_the_33rd_pointer_and_hands_32_in_order)
{
    t_schedule_queue *q = schedule_queue_new(&s_handed, fn_cast<method>(hand));
    ASSERT_NE(q, nullptr);
    std::vector<void *> expected;
    for (long i = 0; i < 32; ++i) {
        EXPECT_EQ(schedule_queue(q, ptr(i)), 0);
        expected.push_back(ptr(i));
    }
    EXPECT_EQ(schedule_queue(q, ptr(32)), -1);
    EXPECT_TRUE(s_handed.empty());
    advance(1);
    EXPECT_EQ(s_handed, expected);
    schedule_queue_free(q);
}

TEST_F(ScheduleQueue, pointers_queued_during_a_run_count_against_it)
{
    t_schedule_queue *q = schedule_queue_new(&s_handed, fn_cast<method>(hand));
    ASSERT_NE(q, nullptr);
    for (long i = 0; i < 32; ++i)
        schedule_queue(q, ptr(i));
    s_requeue_into = q;
    s_requeue_pointer = ptr(99);
    // One clock a run: one run of the queue at a time.
    long throttle = 0;
    sched_setpollthrottle(1, &throttle);
    scheduler_run(g_global_scheduler, now() + 1);
    ASSERT_EQ(s_handed.size(), 32u);
    EXPECT_EQ(s_handed.back(), ptr(31));
    // Queuing during the run arranged the next one, which hands the rest.
    scheduler_run(g_global_scheduler, now() + 1);
    sched_setpollthrottle(throttle, nullptr);
    ASSERT_EQ(s_handed.size(), 33u);
    EXPECT_EQ(s_handed.back(), ptr(99));
    schedule_queue_free(q);
}

TEST_F(ScheduleQueue, freeing_hands_over_what_waits)
{
    t_schedule_queue *q = schedule_queue_new(&s_handed, fn_cast<method>(hand));
    ASSERT_NE(q, nullptr);
    for (long i = 0; i < 5; ++i)
        schedule_queue(q, ptr(i));
    schedule_queue_free(q);
    EXPECT_EQ(s_handed.size(), 5u);
    advance(1); // the queue's clock went with it
    EXPECT_EQ(s_handed.size(), 5u);
}

TEST_F(ScheduleQueue, null_queue_refuses)
{
    EXPECT_EQ(schedule_queue(nullptr, ptr(0)), -1);
    schedule_queue_free(nullptr);
}

} // namespace

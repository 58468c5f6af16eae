/*
 * Tests the scheduler's clocks: when they fire, what logical time and event context their
 * callbacks see, and how setting, unsetting, moving and freeing change the list of set clocks.
 * Most tests create clocks that carry a probe as owner, set them relative to the driver's start
 * time t0, then advance or poll the driver. The callback appends what it saw to one shared vector,
 * which is cleared before each test, and the test compares that vector or a locked snapshot of the
 * list with expected values. The last test uses counters in place of the vector and lets worker
 * threads change clocks during polls.
 */
#include "core/sched/timing/clock.h"

#include "core/object/messages/dispatch.h"
#include "core/object/instances/obex.h"
#include "core/sched/timing/qelem.h"
#include "core/sched/timing/sched_poll.h"
#include "core/sched/timing/sched_testing.h"
#include "core/sched/timing/scheduler.h"
#include "support/sched_driver.h"
#include "zov/eventcontext.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/systhread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

using zov_test::sched_driver;

// What a callback saw when it ran.
struct firing {
    std::string label;
    double logical;             // clock_getftime in the callback
    t_atom_long context_class;  // -1 without a context
    // Null without a context. Under both the scheduler and the queue context the tests expect the
    // clock's owner here.
    void *context_object;

    // Compares all four fields, the doubles exactly, so a callback that runs at the right moment
    // but reports another logical time still fails the test.
    bool operator==(const firing &) const = default;
};

// Filled by record and shared by all the tests, so it has to be emptied before each one. It has no
// lock.
std::vector<firing> s_fired;

// The owner argument of the test clocks.
struct probe {
    // The callback reads this through the clock's owner pointer, so a probe must stay alive for as
    // long as its clock can fire.
    std::string label;
};

// Runs as the clock's method with the owner as argument. The time starts at -1 so that a call that
// writes nothing shows up as a wrong time, not as an uninitialized one.
void record(probe *p)
{
    double now = -1;
    clock_getftime(&now);
    t_eventcontext *ec = eventcontext_get();
    s_fired.push_back({p->label, now, ec ? ec->ec_class : -1, ec ? ec->ec_object : nullptr});
}

method record_fn()
{
    // The cast goes through a plain function pointer because record takes a probe pointer, which
    // is not the signature of method. The clock must therefore pass a probe as owner, or record
    // would read some other object as one.
    return reinterpret_cast<method>(reinterpret_cast<void (*)()>(record));
}

class Clock : public ::testing::Test {
protected:
    void SetUp() override { s_fired.clear(); }

    t_clock *make(probe *p) { return clock_new_withscheduler(p, record_fn(), g_global_scheduler); }

    // Labels in firing order.
    std::vector<std::string> labels() const
    {
        std::vector<std::string> out;
        for (const firing &f : s_fired)
            out.push_back(f.label);
        return out;
    }

    // Due and nominal times of the global list, head first.
    static std::vector<std::pair<double, double>> global_list()
    {
        std::vector<std::pair<double, double>> out;
        // Held for the whole walk, since setting or unsetting a clock relinks c_next. The times
        // are copied out, so callers can compare them after the lock is released.
        systhread_mutex_lock(scheduler_listmutex(nullptr));
        for (t_clock *c = *scheduler_ownlist(nullptr); c; c = c->c_next)
            out.emplace_back(c->c_time, c->c_nominal);
        systhread_mutex_unlock(scheduler_listmutex(nullptr));
        return out;
    }

    // GoogleTest builds a new fixture for each test, so each test gets its own driver and reads t0
    // from it.
    sched_driver driver;
};

TEST_F(Clock, fires_in_time_order_and_equal_times_in_setting_order)
{
    probe a{"a"}, b{"b"}, c{"c"}, d{"d"};
    t_clock *ca = make(&a), *cb = make(&b), *cc = make(&c), *cd = make(&d);
    const double t0 = driver.t0();
    // d is created last but set first and due earliest. The other three share t0 + 10, so only the
    // order of the setting calls can decide between them.
    clock_fset(cd, t0 + 5);
    clock_fset(ca, t0 + 10);
    clock_fset(cb, t0 + 10);
    clock_fset(cc, t0 + 10);
    ASSERT_TRUE(driver.advance(20));
    const std::vector<firing> expected = {
        {"d", t0 + 5, EVENTCONTEXT_CLASS_SCHEDULER, &d},
        {"a", t0 + 10, EVENTCONTEXT_CLASS_SCHEDULER, &a},
        {"b", t0 + 10, EVENTCONTEXT_CLASS_SCHEDULER, &b},
        {"c", t0 + 10, EVENTCONTEXT_CLASS_SCHEDULER, &c},
    };
    EXPECT_EQ(s_fired, expected);
    // Firing does not free a clock; the test still owns all four.
    for (t_clock *x : {ca, cb, cc, cd})
        object_free(x);
}

TEST_F(Clock, setting_calls_insert_at_their_times)
{
    probe p{"p"};
    t_clock *c = make(&p);
    const double t0 = driver.t0();
    struct row {
        const char *name;
        // The lambdas capture nothing, so they convert to plain function pointers; t0 has to come
        // in as a parameter.
        void (*set)(t_clock *, double t0);
        double due;
        double nominal;
    };
    // The due time places the clock in the list and the nominal time is the one it reports. For
    // clock_fset2 with t0 + 7 and 3 they are t0 + 10 and t0 + 7; for clock_fdelay2 with 7 and -2
    // they are t0 + 5 and t0 + 7. A negative clock_delay is raised to 0, while clock_fdelay keeps
    // -5 and lands at t0 - 5.
    const row rows[] = {
        {"clock_set", [](t_clock *x, double t) { clock_set(x, static_cast<long>(t) + 7); }, t0 + 7, t0 + 7},
        {"clock_fset", [](t_clock *x, double t) { clock_fset(x, t + 7.5); }, t0 + 7.5, t0 + 7.5},
        {"clock_fset2", [](t_clock *x, double t) { clock_fset2(x, t + 7, 3); }, t0 + 10, t0 + 7},
        {"clock_delay", [](t_clock *x, double) { EXPECT_EQ(clock_delay(x, 7), 0); }, t0 + 7, t0 + 7},
        {"clock_delay negative", [](t_clock *x, double) { clock_delay(x, -5); }, t0, t0},
        {"clock_fdelay", [](t_clock *x, double) { clock_fdelay(x, 7.25); }, t0 + 7.25, t0 + 7.25},
        {"clock_fdelay negative", [](t_clock *x, double) { clock_fdelay(x, -5); }, t0 - 5, t0 - 5},
        {"clock_fdelay2", [](t_clock *x, double) { clock_fdelay2(x, 7, -2); }, t0 + 5, t0 + 7},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        r.set(c, t0);
        EXPECT_TRUE(clock_isset_nolock(c));
        EXPECT_EQ(global_list(), (std::vector<std::pair<double, double>>{{r.due, r.nominal}}));
        // Leaves the list empty, so the next row can expect exactly one entry.
        clock_unset(c);
    }
    object_free(c);
}

TEST_F(Clock, fires_at_its_nominal_time_inside_the_slop)
{
    probe late{"late"}, offset{"offset"}, past{"past"};
    t_clock *cl = make(&late), *co = make(&offset), *cp = make(&past);
    const double t0 = driver.t0();
    clock_fdelay(cp, -5);          // 5 ms in the past
    clock_delay(cl, -5);           // counts as now
    clock_fset2(co, t0 + 10, 4);   // due at 14, fires as 10
    ASSERT_TRUE(driver.advance(20));
    const std::vector<firing> expected = {
        {"past", t0 - 5, EVENTCONTEXT_CLASS_SCHEDULER, &past},
        {"late", t0, EVENTCONTEXT_CLASS_SCHEDULER, &late},
        {"offset", t0 + 10, EVENTCONTEXT_CLASS_SCHEDULER, &offset},
    };
    EXPECT_EQ(s_fired, expected);
    for (t_clock *x : {cl, co, cp})
        object_free(x);
}

TEST_F(Clock, times_at_the_horizon_leave_the_clock_as_it_was)
{
    probe p{"p"};
    t_clock *c = make(&p);
    const double t0 = driver.t0();
    clock_fset(c, t0 + 10);
    // A time this far out is refused without unsetting the clock, so the earlier t0 + 10 stays in
    // force. In the clock_fset2 call below, 3.1e10 plus 1e9 gives the same 3.2e10.
    clock_fdelay(c, 3.2e10);
    clock_fset(c, 3.2e10);
    clock_fset2(c, 3.1e10, 1e9);
    EXPECT_EQ(global_list(), (std::vector<std::pair<double, double>>{{t0 + 10, t0 + 10}}));
    clock_unset(c);
    // With no earlier setting to keep, the refused call leaves the clock unset.
    clock_fset(c, 3.2e10);
    EXPECT_FALSE(clock_isset_nolock(c));
    EXPECT_TRUE(global_list().empty());
    object_free(c);
}

TEST_F(Clock, setting_a_set_clock_moves_it)
{
    probe p{"p"}, q{"q"};
    t_clock *cp = make(&p), *cq = make(&q);
    const double t0 = driver.t0();
    clock_fset(cp, t0 + 10);
    clock_fset(cq, t0 + 15);
    // Moves p from before q to after it. The list must hold p once, at its new place, with no
    // entry left at t0 + 10.
    clock_fset(cp, t0 + 20);
    EXPECT_EQ(global_list(), (std::vector<std::pair<double, double>>{{t0 + 15, t0 + 15}, {t0 + 20, t0 + 20}}));
    ASSERT_TRUE(driver.advance(30));
    EXPECT_EQ(labels(), (std::vector<std::string>{"q", "p"}));
    object_free(cp);
    object_free(cq);
}

TEST_F(Clock, unset_removes_it_and_a_fired_clock_is_unset)
{
    probe p{"p"}, q{"q"};
    t_clock *cp = make(&p), *cq = make(&q);
    clock_delay(cp, 10);
    clock_delay(cq, 10);
    EXPECT_EQ(clock_unset(cp), 0);
    EXPECT_FALSE(clock_isset_nolock(cp));
    // Unsetting a clock that is not set does nothing and returns 0 as well.
    EXPECT_EQ(clock_unset(cp), 0);
    ASSERT_TRUE(driver.advance(20));
    EXPECT_EQ(labels(), (std::vector<std::string>{"q"}));
    EXPECT_FALSE(clock_isset_nolock(cq));
    object_free(cp);
    object_free(cq);
}

TEST_F(Clock, freeing_a_set_clock_removes_it)
{
    probe p{"p"};
    t_clock *c = make(&p);
    clock_delay(c, 10);
    // The clock is still set when it is freed, so freeing has to unlink it; otherwise the advance
    // below would reach freed memory.
    object_free(c);
    EXPECT_TRUE(global_list().empty());
    ASSERT_TRUE(driver.advance(20));
    EXPECT_TRUE(s_fired.empty());
}

TEST_F(Clock, without_a_scheduler_the_delays_set_nothing)
{
    probe p{"p"};
    t_clock *c = clock_new_withscheduler(&p, record_fn(), nullptr);
    ASSERT_NE(c, nullptr);
    // With no scheduler the delay comes back as the result, where a successful set returns 0. A
    // negative delay is raised to 0 first, so -5 returns 0.
    EXPECT_EQ(clock_delay(c, 5), 5);
    EXPECT_EQ(clock_delay(c, -5), 0);
    clock_fdelay(c, 5);
    clock_fdelay2(c, 5, 1);
    clock_fset(c, driver.t0() + 5);
    EXPECT_FALSE(clock_isset_nolock(c));
    EXPECT_TRUE(global_list().empty());
    object_free(c);
}

TEST_F(Clock, delays_count_from_the_audio_time_inside_audio_processing)
{
    probe p{"p"};
    t_clock *c = make(&p);
    // The audio time is put 500 ahead of t0, so a delay of 10 taken from it lands at t0 + 510,
    // while one taken from the scheduler's time would land at t0 + 10.
    scheduler_setaudiotime(g_global_scheduler, driver.t0() + 500);
    systhread_inaudioperform_begin();
    clock_delay(c, 10);
    systhread_inaudioperform_end();
    // The scheduler is a global, so the audio time is put back before anything else is set.
    scheduler_setaudiotime(g_global_scheduler, 0);
    EXPECT_EQ(global_list(), (std::vector<std::pair<double, double>>{{driver.t0() + 510, driver.t0() + 510}}));
    object_free(c);
}

TEST_F(Clock, a_valid_owner_gets_the_purge_mark_and_is_the_purge_owner)
{
    t_object *owner = zov_test::sched_test_object_new();
    probe p{"p"};
    struct row {
        const char *name;
        void *arg;
        t_object *purgeowner;
    };
    // Only a valid object becomes the purge owner. A plain pointer or null is accepted as the
    // argument but leaves c_purgeowner null.
    const row rows[] = {{"object", owner, owner}, {"plain pointer", &p, nullptr}, {"null", nullptr, nullptr}};
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        t_clock *c = clock_new(r.arg, record_fn());
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->c_purgeowner, r.purgeowner);
        EXPECT_EQ(c->c_scheduler, g_global_scheduler);
        EXPECT_FALSE(clock_isset_nolock(c));
        object_free(c);
    }
    // The mark was made by clock_new in the first row and outlives that clock, which is already
    // freed.
    t_obex_record *rec = object_obex_record(owner);
    ASSERT_NE(rec, nullptr);
    EXPECT_TRUE(rec->flags & OBEX_FLAG_PURGECLOCKS);

    t_object *other = zov_test::sched_test_object_new();
    t_clock *c = clock_new(&p, record_fn());
    // clock_setowner changes c_purgeowner alone: the new owner has no obex record afterwards, so
    // it carries no purge mark.
    clock_setowner(c, other);
    EXPECT_EQ(c->c_purgeowner, other);
    EXPECT_EQ(object_obex_record(other), nullptr);
    object_free(c);
    object_free(owner);
    object_free(other);
}

TEST_F(Clock, freeing_the_owner_removes_its_clocks_only)
{
    t_object *owner = zov_test::sched_test_object_new();
    t_object *other = zov_test::sched_test_object_new();
    probe mine{"mine"}, theirs{"theirs"};
    t_clock *cm = clock_new(owner, record_fn());
    t_clock *ct = clock_new(other, record_fn());
    // record needs a probe as its argument, so c_owner is replaced after creation. c_purgeowner
    // still names the object, which is how freeing the owner finds the clock.
    cm->c_owner = &mine;
    ct->c_owner = &theirs;
    clock_delay(cm, 10);
    clock_delay(ct, 10);
    object_free(owner);
    // Freeing the owner unsets its clock but does not free it, so cm is still valid here and is
    // freed below.
    EXPECT_FALSE(clock_isset_nolock(cm));
    ASSERT_TRUE(driver.advance(20));
    EXPECT_EQ(labels(), (std::vector<std::string>{"theirs"}));
    object_free(cm);
    object_free(ct);
    object_free(other);
}

TEST_F(Clock, main_thread_clock_runs_from_the_queue_with_its_owner_as_context)
{
    probe p{"p"};
    t_clock *c = make(&p);
    clock_set_mainthread(c, 1);
    clock_delay(c, 10);
    // Reaching its time takes the clock off the list and queues its qelem; the callback waits for
    // sched_dequeue.
    driver.poll(10);
    EXPECT_TRUE(s_fired.empty());
    EXPECT_FALSE(clock_isset_nolock(c));
    // Fired again before the queue ran: the qelem is still queued, one run.
    clock_delay(c, 0);
    driver.poll(10);
    EXPECT_TRUE(s_fired.empty());
    EXPECT_EQ(sched_testing_getrequests().dequeue, 1);
    sched_dequeue();
    const std::vector<firing> expected = {{"p", driver.t0() + 10, EVENTCONTEXT_CLASS_QUEUE, &p}};
    EXPECT_EQ(s_fired, expected);
    object_free(c);
}

TEST_F(Clock, unsetting_a_main_thread_clock_unsets_its_queued_qelem)
{
    probe p{"p"};
    t_clock *c = make(&p);
    clock_set_mainthread(c, 1);
    clock_delay(c, 10);
    // Puts the clock in the queue, and the next delay puts it on the list as well. The single
    // clock_unset must clear both, or sched_dequeue would run the callback.
    driver.poll(10);
    clock_delay(c, 10);
    clock_unset(c);
    sched_dequeue();
    EXPECT_TRUE(s_fired.empty());

    // Turned off again: fires directly.
    clock_set_mainthread(c, 0);
    EXPECT_EQ(c->c_qelem, nullptr);
    clock_delay(c, 10);
    // Poll offsets count from t0 and the scheduler already stands at t0 + 10, so a delay of 10
    // comes due at exactly 20.
    driver.poll(20);
    EXPECT_EQ(labels(), (std::vector<std::string>{"p"}));
    object_free(c);
}

TEST_F(Clock, is_an_object_of_the_class_clock_which_publishes_clock_setowner)
{
    probe p{"p"};
    t_clock *c = make(&p);
    EXPECT_TRUE(object_valid(c));
    EXPECT_STREQ(object_classname(c)->s_name, "clock");
    // The function is published through the symbol's s_thing, so code can find it by name without
    // linking to it.
    EXPECT_EQ(gensym("clock_setowner")->s_thing, reinterpret_cast<void *>(clock_setowner));
    object_free(c);
}

// Other threads set, move and unset clocks, some of which re-arm themselves
// from their own callbacks, while this thread polls. Every operation count
// is fixed, so the outcome does not depend on how the threads interleave;
// the list must stay whole and sorted, and unsetting every clock must leave
// nothing to fire.
struct stress_clock {
    t_clock *clock = nullptr;
    bool rearms = false;
    // Atomic because the callback increments it during polls while the struct is shared between
    // threads; only the count matters, so relaxed order is enough.
    std::atomic<long> fired{0};
};

// Gates the re-arming. While it is true, a clock that re-arms can return to the list each time it
// fires, so it must be false before the test expects an empty list.
std::atomic<bool> s_rearming{false};

void stress_fire(stress_clock *s)
{
    s->fired.fetch_add(1, std::memory_order_relaxed);
    if (s->rearms && s_rearming.load(std::memory_order_relaxed))
        clock_fdelay(s->clock, 0);
}

TEST_F(Clock, stays_whole_while_other_threads_set_and_unset_clocks_during_polls)
{
    constexpr int kClocks = 24;
    constexpr int kThreads = 4;
    constexpr int kOpsPerThread = 20000;
    // Sized once and never grown: each clock keeps the address of its element as owner, and the
    // atomic member makes the elements immovable.
    std::vector<stress_clock> clocks(kClocks);
    for (int i = 0; i < kClocks; ++i) {
        clocks[i].rearms = i % 3 == 0;
        clocks[i].clock = clock_new_withscheduler(&clocks[i], fn_cast<method>(stress_fire), g_global_scheduler);
        ASSERT_NE(clocks[i].clock, nullptr);
    }
    s_rearming.store(true);
    for (int i = 0; i < kClocks; i += 3)
        clock_fdelay(clocks[i].clock, 0);

    std::atomic<int> running{kThreads};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // A fixed seed per thread gives each thread the same sequence of operations on every
            // run.
            unsigned seed = 12345u + static_cast<unsigned>(t);
            // Unsigned overflow wraps by definition. The comma stores the new seed first, then
            // returns bits 16 to 30 of it, a value from 0 to 32767.
            auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; };
            for (int op = 0; op < kOpsPerThread; ++op) {
                t_clock *c = clocks[next() % kClocks].clock;
                switch (next() % 4) {
                case 0: clock_unset(c); break;
                case 1: clock_fdelay(c, static_cast<double>(next() % 8)); break;
                // These times count from t0, not from the current time, so once the polls have
                // passed t0 + 64 such a clock is already due when it is set.
                case 2: clock_fset2(c, driver.t0() + static_cast<double>(next() % 64), 0.5); break;
                default: (void)clock_isset_nolock(c); break;
                }
            }
            // The worker's last step, so the polling loop runs until no worker can touch a clock
            // any more.
            running.fetch_sub(1);
        });
    }
    double offset = 0;
    while (running.load() > 0) {
        offset += 1;
        driver.poll(offset);
    }
    for (std::thread &th : threads)
        th.join();
    s_rearming.store(false);

    // One lock covers both the settling and the walk, so the checks below all describe the same
    // state of the list.
    systhread_mutex_lock(scheduler_listmutex(nullptr));
    t_clock **list = scheduler_ownlist(nullptr);
    clock_settle(list);
    std::vector<t_clock *> listed;
    for (t_clock *c = *list; c; c = c->c_next) {
        EXPECT_EQ(c->c_list, list);
        if (!listed.empty()) {
            EXPECT_LE(listed.back()->c_time, c->c_time);
        }
        listed.push_back(c);
    }
    systhread_mutex_unlock(scheduler_listmutex(nullptr));
    for (stress_clock &s : clocks) {
        // A clock must be on the list at most once, and its own set state must agree with whether
        // it was found there.
        long times = std::count(listed.begin(), listed.end(), s.clock);
        EXPECT_LE(times, 1);
        EXPECT_EQ(clock_isset_nolock(s.clock), times == 1);
    }
    EXPECT_GT(clocks[0].fired.load(), 0);

    for (stress_clock &s : clocks)
        clock_unset(s.clock);
    EXPECT_TRUE(global_list().empty());
    EXPECT_FALSE(clock_haspending());
    std::vector<long> before;
    for (stress_clock &s : clocks)
        before.push_back(s.fired.load());
    // Workers ask for at most 7 past the current time or 63.5 past t0, so 1000 further on any
    // clock left behind would be due and would raise its count.
    driver.poll(offset + 1000);
    for (int i = 0; i < kClocks; ++i)
        EXPECT_EQ(clocks[i].fired.load(), before[i]);
    for (stress_clock &s : clocks)
        object_free(s.clock);
}

} // namespace

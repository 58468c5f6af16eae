/*
 * Checks the order and time at which a transport runs its event clocks, and how seeks and frees
 * change its lists. Each clock made by make() owns a probe; when it fires, record() appends label,
 * position and scheduler time to s_fired, which the tests compare. One-shot events leave the
 * transport once they fire, permanent ones stay and can run again. Most timing is worked out in
 * ticks and turned into driver milliseconds by ms_of().
 */
#include "core/sched/timing/itm_private.h"

#include "support/console_capture.h"
#include "support/sched_driver.h"
#include "zov/object.h"
#include "zov/scheduler.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zov_test::console_capture;
using zov_test::sched_driver;

struct fired {
    std::string label;
    double ticks; // the transport's position inside the event
    double time;  // scheduler time of the tick that ran it
    bool operator==(const fired &) const = default;
};

struct probe;
std::vector<fired> s_fired;

// The task gets the address of ob and treats it as the address of the probe, so ob must stay the
// first member.
struct probe {
    t_object ob; // never a real object: only the task's first argument
    std::string label;
    t_itm *x = nullptr;
    double seek_to = -1; // seeks there when it runs
};

void record(probe *p, long, t_object *)
{
    double now = 0;
    clock_getftime(&now);
    // Recorded before the seek below, which would change the position.
    s_fired.push_back({p->label, itm_getticks(p->x), now});
    if (p->seek_to >= 0) {
        double to = p->seek_to;
        // Cleared before seeking, so the task seeks once even if it is run again.
        p->seek_to = -1;
        itm_seek(p->x, 1, 0, to);
    }
}

method record_fn()
{
    return reinterpret_cast<method>(reinterpret_cast<void (*)()>(record));
}

// ms after the resume at which a tick position is reached at 120 bpm.
double ms_of(double ticks)
{
    // At 120 bpm there are 960 ticks a second, so 480 ticks give 500 ms. The result is wrong for a
    // test that changes the tempo.
    return ticks * 1000.0 / 960.0;
}

class EventClocks : public ::testing::Test {
protected:
    void SetUp() override
    {
        s_fired.clear();
        x = itm_new(gensym(("events-" + std::to_string(++s_count)).c_str()), nullptr, nullptr);
        ASSERT_NE(x, nullptr);
    }
    // Clocks go first: they point to their probes and may still be installed in the transport's
    // lists.
    void TearDown() override
    {
        for (t_itmclock *c : clocks)
            object_free(c);
        for (probe *p : probes)
            delete p;
        object_free(x);
    }

    // The fixture frees both the clock and its probe, so a test must not free what this returns.
    // Probes are numbered in the order of these calls, which is what probe_of() relies on.
    t_itmclock *make(const std::string &label, long permanent = 0)
    {
        auto *p = new probe{{}, label, x};
        probes.push_back(p);
        t_itmclock *c = itmclock_new(&p->ob, nullptr, record_fn(), nullptr, permanent);
        clocks.push_back(c);
        return c;
    }

    probe *probe_of(size_t i) { return probes[i]; }

    std::vector<std::string> labels() const
    {
        std::vector<std::string> out;
        for (const fired &f : s_fired)
            out.push_back(f.label);
        return out;
    }

    sched_driver driver;
    t_itm *x = nullptr;
    std::vector<t_itmclock *> clocks;
    std::vector<probe *> probes;
    static inline int s_count = 0;
};

// b is installed second but lies at 240, so it runs first; a and c share 480 and keep the order in
// which they were set.
TEST_F(EventClocks, equal_positions_fire_in_installation_order)
{
    itmclock_set(make("a"), x, nullptr, 480);
    itmclock_set(make("b"), x, nullptr, 240);
    itmclock_set(make("c"), x, nullptr, 480);
    itm_resume(x);
    ASSERT_TRUE(driver.advance(ms_of(1000)));
    EXPECT_EQ(labels(), (std::vector<std::string>{"b", "a", "c"}));
    EXPECT_EQ(s_fired[1].ticks, 480.0);
    EXPECT_EQ(clocks[0]->transport, nullptr); // fired events are no longer installed
}

// 102 is two ticks after the event that is due and runs along with it, while 104 waits for a later
// time. The early event still reads 102, its own position, not the 100 of the tick that ran it.
TEST_F(EventClocks, an_event_within_three_ticks_fires_in_the_same_tick)
{
    itmclock_set(make("due"), x, nullptr, 100);
    itmclock_set(make("near"), x, nullptr, 102);
    itmclock_set(make("far"), x, nullptr, 104);
    itm_resume(x);
    ASSERT_TRUE(driver.advance(ms_of(200)));
    ASSERT_EQ(s_fired.size(), 3u);
    EXPECT_EQ(s_fired[1].time, s_fired[0].time);
    EXPECT_EQ(s_fired[1].ticks, 102.0);
    EXPECT_GT(s_fired[2].time, s_fired[0].time);
}

TEST_F(EventClocks, a_tick_runs_at_most_300_events_and_the_rest_at_the_next_poll)
{
    for (int i = 0; i < 301; ++i)
        itmclock_set(make(std::to_string(i)), x, nullptr, 0);
    itm_resume(x);
    // With more clocks allowed in a poll, the last event could run within the first poll and the
    // limit of 300 would not be seen.
    sched_setpollthrottle(1, nullptr); // one clock a poll
    driver.poll(1);
    EXPECT_EQ(s_fired.size(), 300u);
    driver.poll(2);
    EXPECT_EQ(s_fired.size(), 301u);
    EXPECT_EQ(s_fired.back().label, "300");
}

// The tick at 100 covers 99 to 101, so p101 runs early with p100. The next target is then 103, the
// first permanent event beyond the window.
TEST_F(EventClocks, the_permanent_window_runs_pos_minus_one_to_pos_plus_one)
{
    itmclock_set(make("p100", 1), x, nullptr, 100);
    itmclock_set(make("p101", 1), x, nullptr, 101);
    itmclock_set(make("p103", 1), x, nullptr, 103);
    itm_resume(x);
    driver.poll(ms_of(100));
    EXPECT_EQ(labels(), (std::vector<std::string>{"p100", "p101"}));
    EXPECT_EQ(x->permtarget, 103.0);
    ASSERT_TRUE(driver.advance(ms_of(200)));
    EXPECT_EQ(labels(), (std::vector<std::string>{"p100", "p101", "p103"}));
    EXPECT_EQ(clocks[0]->transport, x); // permanent events stay
}

// The seek happens after 96 ticks of running, so the second advance has to add another 96 ticks on
// top to pass position 48 again.
TEST_F(EventClocks, permanent_events_run_again_after_a_seek_back)
{
    itmclock_set(make("p", 1), x, nullptr, 48);
    itm_resume(x);
    ASSERT_TRUE(driver.advance(ms_of(96)));
    itm_seek(x, 1, 0, 0);
    ASSERT_TRUE(driver.advance(ms_of(96) + ms_of(96)));
    EXPECT_EQ(labels(), (std::vector<std::string>{"p", "p"}));
}

// The event at 101 lies in the same window as the seeker at 100, yet must not run once the
// position has jumped to 500. The further 150 ticks lead to 650, past the event at 600.
TEST_F(EventClocks, a_task_that_seeks_ends_the_window)
{
    itmclock_set(make("seeker", 1), x, nullptr, 100);
    itmclock_set(make("skipped", 1), x, nullptr, 101);
    itmclock_set(make("after", 1), x, nullptr, 600);
    probe_of(0)->seek_to = 500;
    itm_resume(x);
    ASSERT_TRUE(driver.advance(ms_of(100) + ms_of(150)));
    EXPECT_EQ(labels(), (std::vector<std::string>{"seeker", "after"}));
    EXPECT_EQ(s_fired[1].ticks, 600.0);
}

// From 1000 the events are 500 ahead and 200 behind. After the seek to 0 the first lands on 500,
// while the second would land on -200 and is held at 0, which also puts it at the head of the
// list.
TEST_F(EventClocks, a_seek_moves_one_shot_events_by_their_distance)
{
    itm_seek(x, 1, 0, 1000);
    t_itmclock *ahead = make("ahead");
    t_itmclock *behind = make("behind");
    itmclock_set(ahead, x, nullptr, 1500);
    itmclock_set(behind, x, nullptr, 800);
    itm_seek(x, 1, 0, 0);
    EXPECT_EQ(ahead->position, 500.0);
    EXPECT_EQ(behind->position, 0.0);
    EXPECT_EQ(x->oneshot.head, behind); // the list stays sorted
}

// With a grid of 480, 2000 moves the event up to 2400 and 1900 up to 1920. At 1921 it gets 1920,
// so a position just past a grid line still counts as on it.
TEST_F(EventClocks, a_seek_moves_a_quantized_event_onto_its_grid)
{
    struct {
        double to;
        double expected;
    } rows[] = {{2000, 2400}, {1921, 1920}, {1900, 1920}};
    for (auto &r : rows) {
        t_itmclock *c = make("q");
        itm_seek(x, 1, 0, 1920);
        itmclock_delay(c, x, nullptr, 0, 480);
        itm_seek(x, 1, 0, r.to);
        EXPECT_EQ(c->position, r.expected) << r.to;
        // Taken out so that the seeks of the next row move just that row's clock.
        itmclock_unset(c);
    }
}

TEST_F(EventClocks, a_freed_permanent_clock_leaves_its_named_list)
{
    // Not added to clocks, because the test frees it itself. Neither clock here has a probe and
    // record() reads through its first argument, so the transport must stay stopped.
    t_itmclock *named = itmclock_new(nullptr, nullptr, record_fn(), nullptr, 1);
    itmclock_set(named, x, gensym("verse"), 100);
    t_itmclock *other = itmclock_new(nullptr, nullptr, record_fn(), nullptr, 1);
    clocks.push_back(other);
    itmclock_set(other, x, gensym("verse"), 200);
    object_free(named);
    itmclock_set(other, x, gensym("verse"), 50); // a sorted insert walks the list
    // Makes the named list the current one, so that the dump below prints its contents.
    itm_switcheventlist(x, gensym("verse"));
    console_capture console;
    itm_dump(x);
    std::string name = itm_getname(x)->s_name;
    EXPECT_EQ(console.texts(),
              (std::vector<std::string>{name + " regular list:", name + " permanent list:",
                                        name + " current eventlist:", "<no owner> 50.00"}));
}

TEST_F(EventClocks, deleting_a_named_list_releases_its_events)
{
    t_itmclock *c = make("n", 1);
    itmclock_set(c, x, gensym("chorus"), 100);
    long count = 0;
    t_symbol **names = nullptr;
    itm_geteventlistnames(x, &count, &names);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(names[0], gensym("chorus"));
    // The array of names belongs to the caller; the symbols in it are not freed.
    sysmem_freeptr(names);
    itm_deleteeventlist(x, gensym("chorus"));
    // The clock itself outlives its list. It must no longer point to the transport, or setting it
    // again would start from a link to a list that is gone.
    EXPECT_EQ(c->transport, nullptr);
    itmclock_set(c, x, nullptr, 100); // reinstalls cleanly
    EXPECT_EQ(x->perm.head, c);
}

// The distance is 960 - 480 = 480 ticks, or 500 ms at 120 bpm, added to the transport's time now.
TEST_F(EventClocks, future_time_follows_the_reference_point)
{
    itm_seek(x, 1, 0, 480);
    double now = itm_gettime(x);
    EXPECT_DOUBLE_EQ(itm_getfuturems(x, 960), now + 500.0);
}

}

/*
 * Checks the timer clock, the switch to audio time during a takeover and the scheduler's own runs.
 * The clock tests use live threads and real time, so they poll for a state or allow a margin. The
 * takeover record, the overdrive flag and the timer thread belong to the whole process, and the
 * first fixture puts them back after each test. The second fixture adds a private scheduler, run
 * by hand on short-lived threads with times the test passes in, so firing order and times can be
 * compared exactly.
 */
#include "core/sched/timing/systimer.h"

#include "core/object/messages/dispatch.h"
#include "core/sched/timing/clock.h"
#include "core/sched/timing/sched_poll.h"
#include "core/sched/timing/scheduler.h"
#include "core/sched/system/systhread.h"
#include "support/kernel_fixture.h"
#include "zov/clock.h"
#include "zov/object.h"
#include "zov/scheduler.h"
#include "zov/symbol.h"
#include "zov/systhread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <dirent.h>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Threads of this process named "timer".
int timer_threads()
{
    int n = 0;
    DIR *dir = opendir("/proc/self/task");
    // A directory that can't be opened gives -1, which matches no expected count, so a wait for 0
    // threads can't succeed by mistake.
    if (!dir)
        return -1;
    while (dirent *e = readdir(dir)) {
        if (e->d_name[0] == '.')
            continue;
        std::ifstream comm(std::string("/proc/self/task/") + e->d_name + "/comm");
        std::string name;
        std::getline(comm, name);
        n += name == "timer";
    }
    closedir(dir);
    return n;
}

// Waits up to 2 s for the number of timer threads.
int settle_timer_threads(int expected)
{
    // Thread start and exit take a moment to show in /proc. The last count is returned even when
    // it is wrong, so that the failed check prints it.
    int n = timer_threads();
    for (int i = 0; i < 200 && n != expected; ++i) {
        std::this_thread::sleep_for(10ms);
        n = timer_threads();
    }
    return n;
}

void set_overdrive(bool on)
{
    // The flag is a plain char that other threads may read at the same time, so it is stored
    // atomically. This sets the flag alone; sched_preempt or a takeover moves the polling between
    // threads.
    std::atomic_ref<char>(g_zov_preempt).store(on ? 1 : 0);
}

class Systimer : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::kernel_init(); }

    void TearDown() override
    {
        // Overdrive goes off before the takeover ends: ending it with overdrive on would set the
        // clock to whatever time a test left in the record.
        if (g_sched_takeover.load()) {
            set_overdrive(false);
            sched_set_takeover(nullptr);
        }
        set_overdrive(false);
        systimer_setmanualclock(false);
        systimer_start();
    }
};

TEST_F(Systimer, clock_follows_the_steady_clock_from_where_it_is_set)
{
    double a = systimer_gettime();
    std::this_thread::sleep_for(20ms);
    double b = systimer_gettime();
    EXPECT_GE(b - a, 20.0);
    EXPECT_LT(b - a, 2000.0);
    systimer_settime(b + 1000.0);
    double c = systimer_gettime();
    EXPECT_GE(c - b, 1000.0);
    EXPECT_LT(c - b, 1050.0);
}

TEST_F(Systimer, manual_clock_reads_what_was_set_and_runs_no_thread)
{
    // The thread is gone before the clock turns manual, so a count of 0 after the later
    // systimer_start shows that no new one was made. Manual time begins at 0, not at the last
    // steady reading.
    systimer_stop();
    EXPECT_EQ(settle_timer_threads(0), 0);
    systimer_setmanualclock(true);
    EXPECT_TRUE(systimer_ismanualclock());
    EXPECT_EQ(systimer_gettime(), 0.0);
    systimer_settime(123.5);
    EXPECT_EQ(systimer_gettime(), 123.5);
    systimer_start();
    EXPECT_EQ(settle_timer_threads(0), 0);
    systimer_setmanualclock(false);
    systimer_start();
    systimer_start(); // a second start makes no second thread
    EXPECT_EQ(settle_timer_threads(1), 1);
}

TEST_F(Systimer, start_up_publishes_the_takeover_record_and_functions)
{
    const t_sched_takeover &r = g_sched_takeoverrecord;
    EXPECT_EQ(gensym("__takeover")->s_thing, &g_sched_takeoverrecord);
    EXPECT_EQ(r.takeaction, systimer_takeaction);
    EXPECT_EQ(r.settakeover, sched_set_takeover);
    EXPECT_EQ(r.samplerate, 44100.0);
    EXPECT_EQ(r.overdrive, &g_zov_preempt);
    EXPECT_EQ(r.vectorsize, 0);
    EXPECT_EQ(gensym("systimer_notifystartiovector")->s_thing, reinterpret_cast<void *>(systimer_notifystartiovector));
    EXPECT_EQ(gensym("sched_disablequeue")->s_thing, reinterpret_cast<void *>(sched_disablequeue));
    EXPECT_EQ(settle_timer_threads(1), 1);
}

TEST_F(Systimer, takeover_begins_and_ends_once)
{
    struct row {
        const char *name;
        bool overdrive;
        int threads_during;
    };
    const row rows[] = {{"overdrive off: the timer keeps running", false, 1},
                        {"overdrive on: the audio thread polls instead", true, 0}};
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        set_overdrive(r.overdrive);
        int token = 0;
        sched_set_takeover(&token);
        EXPECT_TRUE(g_sched_takeover.load());
        EXPECT_NEAR(g_sched_takeoverrecord.time, systimer_gettime(), 50.0);
        EXPECT_EQ(settle_timer_threads(r.threads_during), r.threads_during);

        // A real start would overwrite this -1 with the current clock time, so finding it
        // unchanged shows that the second call did nothing.
        g_sched_takeoverrecord.time = -1;
        sched_set_takeover(&token); // already on: nothing
        EXPECT_EQ(g_sched_takeoverrecord.time, -1.0);

        // The record is put 500 ms ahead to see which time wins at the end. Under overdrive the
        // clock jumps to the record, say from 2000 to 2500; otherwise it goes on from about 2000,
        // below the limit of 2100.
        double audio = systimer_gettime() + 500.0;
        g_sched_takeoverrecord.time = audio;
        sched_set_takeover(nullptr);
        EXPECT_FALSE(g_sched_takeover.load());
        if (r.overdrive) {
            EXPECT_NEAR(systimer_gettime(), audio, 50.0);
        } else {
            EXPECT_LT(systimer_gettime(), audio - 400.0);
        }
        EXPECT_EQ(settle_timer_threads(1), 1);

        double before = systimer_gettime();
        sched_set_takeover(nullptr); // already off: nothing
        EXPECT_NEAR(systimer_gettime(), before, 50.0);
        set_overdrive(false);
    }
}

TEST_F(Systimer, take_action_and_io_vector_snap_the_clock_to_the_audio_time)
{
    struct row {
        double drift; // audio time minus timer-clock time
        bool take_action_snaps;
        bool io_vector_snaps;
    };
    // The drifts lie on both sides of the limit at which systimer_takeaction corrects the clock:
    // 150 ms either way is corrected, 50 ms is not. The start of an I/O vector has no such limit
    // in these rows.
    const row rows[] = {{150, true, true}, {-150, true, true}, {50, false, true}, {-50, false, true}, {-5, false, true}};
    set_overdrive(true);
    int token = 0;
    sched_set_takeover(&token);
    for (const row &r : rows) {
        SCOPED_TRACE(r.drift);
        // Puts the audio time at a chosen distance from the clock, calls the function and returns
        // how far the clock went: about 150 after a snap by 150, about 0 without one.
        auto moved_by = [&](void (*fn)()) {
            double before = systimer_gettime();
            g_sched_takeoverrecord.time = before + r.drift;
            fn();
            return systimer_gettime() - before;
        };
        // A snap moves the clock by the drift; elapsed time adds a little.
        double expected = r.take_action_snaps ? r.drift : 0;
        double moved = moved_by(systimer_takeaction);
        EXPECT_GE(moved, expected - 0.05);
        EXPECT_LT(moved, expected + 25.0);
        expected = r.io_vector_snaps ? r.drift : 0;
        moved = moved_by(systimer_notifystartiovector);
        EXPECT_GE(moved, expected - 0.05);
        EXPECT_LT(moved, expected + 25.0);
    }
}

std::vector<double> s_fired_times;
std::vector<std::thread::id> s_fired_threads;
std::atomic<int> s_fired_count{0};

// Records the global scheduler's logical time.
void fired(void *)
{
    s_fired_times.push_back(scheduler_getlogicaltime(g_global_scheduler));
    s_fired_threads.push_back(std::this_thread::get_id());
    // The count goes up last, so a thread that sees it rise finds the two entries above already
    // written.
    ++s_fired_count;
}

TEST_F(Systimer, take_action_polls_at_the_audio_time_only_under_overdrive)
{
    struct row {
        const char *name;
        bool overdrive;
        size_t fired;
    };
    const row rows[] = {{"overdrive on", true, 1}, {"overdrive off", false, 0}};
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        s_fired_times.clear();
        set_overdrive(r.overdrive);
        int token = 0;
        sched_set_takeover(&token);
        t_clock *c = clock_new(nullptr, fn_cast<method>(fired));
        // Due a minute from now, so the clock can fire during the test only if the poll runs at
        // the record's time and not at the real one. The logical time then equals due exactly.
        double due = systimer_gettime() + 60000.0;
        clock_fset(c, due);
        g_sched_takeoverrecord.time = due;
        systimer_takeaction();
        ASSERT_EQ(s_fired_times.size(), r.fired);
        if (r.fired) {
            EXPECT_EQ(s_fired_times[0], due);
        }
        object_free(c);
        sched_set_takeover(nullptr);
    }
}

TEST_F(Systimer, overdrive_change_under_takeover_moves_the_polling_thread)
{
    int token = 0;
    sched_preempt(0, 1); // no takeover: nothing
    EXPECT_EQ(settle_timer_threads(1), 1);

    sched_set_takeover(&token);
    // Turning overdrive on hands the clock time to the record and stops the timer thread. The
    // change back takes the time from the record and starts the thread again.
    sched_preempt(0, 1);
    EXPECT_EQ(settle_timer_threads(0), 0);
    EXPECT_NEAR(g_sched_takeoverrecord.time, systimer_gettime(), 50.0);

    double audio = systimer_gettime() + 300.0;
    g_sched_takeoverrecord.time = audio;
    sched_preempt(1, 0);
    EXPECT_NEAR(systimer_gettime(), audio, 50.0);
    EXPECT_EQ(settle_timer_threads(1), 1);
    sched_set_takeover(nullptr);
}

TEST_F(Systimer, due_clock_fires_on_the_main_thread_or_on_the_timer_thread)
{
    static std::atomic<int> s_poll_requests{0};
    struct row {
        const char *name;
        bool overdrive;
    };
    const row rows[] = {{"overdrive off: the main thread is asked to poll", false},
                        {"overdrive on: the timer thread polls", true}};
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        s_fired_threads.clear();
        s_fired_count = 0;
        s_poll_requests = 0;
        set_overdrive(r.overdrive);
        sched_set_triggerschedpollmethod([] { ++s_poll_requests; });
        t_clock *c = clock_new(nullptr, fn_cast<method>(fired));
        clock_fdelay(c, 20);
        for (int i = 0; i < 500 && s_fired_count == 0 && s_poll_requests == 0; ++i)
            std::this_thread::sleep_for(10ms);
        if (r.overdrive) {
            ASSERT_EQ(s_fired_count, 1);
            EXPECT_NE(s_fired_threads[0], std::this_thread::get_id());
            EXPECT_EQ(s_poll_requests, 0);
        } else {
            EXPECT_EQ(s_fired_count, 0);
            // The request alone fires nothing: the clock stays due until sched_poll runs it here,
            // on the calling thread.
            ASSERT_GE(s_poll_requests, 1);
            sched_poll(1);
            ASSERT_EQ(s_fired_count, 1);
            EXPECT_EQ(s_fired_threads[0], std::this_thread::get_id());
        }
        sched_set_triggerschedpollmethod(nullptr);
        set_overdrive(false);
        object_free(c);
    }
}

TEST_F(Systimer, an_earlier_clock_wakes_the_sleeping_thread)
{
    set_overdrive(true);
    s_fired_count = 0;
    t_clock *late = clock_new(nullptr, fn_cast<method>(fired));
    // The late clock is due at 4 s and the loop below gives up after 3 s, so a count of 1 can only
    // come from the early one. A thread that slept on would leave the count at 0.
    clock_fdelay(late, 4000);
    std::this_thread::sleep_for(50ms); // the thread now sleeps for the late clock
    t_clock *early = clock_new(nullptr, fn_cast<method>(fired));
    auto set_at = std::chrono::steady_clock::now();
    clock_fdelay(early, 10);
    while (s_fired_count == 0 && std::chrono::steady_clock::now() - set_at < 3s)
        std::this_thread::sleep_for(1ms);
    EXPECT_EQ(s_fired_count, 1);
    EXPECT_LT(std::chrono::steady_clock::now() - set_at, 2s);
    set_overdrive(false);
    object_free(early);
    object_free(late);
}

TEST_F(Systimer, early_wake_preference_defaults_on)
{
    EXPECT_TRUE(systimer_getearlywake());
    systimer_setearlywake(false);
    EXPECT_FALSE(systimer_getearlywake());
    // The fixture doesn't reset this preference, so it is put back here.
    systimer_setearlywake(true);
}

std::vector<std::pair<std::string, double>> s_runs;

// A clock owner that is not an object: no magic where an object has it.
struct tag_owner {
    t_ptr_uint unused[2] = {};
    std::string tag;
};

void run_fired(tag_owner *owner)
{
    double now = 0;
    clock_getftime(&now);
    s_runs.emplace_back(owner->tag, now);
}

class SchedulerRun : public Systimer {
protected:
    void SetUp() override
    {
        sched_ = scheduler_new();
        s_runs.clear();
        // At most 3 clocks fire in one run. The setting is not tied to sched_, so the old value is
        // kept for TearDown.
        sched_setpollthrottle(3, &throttle_);
    }

    void TearDown() override
    {
        sched_setpollthrottle(throttle_, nullptr);
        // Clocks go before the scheduler they are set on. Their owners live longer still, in a
        // member that is destroyed after TearDown.
        for (t_clock *c : clocks_)
            object_free(c);
        object_free(sched_);
        Systimer::TearDown();
    }

    t_clock *clock_at(const char *tag, double nominal, double offset = 0)
    {
        // The clock is given a raw pointer to its owner. Separate allocations keep that address
        // steady while the vector grows; owners stored by value would move.
        owners_.push_back(std::make_unique<tag_owner>());
        owners_.back()->tag = tag;
        t_clock *c = clock_new_withscheduler(owners_.back().get(), fn_cast<method>(run_fired), sched_);
        clock_fset2(c, nominal, offset);
        clocks_.push_back(c);
        return c;
    }

    // A run on a thread of its own, which it marks as a timer thread.
    void run_on_worker(double time, long flags = 0)
    {
        // The timer mark stays with the thread, so a run on the main thread would mark it for
        // later tests. After the join, s_runs can be read without a lock.
        std::thread([&] { scheduler_run_flags(sched_, flags, time); }).join();
    }

    t_object *sched_ = nullptr;
    long throttle_ = 0;
    std::vector<t_clock *> clocks_;
    std::vector<std::unique_ptr<tag_owner>> owners_;
};

TEST_F(SchedulerRun, fires_by_nominal_time_up_to_the_throttle)
{
    using fired_list = std::vector<std::pair<std::string, double>>;
    clock_at("d", 40);
    clock_at("a", 10);
    clock_at("b", 20);
    clock_at("offset", 25, 100); // due at 125, run by its nominal time
    clock_at("c", 30);
    clock_at("c2", 30);
    run_on_worker(30);
    // c and c2 have the same time and fire in the order they were set. c2 would be the fourth, so
    // the throttle of 3 leaves it for the next run.
    EXPECT_EQ(s_runs, (fired_list{{"a", 10}, {"b", 20}, {"c", 30}}));
    EXPECT_EQ(scheduler_getlogicaltime(sched_), 30.0);
    run_on_worker(45);
    // The clock named offset comes after d, the place its due time of 125 gives it, but it already
    // runs at 45 because its nominal time of 25 has passed, and it reports 25.
    EXPECT_EQ(s_runs, (fired_list{{"a", 10}, {"b", 20}, {"c", 30}, {"c2", 30}, {"d", 40}, {"offset", 25}}));
    EXPECT_EQ(scheduler_getlogicaltime(sched_), 45.0);

    // Lateness counts from the previous logical time: far behind it, a
    // clock fires at the run's time.
    s_runs.clear();
    scheduler_settime(sched_, 1000);
    clock_at("late", 950);
    clock_at("on time", 990);
    run_on_worker(1010);
    // Against the previous logical time of 1000, the first clock is 50 behind and gets the run's
    // time, 1010, while the second is 10 behind and keeps its 990.
    EXPECT_EQ(s_runs, (fired_list{{"late", 1010}, {"on time", 990}}));
}

TEST_F(SchedulerRun, flags_choose_the_timer_mark_and_the_locking)
{
    struct row {
        const char *name;
        long flags;
        bool poll_mutex_busy;
        bool marked;
        size_t fired;
    };
    // A busy poll mutex makes the run fire nothing, yet the thread is marked all the same. With
    // SCHEDULER_RUN_NOLOCK the busy mutex doesn't matter.
    const row rows[] = {
        {"default", 0, false, true, 1},
        {"no timer mark", SCHEDULER_RUN_NOTIMERMARK, false, false, 1},
        {"poll mutex busy", 0, true, true, 0},
        {"no lock, poll mutex busy", SCHEDULER_RUN_NOLOCK, true, true, 1},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        s_runs.clear();
        t_clock *c = clock_at("x", 0);
        t_systhread_mutex poll = scheduler_pollmutex(sched_);
        // The mutex stays held until the worker has been joined, so a run that waited for it would
        // hang the test; it has to give up instead.
        if (r.poll_mutex_busy)
            systhread_mutex_lock(poll);
        bool marked = false;
        std::thread([&] {
            scheduler_run_flags(sched_, r.flags, 5);
            marked = systhread_istimerthread() != 0;
        }).join();
        if (r.poll_mutex_busy)
            systhread_mutex_unlock(poll);
        EXPECT_EQ(marked, r.marked);
        EXPECT_EQ(s_runs.size(), r.fired);
        // In the busy row the clock is still set. Left so, it would fire in the next row and make
        // the count 2.
        clock_unset(c);
    }
}

TEST_F(SchedulerRun, stopped_scheduler_drops_its_clocks)
{
    t_clock *c = clock_at("x", 0);
    // A stopped scheduler loses its clocks instead of keeping them for later: after the restart
    // the clock is unset, and it fires only once it has been set anew.
    sched_stop();
    run_on_worker(100);
    sched_restart();
    EXPECT_TRUE(s_runs.empty());
    EXPECT_FALSE(clock_isset_nolock(c));
    clock_fset(c, 0);
    run_on_worker(200);
    EXPECT_EQ(s_runs.size(), 1u);
}

TEST_F(SchedulerRun, times_reach_the_scheduler_or_its_effective_one)
{
    scheduler_settime(nullptr, 1);
    scheduler_setaudioschedulertime(nullptr, 1);
    scheduler_settime(sched_, 500);
    EXPECT_EQ(scheduler_getlogicaltime(sched_), 500.0);
    scheduler_setaudioschedulertime(sched_, 42);
    EXPECT_EQ(scheduler_getaudiotime(sched_), 42.0);

    t_object *chained = scheduler_new();
    scheduler_chaintoglobal(chained, 1);
    // The audio time of a chained scheduler is written to the global one, while its own stays 0.
    // The global value outlives the test, so it is kept here and restored.
    double global_audio = scheduler_getaudiotime(g_global_scheduler);
    scheduler_setaudioschedulertime(chained, 77);
    EXPECT_EQ(scheduler_getaudiotime(g_global_scheduler), 77.0);
    EXPECT_EQ(scheduler_getaudiotime(chained), 0.0);
    scheduler_setaudioschedulertime(g_global_scheduler, global_audio);
    object_free(chained);
}

TEST_F(SchedulerRun, audio_offset_only_on_a_timer_thread_under_takeover_and_overdrive)
{
    struct row {
        const char *name;
        bool takeover;
        bool overdrive;
        bool timer_thread;
        long result;
    };
    const row rows[] = {
        {"all three", true, true, true, 1},
        {"main thread", true, true, false, 0},
        {"no overdrive", true, false, true, 0},
        {"no takeover", false, true, true, 0},
    };
    scheduler_settime(sched_, 100);
    scheduler_setaudioschedulertime(sched_, 40);
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        set_overdrive(r.overdrive);
        int token = 0;
        if (r.takeover)
            sched_set_takeover(&token);
        double offset = -1;
        long result = -1;
        auto ask = [&] { result = scheduler_getaudiooffset(sched_, &offset); };
        if (r.timer_thread)
            std::thread([&] {
                systhread_marktimerthread();
                ask();
            }).join();
        else
            ask();
        EXPECT_EQ(result, r.result);
        // The offset is the logical time less the audio time, 100 - 40 = 60, and 0 when one of the
        // three conditions is missing.
        EXPECT_EQ(offset, r.result ? 60.0 : 0.0);
        EXPECT_EQ(scheduler_getaudiooffset(sched_, nullptr), 0); // the main thread, no out-parameter
        set_overdrive(false);
        sched_set_takeover(nullptr);
    }
}

} // namespace

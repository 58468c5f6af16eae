/*
 * Drives the scheduler by hand, polling at chosen times and serving the queue on request, and
 * checks which clocks, qelems and MIDI packets are handled, in what order and at what logical
 * time. Callbacks log an event to s_events with the logical time and the in-poll and in-queue
 * answers. Clocks run from a poll and qelems from sched_dequeue(), so a test calls the one it
 * means to observe. Probes stay owned by the fixture until TearDown, while clocks with local
 * callback data are freed in the test.
 */
#include "core/sched/timing/sched_poll.h"

#include "core/object/interfaces/logging_support.h"
#include "core/sched/timing/clock.h"
#include "core/sched/timing/qelem.h"
#include "core/sched/timing/sched_midi.h"
#include "core/sched/timing/sched_testing.h"
#include "core/sched/timing/scheduler.h"
#include "support/console_capture.h"
#include "support/log_files.h"
#include "support/sched_driver.h"
#include "zov/eventcontext.h"
#include "zov/object.h"
#include "zov/systhread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using zov_test::console_capture;
using zov_test::console_row;
using zov_test::log_line;
using zov_test::log_session;
using zov_test::sched_driver;

// A callback's record of what it saw.
struct event {
    std::string label;
    double logical;
    long inpoll;
    long inqueue;

    bool operator==(const event &) const = default;
};

std::vector<event> s_events;

struct probe {
    std::string label;
    t_clock *clock = nullptr;
    t_qelem *qelem = nullptr;
    t_qelem *chained = nullptr; // set from the callback
};

void record(probe *p)
{
    // A value no test expects, so a call that fails to write the time shows up in the event.
    double now = -1;
    clock_getftime(&now);
    s_events.push_back({p->label, now, sched_isinpoll(), sched_isinqueue()});
    // The chained qelem is set while its setter is still running, which puts it in the queue in
    // the middle of a service.
    if (p->chained)
        qelem_set(p->chained);
}

method record_fn()
{
    return reinterpret_cast<method>(reinterpret_cast<void (*)()>(record));
}

class SchedPoll : public ::testing::Test {
protected:
    void SetUp() override { s_events.clear(); }
    // A probe holds a clock or a qelem, so one of the two calls gets a null pointer.
    void TearDown() override
    {
        for (auto &p : probes) {
            object_free(p->clock);
            qelem_free(p->qelem);
        }
    }

    probe &clock_probe(const std::string &label)
    {
        // Each probe is allocated on its own because its clock or qelem keeps its address and
        // tests hold references to it; growing the vector moves only the pointers.
        probes.push_back(std::make_unique<probe>());
        probe &p = *probes.back();
        p.label = label;
        p.clock = clock_new_withscheduler(&p, record_fn(), g_global_scheduler);
        return p;
    }
    probe &qelem_probe(const std::string &label)
    {
        probes.push_back(std::make_unique<probe>());
        probe &p = *probes.back();
        p.label = label;
        p.qelem = qelem_new(&p, record_fn());
        return p;
    }
    // Walks the global scheduler's own list under its lock, so a clock linked in twice would be
    // counted twice.
    size_t global_count() const
    {
        size_t n = 0;
        systhread_mutex_lock(scheduler_listmutex(nullptr));
        for (t_clock *c = *scheduler_ownlist(nullptr); c; c = c->c_next)
            ++n;
        systhread_mutex_unlock(scheduler_listmutex(nullptr));
        return n;
    }

    // poll() takes milliseconds after t0(), while clock_fset() takes an absolute time. A clock set
    // for t0() + 100 is due at poll(100).
    sched_driver driver;
    std::vector<std::unique_ptr<probe>> probes;
};

TEST_F(SchedPoll, a_late_clock_fires_at_its_own_time_within_the_slop)
{
    struct row {
        const char *name;
        double slop;
        double late;
        bool own_time;
    };
    // The bound is strict: 24.5 ms late with a slop of 25 keeps the clock's own time, and exactly
    // 25 does not.
    const row rows[] = {
        {"10 ms late, slop 25", 25, 10, true},
        {"30 ms late, slop 25", 25, 30, false},
        {"just under the slop", 25, 24.5, true},
        {"at the slop", 25, 25, false},
        {"10 ms late, slop 5", 5, 10, false},
    };
    double at = 0;
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        s_events.clear();
        sched_setslop(nullptr, r.slop);
        probe &p = clock_probe(r.name);
        // The rows move forward in steps of 100 ms, more than the largest lateness of 30, so time
        // never runs backwards between them.
        at += 100;
        clock_fset(p.clock, driver.t0() + at);
        driver.poll(at + r.late);
        ASSERT_EQ(s_events.size(), 1u);
        // A clock set for 200 and polled at 230 with a slop of 25 sees 230; one polled within the
        // slop sees the moment it was set for.
        EXPECT_EQ(s_events[0].logical, driver.t0() + at + (r.own_time ? 0 : r.late));
        EXPECT_EQ(s_events[0].inpoll, 1);
        EXPECT_EQ(s_events[0].inqueue, 0);
    }
    double old = 0;
    sched_setslop(&old, -1);
    EXPECT_EQ(old, 5);
}

TEST_F(SchedPoll, the_poll_throttle_leaves_the_rest_for_the_next_poll_and_logs_it)
{
    for (int i = 0; i < 60; ++i)
        clock_fdelay(clock_probe("c" + std::to_string(i)).clock, 10);
    logging_shutdown(); // the kernel's own log gives way to one the test reads
    {
        log_session log({"--log", "debug"});
        driver.poll(10);
        // The default limit is 40 clocks per poll. The other 20 stay due and fire in the next
        // poll, which ends below the limit and so logs nothing.
        EXPECT_EQ(s_events.size(), 40u);
        EXPECT_EQ(log.finish(), (std::vector<log_line>{{"debug", "global scheduler throttled!"}}));
    }
    {
        log_session log({"--log", "debug"});
        driver.poll(11);
        EXPECT_EQ(s_events.size(), 60u);
        EXPECT_TRUE(log.finish().empty());
    }
    // Clocks set for the same moment fire in the order they were set, also across the two polls.
    for (int i = 0; i < 60; ++i)
        EXPECT_EQ(s_events[i].label, "c" + std::to_string(i));
    long old = 0;
    sched_setpollthrottle(-1, &old);
    EXPECT_EQ(old, 40);
    sched_setpollthrottle(2, &old);
    for (int i = 0; i < 3; ++i)
        clock_fdelay(probes[i]->clock, 0);
    driver.poll(12);
    // Three clocks are due but the limit is now 2, so the total goes from 60 to 62.
    EXPECT_EQ(s_events.size(), 62u);
}

TEST_F(SchedPoll, the_queue_throttle_splits_a_long_queue_across_services)
{
    for (int i = 0; i < 150; ++i)
        qelem_set(qelem_probe("q" + std::to_string(i)).qelem);
    // The first qelem_set already asked for a service; clearing leaves only the requests made by
    // the services themselves.
    sched_testing_clearrequests();
    sched_dequeue();
    EXPECT_EQ(s_events.size(), 100u);
    // A service that stops at its limit of 100 asks for another one, or the remaining 50 would
    // wait until something else asked. The second service empties the queue and asks for nothing,
    // so the count stays at 1.
    EXPECT_EQ(sched_testing_getrequests().dequeue, 1);
    sched_dequeue();
    EXPECT_EQ(s_events.size(), 150u);
    EXPECT_EQ(sched_testing_getrequests().dequeue, 1);
    EXPECT_EQ(s_events.back(), (event{"q149", driver.t0(), 0, 1}));

    long old = 0;
    sched_setqueuethrottle(0, &old);
    EXPECT_EQ(old, 100);
    qelem_set(probes[0]->qelem); // the first of an empty queue asks too
    sched_dequeue();
    EXPECT_EQ(s_events.size(), 150u);
    // A limit of 0 runs nothing. Setting the qelem in the empty queue makes the second request,
    // and the service that leaves it there makes the third.
    EXPECT_EQ(sched_testing_getrequests().dequeue, 3);
}

TEST_F(SchedPoll, a_qelem_set_by_a_callback_runs_in_a_later_service)
{
    probe &first = qelem_probe("first");
    probe &later = qelem_probe("later");
    first.chained = later.qelem;
    qelem_set(first.qelem);
    sched_dequeue();
    // A service does not run what is queued during it, so callbacks that set qelems cannot prolong
    // it.
    EXPECT_EQ(s_events.size(), 1u);
    sched_dequeue();
    ASSERT_EQ(s_events.size(), 2u);
    EXPECT_EQ(s_events[1].label, "later");
}

TEST_F(SchedPoll, each_service_raises_the_serial_number)
{
    uint64_t before = g_zov_serialno;
    sched_dequeue();
    sched_dequeue();
    EXPECT_EQ(g_zov_serialno, before + 2);
}

TEST_F(SchedPoll, a_disabled_queue_is_served_later)
{
    probe &q = qelem_probe("q");
    qelem_set(q.qelem);
    int token = 0;
    // The token identifies who disabled the queue. The call returns the previous token, null while
    // the queue was enabled, and passing null enables it again.
    EXPECT_EQ(sched_disablequeue(&token), nullptr);
    sched_testing_clearrequests();
    uint64_t before = g_zov_serialno;
    sched_dequeue();
    EXPECT_TRUE(s_events.empty());
    EXPECT_EQ(g_zov_serialno, before);
    // A service on the disabled queue runs no qelem and leaves the serial number alone, but asks
    // for another service so that the waiting qelem is not forgotten.
    EXPECT_EQ(sched_testing_getrequests().dequeue, 1);
    EXPECT_EQ(sched_disablequeue(nullptr), &token);
    sched_dequeue();
    EXPECT_EQ(s_events.size(), 1u);
}

TEST_F(SchedPoll, stop_drops_every_clock_until_restart)
{
    console_capture console;
    probe &before = clock_probe("before");
    probe &main_thread = clock_probe("main");
    probe &during = clock_probe("during");
    probe &after = clock_probe("after");
    clock_fdelay(before.clock, 10);
    // A clock marked this way does not run its callback in the poll: firing sets its c_qelem, and
    // the callback runs when the queue is served.
    clock_set_mainthread(main_thread.clock, 1);
    clock_fdelay(main_thread.clock, 0);
    driver.poll(0);
    // The poll has left the clock's qelem queued, and setting the clock again makes both pending,
    // so the stop has to drop the two of them.
    clock_fdelay(main_thread.clock, 10);

    EXPECT_EQ(sched_stop(), 1);
    // Dropped clocks answer that they are unset, their qelems too.
    EXPECT_FALSE(clock_isset_nolock(before.clock));
    EXPECT_FALSE(clock_isset_nolock(main_thread.clock));
    EXPECT_EQ(main_thread.clock->c_qelem->q_set, 0);
    EXPECT_EQ(console.rows(), (std::vector<console_row>{{1, 7, nullptr, "", "Choose Resume to restart the scheduler."}}));
    // Stopping when already stopped returns 2 instead of 1 and prints no second message.
    EXPECT_EQ(sched_stop(), 2);
    EXPECT_EQ(console.size(), 1u);

    // While stopped, a clock can still be set and says so. The next poll drops it without firing,
    // although it was due at 5 and the poll is at 20.
    clock_fdelay(during.clock, 5);
    EXPECT_TRUE(clock_isset_nolock(during.clock));
    driver.poll(20);
    EXPECT_FALSE(clock_isset_nolock(during.clock));
    // Had the main-thread clock's qelem survived the stop, its callback would log an event here.
    sched_dequeue();
    EXPECT_TRUE(s_events.empty());

    sched_restart();
    EXPECT_FALSE(sched_isstopped());
    clock_fdelay(after.clock, 5);
    ASSERT_TRUE(driver.advance(40));
    ASSERT_EQ(s_events.size(), 1u);
    EXPECT_EQ(s_events[0].label, "after");
}

TEST_F(SchedPoll, the_should_stop_function_stops_at_the_next_service)
{
    console_capture console;
    // Static, so that the lambda needs no capture and converts to a plain function pointer.
    static bool s_stop = false;
    sched_set_schedshouldstopmethod([]() -> long { return s_stop; });
    probe &c = clock_probe("c");
    probe &q = qelem_probe("q");
    clock_fdelay(c.clock, 10);
    sched_dequeue();
    EXPECT_FALSE(sched_isstopped());
    s_stop = true;
    qelem_set(q.qelem);
    sched_dequeue();
    // Cleared before the checks so that a later service does not stop the scheduler again.
    s_stop = false;
    EXPECT_TRUE(sched_isstopped());
    EXPECT_FALSE(clock_isset_nolock(c.clock));
    EXPECT_EQ(console.texts(), (std::vector<std::string>{"Choose Resume to restart the scheduler."}));
    // The service itself still runs.
    ASSERT_EQ(s_events.size(), 1u);
    EXPECT_EQ(s_events[0].label, "q");
}

TEST_F(SchedPoll, callbacks_run_in_their_event_contexts)
{
    // Static because the member function of a local class cannot use the test's automatic
    // variables.
    static t_atom_long s_class = -1;
    static t_object *s_object = nullptr;
    struct context_probe {
        static void seen(void *)
        {
            t_eventcontext *ec = eventcontext_get();
            s_class = ec ? ec->ec_class : -1;
            s_object = ec ? ec->ec_object : nullptr;
        }
    };
    probe owner{"owner"};
    method fn = reinterpret_cast<method>(reinterpret_cast<void (*)()>(context_probe::seen));
    t_clock *c = clock_new_withscheduler(&owner, fn, g_global_scheduler);
    clock_fdelay(c, 0);
    driver.poll(0);
    EXPECT_EQ(s_class, EVENTCONTEXT_CLASS_SCHEDULER);
    // The context's object is the callback's argument for clocks and qelems alike. The probe
    // serves only as an address.
    EXPECT_EQ(s_object, reinterpret_cast<t_object *>(&owner));
    t_qelem *q = qelem_new(&owner, fn);
    qelem_set(q);
    sched_dequeue();
    EXPECT_EQ(s_class, EVENTCONTEXT_CLASS_QUEUE);
    // The context lasts only as long as the callback; outside a service there is none.
    EXPECT_EQ(eventcontext_get(), nullptr);
    object_free(c);
    qelem_free(q);
}

TEST_F(SchedPoll, a_second_poller_returns_at_once)
{
    probe &p = clock_probe("p");
    clock_fdelay(p.clock, 0);
    std::atomic<bool> held{false}, release{false};
    // The other thread holds the critical region until release is set, and that happens only after
    // the poll below has returned. A poll that waited for the region would hang the test.
    std::thread holder([&] {
        critical_enter(nullptr);
        held = true;
        while (!release)
            std::this_thread::yield();
        critical_exit(nullptr);
    });
    while (!held)
        std::this_thread::yield();
    driver.poll(0);
    EXPECT_TRUE(s_events.empty());
    // The refused poll leaves the clock set, so the next one can fire it.
    EXPECT_TRUE(clock_isset_nolock(p.clock));
    release = true;
    holder.join();
    driver.poll(0);
    EXPECT_EQ(s_events.size(), 1u);
}

TEST_F(SchedPoll, polls_from_other_threads_mark_them_as_timer_threads)
{
    long marked_before = -1, marked_after = -1, main_polled = -1;
    // The thread is joined before its results are read, so plain variables are enough. The mark
    // belongs to the polling thread: it goes from 0 to 1 there, while the main thread stays
    // unmarked after its own poll.
    std::thread([&] {
        marked_before = isr();
        sched_takepoll(0, driver.t0());
        marked_after = isr();
    }).join();
    sched_takepoll(0, driver.t0());
    main_polled = isr();
    EXPECT_EQ(marked_before, 0);
    EXPECT_EQ(marked_after, 1);
    EXPECT_EQ(main_polled, 0);
    EXPECT_EQ(systhread_istimerthread(), 0);
}

TEST_F(SchedPoll, inpoll_and_inqueue_hold_only_on_the_main_thread_while_they_run)
{
    probe &c = clock_probe("clock");
    probe &q = qelem_probe("qelem");
    clock_fdelay(c.clock, 0);
    driver.poll(0);
    qelem_set(q.qelem);
    sched_dequeue();
    EXPECT_EQ(s_events, (std::vector<event>{{"clock", driver.t0(), 1, 0}, {"qelem", driver.t0(), 0, 1}}));
    EXPECT_EQ(sched_isinpoll(), 0);
    EXPECT_EQ(sched_isinqueue(), 0);
}

TEST_F(SchedPoll, dump_and_queue_listings)
{
    probe &a = clock_probe("a");
    probe &b = clock_probe("b");
    // With a time of t0 + 10 and an extra 2.5, the dump shows 12.5 and then 10; a clock without
    // the extra value shows its time twice.
    clock_fset2(a.clock, driver.t0() + 10, 2.5);
    clock_fset(b.clock, driver.t0() + 20);
    probe &q0 = qelem_probe("q0");
    probe &q1 = qelem_probe("q1");
    qelem_set(q0.qelem);
    qelem_set(q1.qelem);
    console_capture console;
    sched_takedump();
    sched_printqueue();
    sched_printthreads();
    auto text = [](const char *fmt, auto... args) {
        char buf[128];
        std::snprintf(buf, sizeof buf, fmt, args...);
        return std::string(buf);
    };
    const double t0 = driver.t0();
    // These five rows are the dump's time and two clocks, then the two queued qelems.
    // sched_printthreads() adds no row in this state.
    EXPECT_EQ(console.texts(),
              (std::vector<std::string>{text("time %.4f", t0), text("%3ld: t %8.2f %8.2f", 1L, t0 + 12.5, t0 + 10),
                                        text("%3ld: t %8.2f %8.2f", 2L, t0 + 20, t0 + 20),
                                        text("%ld: %lx", 0L, reinterpret_cast<unsigned long>(q0.qelem)),
                                        text("%ld: %lx", 1L, reinterpret_cast<unsigned long>(q1.qelem))}));
}

// MIDI input taken by the poll, as a raw-input hook sees it.
std::vector<std::pair<std::vector<unsigned char>, double>> s_midi;

double midi_hook(long kind, t_object *, long *, t_midiportinfo *, unsigned char *bytes, long length, double time)
{
    // Only this kind is logged, so a message that reaches the raw hook under several kinds counts
    // once. The logical time is read from the scheduler rather than from the time argument, to see
    // what a callback would see.
    if (kind == SCHED_MIDI_RAW) {
        double logical = scheduler_getlogicaltime(nullptr);
        s_midi.push_back({std::vector<unsigned char>(bytes, bytes + length), logical});
    }
    return time;
}

TEST_F(SchedPoll, each_iteration_takes_one_packet_before_its_clock)
{
    s_midi.clear();
    sched_set_midiin_sendinput_method(midi_hook);
    t_midiportinfo port{};
    const double t0 = driver.t0();
    std::vector<unsigned char> long_sysex(40, 0x10);
    long_sysex.front() = 0xF0;
    long_sysex.back() = 0xF7;
    sched_testing_addmidipacket(&port, {0x90, 0x3C, 0x64}, t0 - 5);
    // At 2000 ms old this packet is past the 1000 ms limit and is dispatched at t0 instead of its
    // own time.
    sched_testing_addmidipacket(&port, {0x80, 0x3C, 0x00}, t0 - 2000);
    sched_testing_addmidipacket(&port, long_sysex, t0 - 1);
    probe &a = clock_probe("a");
    probe &b = clock_probe("b");
    clock_fdelay(a.clock, 0);
    clock_fdelay(b.clock, 0);

    driver.poll(0);
    sched_set_midiin_sendinput_method(nullptr);
    // Packet times become the logical time while they are dispatched; one
    // more than 1000 ms old is dispatched at the poll time.
    const std::vector<std::pair<std::vector<unsigned char>, double>> expected = {
        {{0x90, 0x3C, 0x64}, t0 - 5}, {{0x80, 0x3C, 0x00}, t0}, {long_sysex, t0 - 1}};
    // Packets keep the order in which they were added, not that of their times, so the logical
    // time may step back between them: t0 - 5, t0, t0 - 1. There are three packets and two clocks,
    // so packets are still taken once no clock is due.
    EXPECT_EQ(s_midi, expected);
    EXPECT_EQ(s_events.size(), 2u);
}

TEST_F(SchedPoll, throttle_counts_midi_iterations_too)
{
    s_midi.clear();
    sched_set_midiin_sendinput_method(midi_hook);
    t_midiportinfo port{};
    sched_setpollthrottle(5, nullptr);
    for (int i = 0; i < 8; ++i)
        sched_testing_addmidipacket(&port, {0xF8}, driver.t0());
    sched_testing_addmidipacket(&port, {0xC0, 0x01}, driver.t0());
    probe &a = clock_probe("a");
    clock_fdelay(a.clock, 0);
    // Nine packets wait and the limit is 5. The first poll fires the clock and takes five
    // real-time bytes; the second takes the remaining three and then the program change, the only
    // packet that midi_hook logs.
    driver.poll(0);
    EXPECT_EQ(s_events.size(), 1u);
    EXPECT_TRUE(s_midi.empty()); // real-time bytes are not kind 2
    driver.poll(0);
    sched_set_midiin_sendinput_method(nullptr);
    EXPECT_EQ(s_midi.size(), 1u);
}

// What a clock's callback does with its own clock after setting it again
// with a delay of 10, and what the clock is then.
enum class after_rearm { nothing, unset_here, unset_elsewhere, rearm_elsewhere, stop, free_it };

struct rearming {
    t_clock *clock = nullptr;
    after_rearm then = after_rearm::nothing;
    int fired = 0;
    bool set_in_callback = false;
};

void rearm_cb(rearming *r)
{
    // The second firing does nothing more, so a clock fires at most twice and the re-arm happens
    // once.
    if (++r->fired > 1)
        return;
    clock_fdelay(r->clock, 10);
    // Read while the callback is still running: the new setting must already be visible, not only
    // once the poll has moved on.
    r->set_in_callback = clock_isset_nolock(r->clock);
    switch (r->then) {
    case after_rearm::nothing: break;
    case after_rearm::unset_here: clock_unset(r->clock); break;
    // Joined, so the other thread's call comes after the re-arm.
    case after_rearm::unset_elsewhere: std::thread([r] { clock_unset(r->clock); }).join(); break;
    case after_rearm::rearm_elsewhere: std::thread([r] { clock_fdelay(r->clock, 30); }).join(); break;
    case after_rearm::stop: sched_stop(); break;
    case after_rearm::free_it:
        // The clock is freed inside its own callback, so the poll must not touch it afterwards.
        // Nulling the pointer lets the test's later calls on it go through with null.
        object_free(r->clock);
        r->clock = nullptr;
        break;
    }
}

TEST_F(SchedPoll, a_clock_set_again_by_its_own_callback_is_set_at_once_for_every_thread)
{
    struct row {
        const char *name;
        after_rearm then;
        long throttle;
        bool set_after;
        double next; // when it fires again, 0 for never
    };
    // A throttle of 1 ends the poll right after this clock, so the re-arm has to hold without a
    // further iteration.
    const row rows[] = {
        {"kept", after_rearm::nothing, 40, true, 10},
        {"kept, the poll throttled at it", after_rearm::nothing, 1, true, 10},
        {"unset by the callback", after_rearm::unset_here, 40, false, 0},
        {"unset by another thread", after_rearm::unset_elsewhere, 40, false, 0},
        {"set again by another thread", after_rearm::rearm_elsewhere, 40, true, 30},
        {"dropped by a stop", after_rearm::stop, 40, false, 0},
        {"freed by the callback", after_rearm::free_it, 40, false, 0},
    };
    double at = 0;
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        long old = 0;
        sched_setpollthrottle(r.throttle, &old);
        // The clock keeps the address of this local, so it must be freed before the row ends.
        rearming x;
        x.then = r.then;
        x.clock = clock_new_withscheduler(&x, reinterpret_cast<method>(reinterpret_cast<void (*)()>(rearm_cb)),
                                          g_global_scheduler);
        at += 100;
        clock_fset(x.clock, driver.t0() + at);
        driver.poll(at);
        sched_setpollthrottle(old, nullptr);
        // Without the restart the scheduler would stay stopped and the clocks of later rows would
        // be dropped.
        if (r.then == after_rearm::stop)
            sched_restart();
        EXPECT_EQ(x.fired, 1);
        EXPECT_TRUE(x.set_in_callback);
        EXPECT_EQ(clock_isset_nolock(x.clock), r.set_after);
        // A clock that is set again is in the list exactly once; one that was unset, dropped or
        // freed has left nothing behind.
        EXPECT_EQ(global_count(), r.set_after ? 1u : 0u);
        // 50 ms later both possible re-arms, 10 and 30 ms, are due, so a clock that is still set
        // fires a second time.
        driver.poll(at + 50);
        EXPECT_EQ(x.fired, r.next ? 2 : 1);
        object_free(x.clock);
    }
}

} // namespace

namespace {

// A clock that fires three times through re-arms with a delay of 0 and, on
// its first firing, sets another clock for the same moment.
enum class other_set { before_rearm, after_rearm, by_another_thread };

struct looping {
    t_clock *self = nullptr;
    t_clock *other = nullptr;
    other_set how = other_set::before_rearm;
    int fired = 0;
};

void looping_cb(looping *x)
{
    double now = -1;
    clock_getftime(&now);
    // The label is fixed to "a", so the log interleaves with the events of the probe clock "b".
    s_events.push_back({"a", now, sched_isinpoll(), sched_isinqueue()});
    bool first = ++x->fired == 1;
    // Re-arming stops at the third firing; with a delay of 0 and no such bound, the clock would be
    // due again in the same poll each time.
    bool again = x->fired < 3;
    // The place of this step relative to the re-arm below is what the rows vary: both clocks get
    // the same time, so only the order of the calls can decide which fires first.
    if (first && x->how == other_set::before_rearm)
        clock_fset(x->other, now);
    if (again)
        clock_fdelay(x->self, 0);
    if (first && x->how == other_set::after_rearm)
        clock_fset(x->other, now);
    // Joined at once, so the other thread's call comes after the re-arm but before this callback
    // returns.
    if (first && x->how == other_set::by_another_thread)
        std::thread([x, now] { clock_fset(x->other, now); }).join();
}

TEST_F(SchedPoll, a_clock_re_armed_for_now_takes_its_turn_after_clocks_set_for_the_same_moment)
{
    struct row {
        const char *name;
        other_set how;
        std::vector<std::string> order;
    };
    // If "b" is set first it stands ahead of the re-armed "a", giving a, b, a, a. If "a" is
    // re-armed first it fires again before "b", but its next re-arm queues behind "b", giving a,
    // a, b, a.
    const row rows[] = {
        {"set before the re-arm", other_set::before_rearm, {"a", "b", "a", "a"}},
        {"set after the re-arm", other_set::after_rearm, {"a", "a", "b", "a"}},
        {"set by another thread after the re-arm", other_set::by_another_thread, {"a", "a", "b", "a"}},
    };
    double at = 0;
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        s_events.clear();
        probe &b = clock_probe("b");
        looping x;
        x.how = r.how;
        x.other = b.clock;
        x.self = clock_new_withscheduler(&x, reinterpret_cast<method>(reinterpret_cast<void (*)()>(looping_cb)),
                                         g_global_scheduler);
        at += 100;
        clock_fset(x.self, driver.t0() + at);
        // A single poll runs all four firings, and each of them sees the same logical time, since
        // a delay of 0 does not advance it.
        driver.poll(at);
        std::vector<std::string> order;
        for (const event &e : s_events) {
            order.push_back(e.label);
            EXPECT_EQ(e.logical, driver.t0() + at) << e.label;
        }
        EXPECT_EQ(order, r.order);
        EXPECT_FALSE(clock_isset_nolock(x.self));
        EXPECT_EQ(global_count(), 0u);
        // Freed here because x, the callback's argument, ends with the row; "b" belongs to the
        // fixture and is freed in TearDown.
        object_free(x.self);
    }
}

} // namespace

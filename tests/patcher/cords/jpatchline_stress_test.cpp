// A clock of the patcher's scheduler sends through an outlet while the main
// thread connects, disables, re-enables and frees that outlet's cords.
#include "patcher/cords/jpatchline.h"

#include "core/object/messages/dispatch.h"
#include "patcher/record/jpatcher.h"
#include "support/patcher_fixture.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/clock.h"
#include "zov/jbox.h"
#include "zov/linklist.h"
#include "zov/object.h"
#include "zov/obex.h"
#include "zov/outlet.h"
#include "zov/scheduler.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using zov_test::box_dictionary;
using zov_test::patcher_fixture;
using zov_test::test_box;

// State shared by the main thread and the polling thread that runs tick. The counter and the stop
// flag are atomic because both threads use them while the clock runs; source and clock are set
// before the poller starts and not changed after.
struct sender {
    test_box *source;
    t_clock *clock;
    std::atomic<long> ticks{0};
    std::atomic<bool> stop{false};
};

// tick ignores its argument and finds its sender here, so this has to be set before the clock is
// first scheduled.
sender *s_sender = nullptr;

void tick(void *)
{
    sender *s = s_sender;
    outlet_int(outlet_nth(s->source, 0), s->ticks.fetch_add(1));
    // The clock re-arms itself without delay until stop is set, so sends keep coming for as long
    // as the poller runs.
    if (!s->stop.load())
        clock_fdelay(s->clock, 0);
}

TEST(jpatchline_stress_test, cords_change_while_a_clock_sends)
{
    zov_test::test_box_class("stressbox", JBOX_DRAWFIRSTIN, 1, 1);
    patcher_fixture p;
    t_object *sched = nullptr;
    object_obex_lookup(p.patcher(), gensym("#S"), &sched);
    ASSERT_NE(sched, nullptr);

    auto *src = reinterpret_cast<test_box *>(p.make("stressbox", box_dictionary({{"patching_rect", "10 10 50 20"}})));
    test_box *dst[3];
    for (int i = 0; i < 3; ++i)
        dst[i] = reinterpret_cast<test_box *>(p.make(
            "stressbox", box_dictionary({{"patching_rect", std::to_string(40 * i) + " 100 30 20"}})));

    sender s;
    s.source = src;
    s_sender = &s;
    s.clock = clock_new_withscheduler(src, fn_cast<method>(tick), sched);
    clock_fdelay(s.clock, 0);
    std::atomic<bool> polling{true};
    std::thread poller([&] {
        while (polling.load())
            sched_poll(0);
    });

    // Each round connects the three destinations, toggles the cords and frees them, so the next
    // round starts with an empty list. Even rounds use inlet 0 and odd rounds inlet 1.
    for (int round = 0; round < 400; ++round) {
        for (test_box *d : dst)
            jpatcher_connectobj(p.patcher(), &src->box.b_ob, 0, &d->box.b_ob, round % 2, 0, 0, 0);
        for (long i = 0; i < linklist_getsize(p.record()->p_lines); ++i) {
            auto *cord = static_cast<t_object *>(linklist_getindex(p.record()->p_lines, i));
            object_attr_setlong(cord, gensym("disabled"), 1);
            object_attr_setlong(cord, gensym("disabled"), 0);
        }
        // Moving a destination re-sorts the outlet's connections.
        jbox_sort_outlet(&src->box, outlet_nth(src, 0));
        // Freeing a cord takes it off p_lines, so index 0 then gives the next cord, and null once
        // the list is empty.
        while (auto *cord = static_cast<t_object *>(linklist_getindex(p.record()->p_lines, 0)))
            object_free(cord);
    }

    // The rounds may be over before the clock has run once, so wait up to 30 seconds for a first
    // tick.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (s.ticks.load() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The poller is joined before the clock is unset and freed, so no tick is running when the
    // clock goes.
    s.stop.store(true);
    polling.store(false);
    poller.join();
    clock_unset(s.clock);
    object_free(s.clock);
    EXPECT_GT(s.ticks.load(), 0);
}

}

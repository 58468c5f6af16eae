/*
 * Drives setclock objects through messages and C calls and checks when their client clocks fire
 * and what time they report. A test builds objects with make and arms clocks from client_clock;
 * then a float message or driver.advance moves the time. Fired clocks write label@time lines into
 * the fixture's log, while bang reads the outlet through a temporary recorder that writes to the
 * global g_port_log. TearDown frees the clocks before the setclocks, and the client structs go
 * last because the clocks were given pointers to them.
 */
#include "zov/setclock.h"

#include "core/sched/timing/clock.h"
#include "support/console_capture.h"
#include "support/port_recorder.h"
#include "support/sched_driver.h"
#include "zov/atom.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zov_test::console_capture;
using zov_test::sched_driver;

// Argument of a test clock. It points at the fixture's log and at the setclock whose time is read
// when the clock fires, so both must outlive any firing.
struct client {
    std::string label;
    t_setclock *sc;
    std::vector<std::string> *log;
};

void client_fired(client *c)
{
    // The time is read inside the callback, so the entry shows what the client sees at that
    // moment, not where the pass ends: in the pass test a clock due at 50 logs a@50 although the
    // input jumps to 100.
    c->log->push_back(c->label + "@" + std::to_string(static_cast<long>(setclock_fgettime(c->sc))));
}

class Setclock : public ::testing::Test {
protected:
    void SetUp() override { zov_test::g_port_log.clear(); }
    void TearDown() override
    {
        for (t_clock *c : clocks)
            object_free(c);
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            object_free(*it);
    }

    // Names and modes become symbol atoms, and a nonzero mult is added as a last float atom; with
    // 0 no float is passed. Returns null when creation fails, and only real objects are remembered
    // for TearDown.
    t_setclock *make(const std::vector<std::string> &args, double mult = 0)
    {
        std::vector<t_atom> av(args.size());
        for (size_t i = 0; i < args.size(); ++i)
            atom_setsym(&av[i], gensym(args[i].c_str()));
        if (mult != 0) {
            av.emplace_back();
            atom_setfloat(&av.back(), mult);
        }
        auto *x = static_cast<t_setclock *>(
            object_new_typed(gensym("box"), gensym("setclock"), static_cast<long>(av.size()), av.data()));
        if (x)
            made.push_back(x);
        return x;
    }

    t_clock *client_clock(const std::string &label, t_setclock *sc)
    {
        // Each client is allocated on its own because the clock is given its address; structs
        // stored in the vector by value would move as it grows.
        clients.push_back(new client{label, sc, &log});
        t_clock *c = clock_new_withscheduler(clients.back(), zov_test::port_fn(client_fired), nullptr);
        clocks.push_back(c);
        return c;
    }

    // What the setclock's outlet says after a bang.
    std::vector<std::string> bang(t_setclock *x)
    {
        zov_test::port_ob *r = zov_test::port_new("out", zov_test::PORT_ALL);
        void *port = outlet_nth(x, 0);
        outlet_add(port, r);
        object_method(x, gensym("bang"));
        outlet_rm(port, r);
        object_free(r);
        // The log is copied and then emptied, so that the next bang returns just its own output.
        std::vector<std::string> out = zov_test::g_port_log;
        zov_test::g_port_log.clear();
        return out;
    }

    void send_float(t_setclock *x, const char *selector, double v)
    {
        t_atom a;
        atom_setfloat(&a, v);
        object_method_typed(x, gensym(selector), 1, &a, nullptr);
    }

    ~Setclock() override
    {
        for (client *c : clients)
            delete c;
    }

    sched_driver driver;
    std::vector<t_setclock *> made;
    std::vector<t_clock *> clocks;
    std::vector<client *> clients;
    std::vector<std::string> log;
};

TEST_F(Setclock, pass_fires_every_client_due_in_order)
{
    t_setclock *x = make({"sc-pass"});
    ASSERT_NE(x, nullptr);
    setclock_delay(x, client_clock("b", x), 80);
    setclock_delay(x, client_clock("a", x), 50);
    setclock_delay(x, client_clock("late", x), 150);
    setclock_fdelay(x, client_clock("c", x), 80);
    // The input 100 passes 50 and 80 but not 150, so late stays queued. b and c share 80 and fire
    // in the order they were set, although one used the integer call and the other the float call.
    send_float(x, "float", 100);
    EXPECT_EQ(log, (std::vector<std::string>{"a@50", "b@80", "c@80"}));
    EXPECT_EQ(bang(x), std::vector<std::string>{"out float 100"});
    EXPECT_EQ(setclock_gettime(x), 100);
}

TEST_F(Setclock, add_accumulates)
{
    t_setclock *x = make({"sc-add", "add"});
    send_float(x, "float", 10);
    send_float(x, "float", 10);
    EXPECT_EQ(setclock_fgettime(x), 20.0);
}

TEST_F(Setclock, an_alias_acts_on_its_master_and_takes_over_its_name)
{
    t_setclock *first = make({"sc-foo"});
    t_setclock *alias = make({"sc-foo"});
    send_float(alias, "float", 42);
    EXPECT_EQ(setclock_fgettime(first), 42.0);
    EXPECT_EQ(bang(alias), std::vector<std::string>{"out float 42"});
    object_free(first);
    // first is already freed, so its entry must leave made or TearDown would free it twice.
    made.erase(made.begin());
    EXPECT_EQ(gensym("sc-foo")->s_thing, alias);
    send_float(alias, "float", 7);
    EXPECT_EQ(setclock_fgettime(alias), 7.0);
    object_free(alias);
    made.clear();
    EXPECT_EQ(gensym("sc-foo")->s_thing, nullptr);
}

TEST_F(Setclock, a_name_bound_to_another_object_is_in_use)
{
    t_object *other = zov_test::sched_test_object_new();
    gensym("sc-taken")->s_thing = other;
    console_capture console;
    t_setclock *x = make({"sc-taken"});
    EXPECT_NE(x, nullptr);
    EXPECT_EQ(console.texts(), std::vector<std::string>{"sc-taken in use"});
    EXPECT_EQ(gensym("sc-taken")->s_thing, other);
    // The binding was made by hand, so it is cleared by hand before other is freed; otherwise the
    // symbol would keep a dangling pointer.
    gensym("sc-taken")->s_thing = nullptr;
    object_free(other);
}

TEST_F(Setclock, bad_arguments_and_modes_are_posted)
{
    console_capture console;
    EXPECT_EQ(object_new_typed(gensym("box"), gensym("setclock"), 0, nullptr), nullptr);
    // An unknown mode is posted but still yields an object, unlike the empty argument list above,
    // which yields null.
    t_setclock *x = make({"sc-mode", "sideways"});
    EXPECT_EQ(console.texts(), (std::vector<std::string>{"setclock: bad arguments", "setclock: no mode sideways"}));
    EXPECT_EQ(bang(x), std::vector<std::string>{}); // mode 0 answers nothing
}

TEST_F(Setclock, the_interval_is_clamped)
{
    // In mul mode each tick adds interval / multiplier.
    t_setclock *x = make({"sc-mul", "mul"}, 2);
    driver.advance(0);
    send_float(x, "ft1", 0);
    double before = setclock_fgettime(x);
    driver.advance(5); // the tick already due at 5
    EXPECT_NEAR(setclock_fgettime(x) - before, 0.001 / 2, 1e-6); // its time counts from the scheduler's
    // 100000 is lowered to 50000. The tick due at 5.001 adds 50000 / 2 = 25000, and the one after
    // it falls at 50005.001, so advancing to 50000 adds nothing more.
    send_float(x, "ft1", 100000);
    before = setclock_fgettime(x);
    driver.advance(5.001);
    EXPECT_DOUBLE_EQ(setclock_fgettime(x) - before, 50000.0 / 2);
    driver.advance(50000);
    EXPECT_DOUBLE_EQ(setclock_fgettime(x) - before, 50000.0 / 2);
}

TEST_F(Setclock, mul_advances_by_the_interval_over_the_multiplier)
{
    t_setclock *x = make({"sc-mul2", "mul"}, 2);
    driver.advance(0);
    double start = setclock_fgettime(x);
    driver.advance(20);
    EXPECT_DOUBLE_EQ(setclock_fgettime(x) - start, 4 * 2.5);
}

TEST_F(Setclock, interp_spreads_each_input_over_the_time_since_the_last)
{
    t_setclock *x = make({"sc-interp", "interp"});
    setclock_delay(x, client_clock("due", x), 250);
    driver.advance(0);
    send_float(x, "float", 100);
    driver.advance(100);
    send_float(x, "float", 200); // 200 more over the last 100 ms: 10 per 5 ms tick
    driver.advance(150);
    // This reading and the firing below lie on one line: 210 at 150 ms and 250 at 170 ms, 40 more
    // in 20 ms, or 2 per ms.
    EXPECT_EQ(bang(x), std::vector<std::string>{"out float 210"});
    EXPECT_EQ(log, std::vector<std::string>{});
    driver.advance(300);
    EXPECT_EQ(bang(x), std::vector<std::string>{"out float 299"}); // the segment's end
    // It fired when the interpolated time reached 250, 70 ms after the input;
    // an interp setclock reports the scheduler's time.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], "due@" + std::to_string(static_cast<long>(driver.t0() + 170)));
}

TEST_F(Setclock, clock_needs_a_setclock_name)
{
    t_setclock *x = make({"sc-ext", "ext"});
    console_capture console;
    object_method(x, gensym("clock"), gensym("sc-nothing"));
    EXPECT_EQ(console.texts(), std::vector<std::string>{"sc-nothing not a setclock"});
}

TEST_F(Setclock, a_new_delay_or_unset_takes_a_client_off_the_setclock)
{
    t_setclock *x = make({"sc-move"});
    t_clock *c = client_clock("moved", x);
    setclock_delay(x, c, 10);
    EXPECT_TRUE(clock_isset_nolock(c));
    setclock_unset(x, c);
    EXPECT_FALSE(clock_isset_nolock(c));
    setclock_delay(x, c, 10);
    setclock_delay(nullptr, client_clock("other", x), 0);
    // The clock was armed through setclock_delay, yet the plain clock_unset must take it off the
    // setclock as well; if it stayed queued, the input 100 would pass its due time of 10 and log a
    // line.
    clock_unset(c);
    send_float(x, "float", 100);
    EXPECT_EQ(log, std::vector<std::string>{});
}

TEST_F(Setclock, prints_its_clients)
{
    t_setclock *x = make({"sc-print"});
    setclock_delay(x, client_clock("p", x), 3);
    console_capture console;
    setclock_print(x);
    setclock_print(nullptr);
    std::vector<std::string> texts = console.texts();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], "setclock sc-print at 0.0000:");
    EXPECT_EQ(texts[1].rfind(" 0 time 3.0000 fun ", 0), 0u);
    EXPECT_EQ(texts[2], "system clock");
}

}

/*
 * Checks time objects, which turn a value such as "4n" or "250 ms" into timed calls on their
 * owner, together with the attributes an owner class gets for them. A test makes an owner of a
 * class picked by flags, attaches time objects to its attributes and sets their values. A
 * sched_driver moves scheduler time, so tick times can be compared with its start time t0. The
 * global transport is shared by the tests, and the fixture resets most of it.
 */
#include "core/sched/timing/timeobj_private.h"

#include "core/object/messages/dispatch.h"
#include "core/sched/timing/sched_poll.h"
#include "support/sched_driver.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/object.h"
#include "zov/scheduler.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using zov_test::sched_driver;

struct owner {
    // The object header comes first, because the owner is handed to the kernel as an object. ticks
    // is a pointer since object_alloc gives memory on which no constructor of this struct runs.
    t_object ob;
    std::vector<double> *ticks; // scheduler time of each tick call
    long reschedules;
    double listened;
};

void owner_tick(owner *o)
{
    double now = 0;
    clock_getftime(&now);
    o->ticks->push_back(now);
}

void *owner_reschedule(owner *o, t_timeobject *)
{
    ++o->reschedules;
    return nullptr;
}

// An owner class with a time attribute "interval" declared with the flags,
// a second one "other", and a float attribute "msvalue" to listen into.
t_class *owner_class(long flags)
{
    // Classes stay registered after a test ends, so one is kept for each flags value. The value is
    // also part of the class name, as in timeowner0.
    static std::map<long, t_class *> classes;
    t_class *&c = classes[flags];
    if (!c) {
        std::string name = "timeowner" + std::to_string(flags);
        c = class_new(name.c_str(), nullptr, nullptr, sizeof(owner), nullptr, 0);
        class_addmethod(c, fn_cast<method>(owner_reschedule), "reschedule", ATOM_PRIVATE, 0);
        class_time_addattr(c, "interval", "Interval", flags);
        class_time_addattr(c, "other", nullptr, flags & ~0x1ff);
        class_addattr(c, attr_offset_new("msvalue", gensym("float64"), 0, nullptr, nullptr, offsetof(owner, listened)));
        class_register(gensym("nobox"), c);
    }
    return c;
}

class TimeObjects : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Time objects go before the owners they were made with. The transport's running state,
        // position and signature are then reset; the tempo is not.
        for (t_timeobject *t : times)
            object_free(t);
        for (owner *o : owners)
            object_free(o);
        t_itm *g = itm_getglobal();
        itm_pause(g);
        itm_seek(g, 0, 0, 0);
        itm_settimesignature(g, 4, 4);
    }

    owner *make_owner(long classflags = 0)
    {
        auto *o = static_cast<owner *>(object_alloc(owner_class(classflags)));
        o->ticks = &ticks;
        owners.push_back(o);
        return o;
    }

    t_timeobject *make_time(owner *o, const char *attr, long flags)
    {
        t_timeobject *t = time_new(&o->ob, attr ? gensym(attr) : nullptr, fn_cast<method>(owner_tick), flags);
        times.push_back(t);
        return t;
    }

    void set(t_timeobject *t, const std::string &text)
    {
        long ac = 0;
        t_atom *av = nullptr;
        atom_setparse(&ac, &av, text.c_str());
        time_setvalue(t, nullptr, ac, av);
        sysmem_freeptr(av);
    }

    std::string text_of(owner *o, const char *attr)
    {
        long ac = 0;
        t_atom *av = nullptr;
        object_attr_getvalueof(o, gensym(attr), &ac, &av);
        long size = 0;
        char *text = nullptr;
        atom_gettext(ac, av, &size, &text, 0);
        std::string out = text ? text : "";
        sysmem_freeptr(text);
        sysmem_freeptr(av);
        return out;
    }

    sched_driver driver;
    std::vector<double> ticks;
    std::vector<owner *> owners;
    std::vector<t_timeobject *> times;
};

TEST_F(TimeObjects, a_quantized_delay_lands_on_the_grid)
{
    owner *o = make_owner();
    t_timeobject *t = make_time(o, "interval", TIME_FLAGS_TICKSONLY);
    t_timeobject *q = make_time(o, "other", TIME_FLAGS_TICKSONLY);
    t_itm *g = itm_getglobal();
    ASSERT_EQ(time_getitm(t), g);
    // In each row position plus delay falls on a multiple of the grid: 100 + 380 = 480, 100 + 860
    // = 960. In the first row that is before 100 + 480 = 580, so the delay can be shorter than the
    // value. A position already on the grid with a value of 0 waits 0.
    struct {
        double position, value, grid, delay;
    } rows[] = {{100, 480, 480, 380}, {100, 480, 960, 860}, {100, 100, 480, 380}, {470, 0, 480, 10}, {480, 0, 480, 0}};
    for (auto &r : rows) {
        itm_seek(g, 1, 0, r.position);
        time_setticks(t, r.value);
        time_setticks(q, r.grid);
        EXPECT_DOUBLE_EQ(time_calcquantize(t, g, q), r.delay) << r.position << " " << r.value << " " << r.grid;
    }
}

TEST_F(TimeObjects, schedules_ticks_on_the_transport)
{
    owner *o = make_owner();
    t_timeobject *t = make_time(o, "interval", TIME_FLAGS_USECLOCK);
    set(t, "4n");
    EXPECT_EQ(time_isfixedunit(t), 0);
    EXPECT_DOUBLE_EQ(time_getms(t), 500.0);
    // The value follows the transport, which has to run for the call to come due. A quarter note
    // at 120 beats a minute is 500 ms.
    itm_resume(itm_getglobal());
    time_schedule(t, nullptr);
    ASSERT_TRUE(driver.advance(1000));
    ASSERT_EQ(ticks.size(), 1u);
    EXPECT_NEAR(ticks[0] - driver.t0(), 500.0, 1e-6);
}

TEST_F(TimeObjects, a_permanent_position_is_absolute)
{
    owner *o = make_owner();
    t_timeobject *t = make_time(o, "interval", TIME_FLAGS_USECLOCK | TIME_FLAGS_PERMANENT | TIME_FLAGS_LOCATION);
    itm_seek(itm_getglobal(), 1, 0, 700);
    set(t, "2.1.0");
    // Bar 2, beat 1 lies one bar of 4 * 480 = 1920 ticks from the start. The current 700 is not
    // added, and setting the value places the event without a time_schedule.
    EXPECT_EQ(t->eventclock->position, 1920.0);
    EXPECT_EQ(t->eventclock->transport, itm_getglobal());
}

TEST_F(TimeObjects, a_signature_change_moves_a_position_still_ahead)
{
    owner *o = make_owner();
    long flags = TIME_FLAGS_USECLOCK | TIME_FLAGS_PERMANENT | TIME_FLAGS_LOCATION;
    t_timeobject *ahead = make_time(o, "interval", flags);
    t_timeobject *passed = make_time(o, "other", flags);
    set(ahead, "5.1.0");
    set(passed, "2.1.0");
    itm_seek(itm_getglobal(), 1, 0, 3840);
    // A bar shrinks from 1920 to 1440 ticks. Bar 5 moves from 7680 to 4 * 1440 = 5760, still ahead
    // of 3840; bar 2 at 1920 is already behind and keeps its ticks.
    itm_settimesignature(itm_getglobal(), 3, 4);
    EXPECT_DOUBLE_EQ(time_getticks(ahead), 5760.0);
    EXPECT_EQ(ahead->eventclock->position, 5760.0);
    EXPECT_DOUBLE_EQ(time_getticks(passed), 1920.0);
}

TEST_F(TimeObjects, rate_limit_lets_one_call_through_per_interval)
{
    owner *o = make_owner();
    t_timeobject *t = make_time(o, "interval", TIME_FLAGS_USECLOCK | TIME_FLAGS_USEQUEUE);
    set(t, "250 ms");
    ASSERT_EQ(time_isfixedunit(t), 1);
    // The call at 0 goes through at once. Those at 100 and 200 fall within its 250 ms and merge
    // into one tick at 250. The call at 600 comes more than 250 ms after that tick, so it goes
    // through at once.
    for (double at : {0.0, 100.0, 200.0}) {
        driver.advance(at);
        time_schedule_limit(t, nullptr);
    }
    driver.advance(599);
    driver.advance(600);
    time_schedule_limit(t, nullptr);
    ASSERT_EQ(ticks.size(), 3u);
    EXPECT_DOUBLE_EQ(ticks[0] - driver.t0(), 0.0);
    EXPECT_DOUBLE_EQ(ticks[1] - driver.t0(), 250.0);
    EXPECT_DOUBLE_EQ(ticks[2] - driver.t0(), 600.0);
}

TEST_F(TimeObjects, a_scheduler_resume_clears_a_pending_call)
{
    owner *o = make_owner();
    t_timeobject *t = make_time(o, "interval", TIME_FLAGS_USECLOCK | TIME_FLAGS_USEQUEUE);
    set(t, "250 ms");
    // The first call ticks at once; the second falls within the interval and is deferred, which
    // sets pending.
    time_schedule_limit(t, nullptr);
    time_schedule_limit(t, nullptr);
    EXPECT_EQ(t->pending, 1);
    sched_stop(); // drops the deferred call's clock
    sched_restart();
    EXPECT_EQ(t->pending, 0);
    driver.advance(300);
    time_schedule_limit(t, nullptr); // no longer held back by a call that never comes
    EXPECT_EQ(ticks.size(), 2u);
}

TEST_F(TimeObjects, a_one_bar_value_reads_the_phase_in_the_bar)
{
    owner *o = make_owner();
    t_timeobject *t = make_time(o, "interval", 0);
    set(t, "1.0.0");
    // Two bars and two beats are 3840 + 960 = 4800 ticks. The phase is 960 / 1920 = 0.5 of the
    // bar, while the third output is the whole position.
    itm_seek(itm_getglobal(), 1, 0, 2 * 1920 + 2 * 480);
    double phase = -1, slope = -1, ticks_out = -1;
    time_getphase(t, &phase, &slope, &ticks_out);
    EXPECT_DOUBLE_EQ(phase, 0.5);
    EXPECT_EQ(slope, 0.0); // stopped
    EXPECT_EQ(ticks_out, 4800.0);
}

TEST_F(TimeObjects, a_value_below_the_positive_minimum_is_refused)
{
    owner *o = make_owner();
    t_timeobject *t = make_time(o, "interval", TIME_FLAGS_POSITIVE);
    set(t, "20 ms");
    long ac = 0;
    t_atom *av = nullptr;
    atom_setparse(&ac, &av, "10 ms");
    object_attr_setvalueof(t, gensym("positiveminimum"), ac, av);
    sysmem_freeptr(av);
    set(t, "5 ms");
    // The refused 5 ms leaves the old 20 in place; it is not raised to the minimum of 10.
    EXPECT_DOUBLE_EQ(time_getms(t), 20.0);
    set(t, "15 ms");
    EXPECT_DOUBLE_EQ(time_getms(t), 15.0);
}

TEST_F(TimeObjects, a_listened_attribute_follows_the_tempo)
{
    owner *o = make_owner();
    t_timeobject *t = make_time(o, "interval", 0);
    set(t, "4n");
    time_listen(t, gensym("msvalue"));
    EXPECT_DOUBLE_EQ(o->listened, 500.0);
    object_attr_setfloat(itm_getglobal(), gensym("tempo"), 60.0);
    EXPECT_DOUBLE_EQ(o->listened, 1000.0);
    // The tempo belongs to the global transport and TearDown leaves it alone, so it is put back
    // for tests that count on 500 ms a beat.
    object_attr_setfloat(itm_getglobal(), gensym("tempo"), 120.0);
}

TEST_F(TimeObjects, time_attributes_offer_units_by_flags)
{
    struct {
        long flags;
        const char *units;
    } rows[] = {{TIME_FLAGS_TICKSONLY, "ticks bars.beats.units notevalues"},
                {TIME_FLAGS_FIXEDONLY, "ms hh:mm:ss hz samples"},
                {0, "ms hh:mm:ss ticks bars.beats.units notevalues hz samples"}};
    for (auto &r : rows) {
        owner *o = make_owner(r.flags);
        EXPECT_EQ(object_attr_attr_getsym(o, gensym("interval"), gensym("units")), gensym(r.units));
        EXPECT_EQ(object_attr_attr_getsym(o, gensym("interval"), gensym("style")), gensym("time"));
    }
}

TEST_F(TimeObjects, a_single_number_means_samples_with_sampledefault)
{
    owner *o = make_owner(TIME_FLAGS_SAMPLEDEFAULT);
    make_time(o, "interval", 0);
    // A bare number takes samples as its unit from the class flag; a unit given in the text wins
    // over it.
    object_attr_setlong(o, gensym("interval"), 512);
    EXPECT_EQ(text_of(o, "interval"), "512. samples");
    object_attr_setparse(o, gensym("interval"), "512 ms");
    EXPECT_EQ(text_of(o, "interval"), "512. ms");
}

TEST_F(TimeObjects, lookahead_is_stored_negated)
{
    owner *o = make_owner(TIME_FLAGS_LOOKAHEAD);
    t_timeobject *t = make_time(o, "interval", 0);
    object_attr_setfloat(o, gensym("lookahead"), 5);
    EXPECT_EQ(t->lookahead, -5.0);
    EXPECT_EQ(object_attr_getfloat(o, gensym("lookahead")), 5.0);
}

TEST_F(TimeObjects, a_new_transport_reschedules_every_time_object)
{
    owner *o = make_owner(TIME_FLAGS_TRANSPORT);
    make_time(o, "interval", 0);
    make_time(o, "other", 0);
    EXPECT_EQ(object_attr_getsym(o, gensym("transport")), gensym("internal"));
    // Setting the name it already has calls nobody. A new name calls the owner's reschedule method
    // once for each of its two time objects.
    object_attr_setsym(o, gensym("transport"), gensym("internal"));
    EXPECT_EQ(o->reschedules, 0);
    object_attr_setsym(o, gensym("transport"), gensym("band"));
    EXPECT_EQ(o->reschedules, 2);
    EXPECT_EQ(object_attr_getsym(o, gensym("transport")), gensym("band"));
}

}

/*
 * Exercises a transport as a whole: its clock, tempo, signature, seeks, lookup by name and outside
 * sources. The fixture makes a stopped transport, and the driver's poll and advance calls move
 * scheduler time by hand, so tick positions can be compared exactly. Changes go in through direct
 * calls, attributes or a notify message, and are read back through the getters. Times given to the
 * driver are milliseconds on one running clock, not steps.
 */
#include "core/sched/timing/itm_private.h"

#include "core/sched/timing/scheduler.h"
#include "support/console_capture.h"
#include "support/sched_driver.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zov_test::console_capture;
using zov_test::sched_driver;

// A transport of its own per test, freed at the end.
class Transport : public ::testing::Test {
protected:
    // The counter gives each test a new name, so a lookup by name can't find a transport from an
    // earlier test. The reference taken here is the one that TearDown gives back.
    void SetUp() override
    {
        x = itm_new(gensym(("test-" + std::to_string(++s_count)).c_str()), nullptr, nullptr);
        ASSERT_NE(x, nullptr);
        itm_reference(x);
    }
    void TearDown() override { itm_dereference(x); }

    sched_driver driver;
    t_itm *x = nullptr;
    static inline int s_count = 0;
};

struct seen_event {
    t_itm *x;
    std::vector<double> ticks;
};

void record_ticks(seen_event *e, long, t_object *)
{
    e->ticks.push_back(itm_getticks(e->x));
}

method record_fn()
{
    // Goes through a plain function pointer type because compilers may warn about a direct cast
    // between unlike signatures.
    return reinterpret_cast<method>(reinterpret_cast<void (*)()>(record_ticks));
}

TEST_F(Transport, starts_at_zero_ticks_120_bpm_four_four_stopped)
{
    long beats = 0, unit = 0;
    itm_gettimesignature(x, &beats, &unit);
    EXPECT_EQ(itm_getticks(x), 0.0);
    EXPECT_EQ(itm_gettempo(x), 120.0);
    EXPECT_EQ(beats, 4);
    EXPECT_EQ(unit, 4);
    EXPECT_EQ(itm_getstate(x), 0);
    EXPECT_EQ(itm_getsr(x), 44100.0);
    EXPECT_EQ(object_attr_getlong(x, gensym("externalsync")), 0);
}

// 120 beats a minute is 2 a second, and 2 times 480 ticks is 960. After the pause, another second
// of scheduler time must add nothing.
TEST_F(Transport, counts_960_ticks_a_second_at_120_bpm)
{
    itm_resume(x);
    EXPECT_EQ(itm_getstate(x), 1);
    driver.poll(1000);
    EXPECT_DOUBLE_EQ(itm_getticks(x), 960.0);
    itm_pause(x);
    driver.poll(2000);
    EXPECT_DOUBLE_EQ(itm_getticks(x), 960.0);
}

// Tick 1920 is due at 2000 ms, but time is advanced to 2500 ms. The task must read 1920 exactly,
// not a position taken from the later clock.
TEST_F(Transport, reads_the_event_position_inside_an_event)
{
    seen_event seen{x, {}};
    // The record stands in for the owner and is handed to the task as its first argument. It lives
    // on the stack, so the clock is freed before the test returns.
    t_itmclock *c = itmclock_new(reinterpret_cast<t_object *>(&seen), nullptr, record_fn(), nullptr, 0);
    itmclock_set(c, x, nullptr, 1920);
    itm_resume(x);
    ASSERT_TRUE(driver.advance(2500));
    ASSERT_EQ(seen.ticks.size(), 1u);
    EXPECT_EQ(seen.ticks[0], 1920.0);
    object_free(c);
}

TEST_F(Transport, refuses_a_tempo_of_zero_or_less)
{
    itm_resume(x);
    driver.poll(500);
    double before = itm_getticks(x);
    for (double bad : {0.0, -5.0}) {
        console_capture console;
        object_attr_setfloat(x, gensym("tempo"), bad);
        EXPECT_EQ(console.texts(), std::vector<std::string>{"cannot set master clock tempo negative or zero"});
        EXPECT_EQ(itm_gettempo(x), 120.0);
        // The refused value must not move the position either, so before is compared exactly.
        EXPECT_EQ(itm_getticks(x), before);
    }
}

// The first second adds 960 ticks at 120 bpm, the second adds 480 at 60 bpm, which makes 1440.
// Applying the new rate to the whole run would give 960 instead.
TEST_F(Transport, a_tempo_change_keeps_the_position_and_changes_the_rate)
{
    itm_resume(x);
    driver.poll(1000);
    object_attr_setfloat(x, gensym("tempo"), 60.0);
    EXPECT_DOUBLE_EQ(itm_getticks(x), 960.0);
    driver.poll(2000);
    EXPECT_DOUBLE_EQ(itm_getticks(x), 1440.0);
    EXPECT_EQ(object_attr_getfloat(x, gensym("tempo")), 60.0);
}

// 3840 ticks are two 4/4 bars of 1920, so the change happens at the start of bar 3. From there a
// bar is 3 times 480, or 1440 ticks, and bar 4 starts at 5280.
TEST_F(Transport, a_signature_change_keeps_the_bar_numbers)
{
    itm_seek(x, 1, 0, 3840);
    itm_settimesignature(x, 3, 4);
    EXPECT_DOUBLE_EQ(x->baroffset, -2.0);
    struct {
        double ticks;
        long bar, beat;
    } rows[] = {{3840, 3, 1}, {5280, 4, 1}};
    for (auto &r : rows) {
        long bar = 0, beat = 0;
        double units = 0;
        itm_tickstobarbeatunits(x, r.ticks, &bar, &beat, &units, 1);
        EXPECT_EQ(bar, r.bar) << r.ticks;
        EXPECT_EQ(beat, r.beat) << r.ticks;
        EXPECT_EQ(units, 0.0);
    }
}

// The signature change leaves an offset of -2. Resuming must not touch it, while a seek
// notification clears it, even though the target is the position the transport already has.
TEST_F(Transport, a_seek_from_the_source_resets_the_bar_offset_and_a_resume_keeps_it)
{
    itm_seek(x, 1, 0, 3840);
    itm_settimesignature(x, 3, 4);
    itm_resume(x);
    EXPECT_DOUBLE_EQ(x->baroffset, -2.0);
    double seek[2] = {3840, 0};
    object_method(x, gensym("notify"), gensym("src"), gensym("seek"), nullptr, seek);
    EXPECT_EQ(x->baroffset, 0.0);
}

// One message carries everything. The tempo, position, state and beat count all differ from the
// starting values, so a part that was not applied shows up.
TEST_F(Transport, notifymult_applies_state_tempo_seek_and_signature)
{
    t_itm_timesig_notify sig{3, 4, 0, 1};
    int running = 1;
    t_itm_multi_notify m{15, 90.0, 0, 480, &running, &sig};
    object_method(x, gensym("notify"), gensym("src"), gensym("notifymult"), nullptr, &m);
    long beats = 0, unit = 0;
    itm_gettimesignature(x, &beats, &unit);
    EXPECT_EQ(itm_getstate(x), 1);
    EXPECT_EQ(itm_gettempo(x), 90.0);
    EXPECT_DOUBLE_EQ(itm_getticks(x), 480.0);
    EXPECT_EQ(beats, 3);
}

// The same name under another scheduler is a different transport. With a last argument of 0 the
// lookup returns null if there is none; with 1 it makes one, which later lookups find.
TEST_F(Transport, lookup_by_name_shares_one_transport_per_scheduler)
{
    EXPECT_EQ(itm_getnamed(gensym("<default>"), nullptr, nullptr, 0), itm_getglobal());
    EXPECT_EQ(itm_getnamed(gensym(""), nullptr, nullptr, 0), itm_getglobal());
    EXPECT_EQ(itm_getnamed(itm_getname(x), nullptr, nullptr, 0), x);
    t_object *other = scheduler_new();
    EXPECT_EQ(itm_getnamed(itm_getname(x), other, nullptr, 0), nullptr);
    t_itm *second = itm_getnamed(itm_getname(x), other, nullptr, 1);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, x);
    EXPECT_EQ(itm_getnamed(itm_getname(x), other, nullptr, 0), second);
    // Freed before the scheduler it belongs to; the last check shows that the first transport is
    // still registered under the shared name.
    object_free(second);
    object_free(other);
    EXPECT_EQ(itm_getnamed(itm_getname(x), nullptr, nullptr, 0), x);
}

TEST_F(Transport, an_unfilled_named_source_reports_127_bpm)
{
    object_attr_setsym(x, gensym("clocksource"), gensym("unfilled-source"));
    EXPECT_EQ(object_attr_getsym(x, gensym("clocksource")), gensym("unfilled-source"));
    EXPECT_EQ(object_attr_getlong(x, gensym("externalsync")), 1);
    EXPECT_EQ(itm_gettempo(x), 127.0);
    // Going back to the default source brings back 120, so the transport's own tempo was not
    // overwritten by the 127.
    object_attr_setsym(x, gensym("clocksource"), gensym("default"));
    EXPECT_EQ(itm_gettempo(x), 120.0);
    EXPECT_EQ(object_attr_getlong(x, gensym("externalsync")), 0);
}

TEST_F(Transport, refuses_to_set_the_sample_rate)
{
    EXPECT_EQ(object_attr_setfloat(x, gensym("sr"), 48000.0), ERR_FAILED);
    EXPECT_EQ(itm_getsr(x), 44100.0);
}

TEST(GlobalTransport, is_internal_with_its_plugsync_record_bound)
{
    sched_driver driver;
    t_itm *g = itm_getglobal();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(itm_getname(g), gensym("internal"));
    auto *rec = static_cast<itm_plugsync *>(gensym("##plugsync_host##")->s_thing);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->transport, g);
    // The record is filled by its own update function, so the fields are read after this call.
    rec->update(rec);
    EXPECT_EQ(rec->bar, 1);
    EXPECT_EQ(rec->beat, 1);
    EXPECT_EQ(rec->flags, 0x1E);
    // This is 22050, the number of samples in half a second at 44100.
    EXPECT_DOUBLE_EQ(rec->samplesperquarter, 2646000.0 / 120.0); // no sample rate known
    EXPECT_EQ(rec->tempo, 120.0);
}

}

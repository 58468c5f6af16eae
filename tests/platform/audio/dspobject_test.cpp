// The engine object bound to "dsp": starting and stopping, its drivers and
// options, the parallel tasks' thread messages, and the scheduler driven by
// the vectors under takeover.
#include "platform/audio/zovaudio_offline.h"
#include "support/console_capture.h"
#include "support/enumvals.h"
#include "support/kernel_fixture.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/audio.h"
#include "zov/dispatch.h"
#include "zov/symbol.h"
#include "zov/systimer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zov_test::console_capture;

// Looks the engine up on each call; it is there once the suite's set-up has run.
t_object *dsp()
{
    return static_cast<t_object *>(gensym("dsp")->s_thing);
}

// The engine is set up once for the suite, and TearDown just switches it off. Driver, rate and
// vector sizes therefore carry over from test to test, and a test that needs a certain setting
// must make it itself.
class dspobject_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        z_sysinit(0);
    }
    void TearDown() override { object_attr_setlong(dsp(), gensym("attr_dspstate"), 0); }
    // Takes an atom so that the same helper can set the driver by index or by name.
    static void set_driver(t_atom value) { object_attr_setvalueof(dsp(), gensym("attr_drivername"), 1, &value); }
    static std::vector<std::string> enumvals(const char *attr) { return zov_test::enumvals_texts(dsp(), attr); }
};

// Kept first: no offline device has been opened in this process yet.
TEST_F(dspobject_test, a_driver_without_a_device_says_it_cannot_start_and_stays_off)
{
    for (const char *driver : {"ALSA", "JACK"}) {
        t_atom a;
        atom_setsym(&a, gensym(driver));
        set_driver(a);
        // A fresh capture for each driver keeps the first one's message out of the second one's
        // list.
        console_capture console;
        // Asks for 1 and then reads back 0: a failed start does not leave the attribute claiming
        // that audio runs.
        object_attr_setlong(dsp(), gensym("attr_dspstate"), 1);
        EXPECT_EQ(object_attr_getlong(dsp(), gensym("attr_dspstate")), 0) << driver;
        EXPECT_EQ(console.texts(), (std::vector<std::string>{std::string("can't start audio: ") + driver}));
    }
}

// The preferences' value lists: before any device was made, common rates and
// sizes; signal vectors no longer than the I/O vector; no devices offline.
TEST_F(dspobject_test, value_lists_offer_common_rates_and_sizes_before_a_device_and_no_devices_offline)
{
    t_atom offline;
    atom_setsym(&offline, gensym("offline"));
    set_driver(offline);
    EXPECT_EQ(enumvals("attr_sr"), (std::vector<std::string>{"44100", "48000", "88200", "96000", "176400", "192000"}));
    EXPECT_EQ(enumvals("attr_iovs"), (std::vector<std::string>{"32", "64", "128", "256", "512", "1024", "2048"}));
    // Kept and put back below because the later tests use the same engine.
    const long iovs = object_attr_getlong(dsp(), gensym("attr_iovs"));
    // 16 is accepted although the list above begins at 32: the list is an offer, not a limit. The
    // signal vector sizes then stop at 16.
    object_attr_setlong(dsp(), gensym("attr_iovs"), 16);
    EXPECT_EQ(enumvals("attr_vs"), (std::vector<std::string>{"1", "2", "4", "8", "16"}));
    object_attr_setlong(dsp(), gensym("attr_iovs"), iovs);
    EXPECT_EQ(enumvals("attr_inputdevicename"), std::vector<std::string>{});
    EXPECT_EQ(enumvals("attr_outputdevicename"), std::vector<std::string>{});
}

TEST_F(dspobject_test, the_driver_is_set_by_index_or_name_and_unknown_ones_are_ignored)
{
    struct row {
        t_atom value;
        long expected;
    };
    t_atom by_index, by_name, unknown, past;
    atom_setlong(&by_index, 1);
    atom_setsym(&by_name, gensym("offline"));
    atom_setsym(&unknown, gensym("CoreAudio"));
    atom_setlong(&past, 7);
    // The rows build on one another. Index 1 and then the name "offline" move the driver to 1 and
    // 2; the unknown name and the index 7 must leave it at that 2.
    for (const row &r : {row{by_index, 1}, row{by_name, 2}, row{unknown, 2}, row{past, 2}}) {
        set_driver(r.value);
        // Reads back as an index even when the driver was set by name.
        EXPECT_EQ(object_attr_getlong(dsp(), gensym("attr_drivername")), r.expected);
    }
    // Offline there are no device options; with a device driver, two.
    EXPECT_EQ(reinterpret_cast<t_ptr_int>(object_method(dsp(), gensym("optioncount"))), 0);
    set_driver(by_index);
    EXPECT_EQ(reinterpret_cast<t_ptr_int>(object_method(dsp(), gensym("optioncount"))), 2);
    // Options count from 0, so index 1 is the second of the two. It travels in the pointer-sized
    // argument of the untyped call and is not an address.
    EXPECT_EQ(static_cast<t_symbol *>(object_method(dsp(), gensym("optionname"), reinterpret_cast<void *>(1))),
              gensym("Output Device"));
}

TEST_F(dspobject_test, start_stop_and_the_rate_follow_the_offline_device)
{
    // Opening alone makes the rate and block size visible; the start comes later.
    ASSERT_EQ(zovaudio_offline_open(48000, 32, 0, 2), 0);
    EXPECT_EQ(sys_getsr(), 48000.0f);
    EXPECT_EQ(sys_getblksize(), 32);
    t_atom rv;
    // Starts as an integer atom, so the ATOM_FLOAT seen below can only come from the answer.
    atom_setlong(&rv, 0);
    ASSERT_EQ(object_method_typed(dsp(), gensym("getsr"), 0, nullptr, &rv), ERR_NONE);
    EXPECT_EQ(rv.a_type, ATOM_FLOAT);
    EXPECT_EQ(atom_getfloat(&rv), 48000.0);
    EXPECT_EQ(object_attr_getlong(dsp(), gensym("attr_sr")), 48000);
    object_method(dsp(), gensym("start"));
    EXPECT_EQ(object_attr_getlong(dsp(), gensym("attr_dspstate")), 1);
    object_method(dsp(), gensym("stop"));
    EXPECT_EQ(object_attr_getlong(dsp(), gensym("attr_dspstate")), 0);
    // A rate or a vector size of zero is refused with -1.
    EXPECT_EQ(zovaudio_offline_open(0, 32, 0, 2), -1);
    EXPECT_EQ(zovaudio_offline_open(48000, 0, 0, 2), -1);
}

TEST_F(dspobject_test, parallel_tasks_get_a_thread_count_and_a_join_that_answers_null)
{
    // The count may differ between machines, so just its lower bound is checked.
    EXPECT_GE(reinterpret_cast<t_ptr_int>(object_method(dsp(), gensym("audiothreadcount"))), 1);
    EXPECT_EQ(object_method(dsp(), gensym("audiothreadjoin")), nullptr);
}

TEST_F(dspobject_test, the_load_is_measured_over_a_second_of_audio_and_cannot_be_set)
{
    ASSERT_EQ(zovaudio_offline_open(48000, 64, 0, 1), 0);
    zovaudio_start();
    // Sized for the larger render; both renders write from its beginning.
    std::vector<double> out(48000);
    double *outs[] = {out.data()};
    EXPECT_EQ(zovaudio_offline_render(nullptr, outs, 64), 64);
    EXPECT_EQ(object_attr_getfloat(dsp(), gensym("attr_cpu")), 0.0); // less than a second so far
    // 48000 / 64 * 64 is 750 whole vectors, or 48000 frames. With the 64 frames before, 48064 have
    // been played, which passes the one second the load is measured over.
    EXPECT_EQ(zovaudio_offline_render(nullptr, outs, 48000 / 64 * 64), 48000 / 64 * 64);
    const double cpu = object_attr_getfloat(dsp(), gensym("attr_cpu"));
    EXPECT_GT(cpu, 0.0);
    EXPECT_LT(cpu, 100.0); // rendering offline runs far faster than the audio lasts
    // Nothing is rendered between the two reads, so an ignored write must give back exactly the
    // same figure.
    object_attr_setfloat(dsp(), gensym("attr_cpu"), 55.0);
    EXPECT_EQ(object_attr_getfloat(dsp(), gensym("attr_cpu")), cpu);
}

TEST_F(dspobject_test, overdrive_is_stored_without_an_application_and_driver_options_are_taken_quietly)
{
    // The case holds only while no object is bound to "zov", so this is checked first.
    ASSERT_EQ(gensym("zov")->s_thing, nullptr);
    object_attr_setlong(dsp(), gensym("attr_overdrive"), 1);
    EXPECT_EQ(object_attr_getlong(dsp(), gensym("attr_overdrive")), 1);
    // Ends at 0 so that the shared engine does not keep overdrive on.
    object_attr_setlong(dsp(), gensym("attr_overdrive"), 0);
    EXPECT_EQ(object_attr_getlong(dsp(), gensym("attr_overdrive")), 0);
    console_capture console;
    t_atom setup;
    atom_setsym(&setup, gensym("setup"));
    t_atom rv;
    object_method_typed(dsp(), gensym("driver"), 1, &setup, &rv);
    EXPECT_EQ(console.texts(), std::vector<std::string>{});
}

// The take action the engine runs before each vector, recorded.
std::vector<std::string> g_actions;
// The take action has no parameters, so it finds the record here. It must be set before
// recording_takeaction is installed.
t_sched_takeover *g_record = nullptr;

// Writes the record as text, with six decimals for time and rate. The expected lines are built
// with the same std::to_string, so the two can be compared as strings.
void recording_takeaction()
{
    g_actions.push_back(std::to_string(g_record->time) + " " + std::to_string(g_record->samplerate) + " " +
                        std::to_string(g_record->vectorsize));
}

TEST_F(dspobject_test, under_takeover_each_vector_sets_the_audio_time_and_runs_the_take_action)
{
    g_record = static_cast<t_sched_takeover *>(gensym("__takeover")->s_thing);
    ASSERT_NE(g_record, nullptr);
    ASSERT_EQ(zovaudio_offline_open(32000, 64, 0, 1), 0);
    // The record belongs to the process, not to this test, so the action and the overdrive flag
    // are kept and put back at the end.
    void (*kept)(void) = g_record->takeaction;
    const char overdrive = *g_record->overdrive;
    g_record->takeaction = recording_takeaction;
    *g_record->overdrive = 1;
    g_actions.clear();
    object_attr_setlong(dsp(), gensym("attr_siai"), 1);
    zovaudio_start();
    // Read after the start and used as the base, since the audio time need not begin at 0.
    const double start = g_record->time;
    std::vector<double> out(3 * 64);
    double *outs[] = {out.data()};
    EXPECT_EQ(zovaudio_offline_render(nullptr, outs, 3 * 64), 3 * 64);
    // The render after this stop must add no line, or the comparison with three expected ones
    // fails.
    zovaudio_stop();
    // After stop the record is no longer driven.
    EXPECT_EQ(zovaudio_offline_render(nullptr, outs, 64), 64);
    object_attr_setlong(dsp(), gensym("attr_siai"), 0);
    g_record->takeaction = kept;
    *g_record->overdrive = overdrive;
    std::vector<std::string> expected;
    // At 32000 Hz a vector of 64 frames lasts 2 ms, so the three calls see start, start + 2 and
    // start + 4.
    for (int k = 0; k < 3; ++k)
        expected.push_back(std::to_string(start + k * 2.0) + " " + std::to_string(32000.0) + " 64");
    EXPECT_EQ(g_actions, expected);
}

} // namespace

// Probing cords: a fake signal source answers the probe value, channel and
// probe messages by its outlet's type; the probe phase marches signal cords
// only; an event probe shows only messages sent after the connection.
#include "tests/ui/patcherview/view_drawing_support.h"

#include "core/object/messages/outlet.h"
#include "support/patcher_fixture.h"
#include "ui/patchcords/patchline_edit.h"
#include "ui/patcherview/cords/patchline_drawing.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/jbox.h"
#include "zov/outlet.h"
#include "zov/sysmem.h"

#include <string>
#include <vector>

namespace {

using zov_test::view_drawing_test;

// Gives the tests the cord's record, with fields such as l_probing and l_probeshown. The cast
// checks nothing, so pass it only what connect() returned for a cord.
t_jpatchline *rec(t_object *cord)
{
    return reinterpret_cast<t_jpatchline *>(cord);
}

// What the fake source answers, and what it was asked.
struct source_answers {
    long error = 0;
    long channels_written = -1; // -1: "signal_probechannels" writes nothing
    long multichannel = 0;
    long startprobe = 0;
    // One entry per call, in call order, made of the method's name and its arguments. Comparing
    // the whole list therefore checks the outlet asked for as well as the number of calls.
    std::vector<std::string> asked;
};
// The fake's methods are plain functions that ignore the object they are called on, so their
// answers and their log live here, shared by all boxes of the class.
source_answers s_source;

// The count and both values are written even when an error is set. That lets a test tell what the
// cord does with the count from what it does with the values.
void signal_probevalue(t_object *, long minus_one, long outlet, long *error, long *count, double *values)
{
    s_source.asked.push_back("probevalue " + std::to_string(minus_one) + " " + std::to_string(outlet));
    *error = s_source.error;
    *count = 2;
    values[0] = 0.25;
    values[1] = -0.5;
}

void signal_probechannels(t_object *, long outlet, long *channels)
{
    s_source.asked.push_back("probechannels " + std::to_string(outlet));
    // A negative setting leaves the caller's variable untouched, which is different from writing
    // 0: the first keeps the caller's preset, the second makes the cord ask for the multichannel
    // outputs.
    if (s_source.channels_written >= 0)
        *channels = s_source.channels_written;
}

long multichanneloutputs(t_object *, long outlet)
{
    s_source.asked.push_back("multichanneloutputs " + std::to_string(outlet));
    return s_source.multichannel;
}

long signal_startprobe(t_object *, long outlet)
{
    s_source.asked.push_back("startprobe " + std::to_string(outlet));
    return s_source.startprobe;
}

long signal_endprobe(t_object *, long outlet)
{
    s_source.asked.push_back("endprobe " + std::to_string(outlet));
    return 0;
}

class patchline_probes_test : public view_drawing_test {
protected:
    static void SetUpTestSuite()
    {
        view_drawing_test::SetUpTestSuite();
        // Three of the method names start with the outlet type, "signal", while
        // multichanneloutputs is looked up without it. A change to the type string has to be
        // carried into those three names, or the cord no longer finds them.
        t_class *c = zov_test::test_box_class("probe_signal", JBOX_CLASSBIT16, 1, 2, "signal");
        class_addmethod(c, fn_cast<method>(signal_probevalue), "signal_probevalue", ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(signal_probechannels), "signal_probechannels", ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(multichanneloutputs), "multichanneloutputs", ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(signal_startprobe), "signal_startprobe", ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(signal_endprobe), "signal_endprobe", ATOM_PRIVATE, 0);
    }
    void SetUp() override
    {
        view_drawing_test::SetUp();
        // Runs before each test, so set the answers inside the test body. It also empties the log,
        // which the tests compare from its start.
        s_source = {};
    }
    // A signal cord from the fake's second outlet.
    t_object *signal_cord()
    {
        // The cord leaves outlet 1, not 0, so the "1" that ends the logged entries shows that the
        // cord's own outlet index was passed on.
        t_object *src = box("probe_signal", "20 20 40 20");
        t_object *dst = box("vdt_signal", "20 120 40 20");
        return connect(src, 1, dst, 0);
    }
};

TEST_F(patchline_probes_test, the_probe_value_comes_from_the_source_by_its_type)
{
    t_object *cord = signal_cord();
    // With error 3 the source still reports two values, but the cord hands back a count of 0. The
    // buffer keeps what the source wrote, so callers must go by the count and not by the values.
    for (long error : {0L, 3L}) {
        s_source.error = error;
        long count = -1;
        double values[2] = {};
        object_method(cord, gensym("getprobevalue"), nullptr, &count, values);
        EXPECT_EQ(count, error ? 0 : 2) << error;
        EXPECT_EQ(values[0], 0.25);
    }
    // The log is not cleared between the two passes, hence two equal entries. The -1 is the
    // argument the cord itself puts before the outlet.
    EXPECT_EQ(s_source.asked, (std::vector<std::string>{"probevalue -1 1", "probevalue -1 1"}));

    // A message cord's source has no such method.
    t_object *plain = connect(box("vdt_box", "100 20 40 20"), 0, box("vdt_box", "100 120 40 20"), 0);
    long count = -1;
    // With no method to ask, the count still has to be written, from -1 to 0, and a null value
    // buffer is accepted.
    object_method(plain, gensym("getprobevalue"), nullptr, &count, nullptr);
    EXPECT_EQ(count, 0);
}

TEST_F(patchline_probes_test, the_channel_count_falls_back_on_the_multichannel_outputs)
{
    t_object *cord = signal_cord();
    struct channel_case {
        long written, multichannel;
        long channels;
        bool asked_multichannel;
    };
    // A written count above zero wins, so {4, 8} gives 4 without a second question. A written 0
    // leads to multichanneloutputs: {0, 8} gives 8, and {0, 0} ends at one channel, so the
    // attribute does not report zero here.
    const std::vector<channel_case> cases = {
        {-1, 8, 1, false}, // writes nothing: the preset one stands
        {0, 8, 8, true},
        {0, 0, 1, true},
        {4, 8, 4, false},
    };
    for (const channel_case &c : cases) {
        // Empties the log too. Otherwise the "multichanneloutputs 1" entry from the second and
        // third rows would still be found in the fourth, which expects no such question.
        s_source = {};
        s_source.channels_written = c.written;
        s_source.multichannel = c.multichannel;
        EXPECT_EQ(object_attr_getlong(cord, gensym("channels")), c.channels) << c.written << " " << c.multichannel;
        const bool asked =
            std::find(s_source.asked.begin(), s_source.asked.end(), "multichanneloutputs 1") != s_source.asked.end();
        EXPECT_EQ(asked, c.asked_multichannel);
    }
    // Without a method the caller's preset stands.
    t_object *plain = connect(box("vdt_box", "100 20 40 20"), 0, box("vdt_box", "100 120 40 20"), 0);
    // Calls the function directly because the attribute brings its own preset of one. No path here
    // computes 7, so finding it afterwards means that nothing was written.
    long channels = 7;
    jpatchline_getchannels(rec(plain), gensym("probechannels"), &channels);
    EXPECT_EQ(channels, 7);
}

TEST_F(patchline_probes_test, probes_start_and_end_once)
{
    t_object *cord = signal_cord();
    // The source's return value comes back through the result pointer, while l_probing is just set
    // to 1.
    s_source.startprobe = 5;
    long result = 0;
    object_method(cord, gensym("startprobe"), &result);
    EXPECT_EQ(result, 5);
    EXPECT_EQ(rec(cord)->l_probing, 1);
    jpatchline_endprobe(rec(cord));
    // The second end finds l_probing already 0 and does not reach the source, so the log holds a
    // single endprobe.
    jpatchline_endprobe(rec(cord));
    EXPECT_EQ(rec(cord)->l_probing, 0);
    EXPECT_EQ(s_source.asked, (std::vector<std::string>{"startprobe 1", "endprobe 1"}));
}

TEST_F(patchline_probes_test, a_probed_signal_cord_marches_its_phase_round)
{
    t_object *cord = signal_cord();
    std::vector<int> phases;
    // The phase steps by one from 0 and wraps at 32: call 1 gives 1, call 31 gives 31, call 32
    // gives 0 and call 33 gives 1. The wrap to 0 is reported as a change like any other step.
    for (int i = 0; i < 33; ++i) {
        char changed = 0;
        object_method(cord, gensym("showprobe"), &changed, 0.5);
        EXPECT_EQ(changed, 1);
        phases.push_back(rec(cord)->l_probeshown);
    }
    EXPECT_EQ(phases.front(), 1);
    EXPECT_EQ(phases[30], 31);
    EXPECT_EQ(phases[31], 0);
    EXPECT_EQ(phases[32], 1);
    // A zero value keeps the phase; only an idle one asks for a redraw.
    char changed = 0;
    object_method(cord, gensym("showprobe"), &changed, 0.0);
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(rec(cord)->l_probeshown, 1);
    // Leaving the probe puts the phase back to 0 and reports a change, as the cord was last shown
    // at phase 1.
    object_method(cord, gensym("exitprobe"), &changed);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(rec(cord)->l_probeshown, 0);

    // A message cord is left alone.
    t_object *plain = connect(box("vdt_box", "100 20 40 20"), 0, box("vdt_box", "100 120 40 20"), 0);
    // exitprobe left this at 1, so it must be cleared for the next check to mean anything.
    changed = 0;
    object_method(plain, gensym("showprobe"), &changed, 0.5);
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(rec(plain)->l_probeshown, 0);
}

TEST_F(patchline_probes_test, an_event_probe_shows_only_messages_after_the_connection)
{
    // Switched on before the first message, so the 3 is missing below because it was sent ahead of
    // the connection and not because the cache was off.
    g_outlet_cache.store(1);
    t_object *a = box("vdt_box", "20 20 40 20");
    t_object *b = box("vdt_box", "20 120 40 20");
    outlet_int(outlet_nth(a, 0), 3);
    t_object *cord = connect(a, 0, b, 0);
    object_method(cord, gensym("eventprobe_start"));
    // The symbol and the count start with wrong values, so the null and the 0 below show that the
    // call wrote them even with no message to give.
    t_symbol *s = gensym("x");
    long ac = 9;
    t_atom *av = nullptr;
    object_method(cord, gensym("eventprobe_getdata"), &s, &ac, &av);
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(ac, 0);
    EXPECT_EQ(av, nullptr);

    // The same outlet sends again, now with the cord connected and its event probe started. The
    // message comes back as the selector "int" with one atom holding 4.
    outlet_int(outlet_nth(a, 0), 4);
    object_method(cord, gensym("eventprobe_getdata"), &s, &ac, &av);
    EXPECT_EQ(s, gensym("int"));
    ASSERT_EQ(ac, 1);
    EXPECT_EQ(atom_getlong(av), 4);
    // The atoms handed out belong to the caller, who frees them with sysmem_freeptr.
    sysmem_freeptr(av);
    // The outlet points back at the cord that listens to it. Stopping the probe has to clear that
    // pointer, or the outlet would go on naming a cord that no longer listens.
    EXPECT_EQ(static_cast<t_outlet *>(outlet_nth(a, 0))->o_cachelistener, cord);
    object_method(cord, gensym("eventprobe_stop"));
    EXPECT_EQ(static_cast<t_outlet *>(outlet_nth(a, 0))->o_cachelistener, nullptr);
    g_outlet_cache.store(0);
}

}

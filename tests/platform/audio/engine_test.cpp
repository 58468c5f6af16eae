// The signal engine through its offline driver: what the chain computes,
// the order of "dsp64", the connection counts, loops, and freeing objects
// while audio runs.
#include "patcher/documents/jpatcher_newobject.h"
#include "platform/audio/zovaudio_offline.h"
#include "support/console_capture.h"
#include "support/patcher_fixture.h"
#include "ui/newobj/jnewobj.h"
#include "zov/atom.h"
#include "zov/audio.h"
#include "zov/class.h"
#include "zov/dispatch.h"
#include "zov/inlet.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The middle cast to void (*)() is what lets functions of different signatures be passed as one
// method type without a warning. Nothing checks that the function fits the arguments it will be
// called with.
template <typename F>
method as_method(F f)
{
    return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

using zov_test::console_capture;
using zov_test::patcher_fixture;

// What the test objects' "dsp64" and routines saw, in order.
std::vector<std::string> g_compiled;
// One line per "dsp64" call: the object's name and then the connection count of each port.
std::vector<std::string> g_counts;
// Raised by tgain_perform when it is called on an object that tgain_free has already marked.
long g_performs_after_free = 0;
// Set once an input and an output of the same call share a buffer; SetUp clears it.
bool g_aliased = false;

// "tgain~ NAME K [OUTLETS]": K times the sum of its inputs into each of its
// signal outlets; its first inlet and a second one are signal inlets.
struct t_tgain {
    // Must come first, since the engine's t_object pointer is cast back to t_tgain in
    // tgain_perform.
    t_zaudio_object z;
    t_symbol *name;
    double k;
    bool freed;
};

t_class *s_gain = nullptr;

// Sums all inputs sample by sample for each outlet in turn. The inputs are read again for the
// second outlet, which is why they must not share memory with the outputs: filling outlet 0 would
// change what outlet 1 adds up.
void tgain_perform(t_object *x, t_object *, double **ins, long numins, double **outs, long numouts, long frames, long,
                   void *)
{
    auto *g = reinterpret_cast<t_tgain *>(x);
    if (g->freed)
        ++g_performs_after_free;
    for (long i = 0; i < numins; ++i)
        for (long o = 0; o < numouts; ++o)
            if (ins[i] == outs[o])
                g_aliased = true;
    for (long o = 0; o < numouts; ++o)
        for (long s = 0; s < frames; ++s) {
            double sum = 0;
            for (long i = 0; i < numins; ++i)
                sum += ins[i][s];
            outs[o][s] = g->k * sum;
        }
}

// Records the call before adding the routine, so g_compiled shows the order in which the engine
// compiles.
void tgain_dsp64(t_tgain *x, t_object *chain, short *count, double, long, long)
{
    g_compiled.push_back(x->name->s_name);
    std::string counts = x->name->s_name;
    // count has one entry per port, inlets first. For "tgain~ d 1 3" that is 2 inlets, 3 signal
    // outlets and the control outlet, six numbers in all.
    const long n = inlet_count(x) + outlet_count(x);
    for (long i = 0; i < n; ++i)
        counts += " " + std::to_string(count[i]);
    g_counts.push_back(counts);
    dsp_add64(chain, &x->z.z_ob, tgain_perform, 0, nullptr);
}

// Missing arguments fall back to the name "?", a factor of 1 and one signal outlet.
void *tgain_new(t_symbol *, long ac, t_atom *av)
{
    auto *x = static_cast<t_tgain *>(object_alloc(s_gain));
    x->name = ac > 0 ? atom_getsym(av) : gensym("?");
    x->k = ac > 1 ? atom_getfloat(av + 1) : 1.0;
    x->freed = false;
    z_dsp_setup(&x->z, 2);
    // Outlets are made right to left: a control outlet on the right, after
    // the signals, whose count is always 0.
    outlet_new(x, "bang");
    // The control outlet is not part of this number. It takes the index after the last signal
    // outlet: 3 for an object with three of them.
    const long outlets = ac > 2 ? static_cast<long>(atom_getlong(av + 2)) : 1;
    for (long o = 0; o < outlets; ++o)
        outlet_new(x, "signal");
    return x;
}

// The mark is what tgain_perform looks at, so a call that still arrives after the free is counted.
void tgain_free(t_tgain *x)
{
    z_dsp_free(&x->z);
    x->freed = true;
}

// "tfsink": records the floats it receives.
std::vector<double> g_floats;

// SetUp does not clear g_floats; a test that reads it has to empty it first.
void tfsink_float(t_object *, double f)
{
    g_floats.push_back(f);
}

t_class *s_sink = nullptr;

void *tfsink_new(t_symbol *, long, t_atom *)
{
    return object_alloc(s_sink);
}

// Classes stay registered for the life of the process while SetUp runs for each test, so a set
// s_gain means the work is done.
void register_classes()
{
    if (s_gain)
        return;
    z_sysinit(0);
    zovaudio_offline_register_testclasses();
    jnewobj_initclass();
    t_class *c = class_new("tgain~", as_method(tgain_new),
                           as_method(tgain_free), sizeof(t_tgain), nullptr,
                           ATOM_VARARGS, 0);
    // The method is in place before the class is prepared for signals and registered, so no box
    // can be made from a half-built class.
    class_addmethod(c, as_method(tgain_dsp64), "dsp64", ATOM_PRIVATE, 0);
    class_dspinit(c);
    class_register(gensym("box"), c);
    s_gain = c;
    s_sink = class_new("tfsink", as_method(tfsink_new), nullptr, sizeof(t_object), nullptr, ATOM_VARARGS, 0);
    class_addmethod(s_sink, as_method(tfsink_float), "float", ATOM_FLOAT, 0);
    class_register(gensym("box"), s_sink);
}

// Small enough to compare whole vectors; a call of render() covers exactly one.
constexpr long kVs = 8;

class engine_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The classes, and with them z_sysinit, come before the device is opened.
        register_classes();
        ASSERT_EQ(zovaudio_offline_open(48000, kVs, 2, 2), 0);
        g_compiled.clear();
        g_counts.clear();
        g_performs_after_free = 0;
        g_aliased = false;
    }
    // Runs before the fixture's members are destroyed, so audio has stopped by the time the
    // patcher goes.
    void TearDown() override { zovaudio_stop(); }

    t_object *box(const std::string &text)
    {
        // The text is set between double quotes in the format, so it must not contain any itself.
        return newobject_sprintf(p.patcher(), "@zovclass newobj @text \"%s\" @patching_rect 0 0 80 20", text.c_str());
    }
    // Outlets and inlets count from 0, unlike the channel numbers given to dac~.
    void connect(t_object *from, long outlet, t_object *to, long inlet)
    {
        t_atom av[4];
        atom_setobj(av, from);
        atom_setlong(av + 1, outlet);
        atom_setobj(av + 2, to);
        atom_setlong(av + 3, inlet);
        t_atom rv;
        object_method_typed(p.patcher(), gensym("connect"), 4, av, &rv);
    }
    // One vector of the ramp 1, 2, 3 ... on input 1 and 100, 200 ... on
    // input 2; the two outputs.
    std::vector<std::vector<double>> render()
    {
        // The second input is 100 times the first, so a result shows which inputs went into it:
        // factor 1, 100 or, for both, 101.
        std::vector<double> in1(kVs), in2(kVs);
        for (long i = 0; i < kVs; ++i) {
            in1[static_cast<size_t>(i)] = static_cast<double>(i + 1);
            in2[static_cast<size_t>(i)] = 100.0 * static_cast<double>(i + 1);
        }
        // Filled with -1 so that a channel the engine never writes does not pass for silence.
        std::vector<std::vector<double>> out(2, std::vector<double>(kVs, -1.0));
        const double *ins[] = {in1.data(), in2.data()};
        double *outs[] = {out[0].data(), out[1].data()};
        EXPECT_EQ(zovaudio_offline_render(ins, outs, kVs), kVs);
        return out;
    }
    static std::vector<double> ramp(double k)
    {
        std::vector<double> v(kVs);
        for (long i = 0; i < kVs; ++i)
            v[static_cast<size_t>(i)] = k * static_cast<double>(i + 1);
        return v;
    }

    patcher_fixture p;
};

TEST_F(engine_test, a_chain_scales_sums_and_plays_into_the_channels_dac_names)
{
    struct row {
        const char *what;
        std::vector<double> left, right;
    };
    t_object *in1 = box("zovtest.in~ 1"), *in2 = box("zovtest.in~ 2");
    t_object *half = box("tgain~ half 0.5"), *dac = box("dac~ 2 1");
    connect(in1, 0, half, 0);
    connect(in2, 0, half, 0); // two sources into one inlet are summed
    connect(half, 0, dac, 0); // dac~ 2 1: its first inlet plays on channel 2
    connect(in1, 0, dac, 1);
    zovaudio_start();
    std::vector<std::vector<double>> out = render();
    // Sample i is 0.5 * ((i + 1) + 100 * (i + 1)), so the vector runs from 50.5 to 404. These
    // values are exact in a double, which allows comparing with ==.
    std::vector<double> summed = ramp(0.5 * 101.0);
    EXPECT_EQ(out[1], summed);
    EXPECT_EQ(out[0], ramp(1.0));
    EXPECT_FALSE(g_aliased);
}

TEST_F(engine_test, nothing_plays_before_start_or_after_stop)
{
    connect(box("zovtest.in~ 1"), 0, box("dac~"), 0);
    const std::vector<double> silence(kVs, 0.0);
    // Rendering while stopped still returns a full vector and writes zeros over the -1 that
    // render() put there.
    EXPECT_EQ(render()[0], silence);
    zovaudio_start();
    EXPECT_EQ(render()[0], ramp(1.0));
    zovaudio_stop();
    EXPECT_EQ(render()[0], silence);
}

TEST_F(engine_test, dsp64_runs_in_signal_order_with_ties_in_patcher_order_and_counts_per_port)
{
    // The patcher's box list holds a, b, c, d, against the signal flow
    // c -> b -> a and d -> a: a comes last, and of c and d, ready together,
    // c comes first, as b, ready after c, comes before d.
    t_object *d = box("tgain~ d 1 3"), *c = box("tgain~ c 1"), *b = box("tgain~ b 1"), *a = box("tgain~ a 1");
    std::vector<t_object *> listed;
    for (t_object *x = jpatcher_get_firstobject(p.patcher()); x; x = jbox_get_nextobject(x))
        listed.push_back(x);
    // The newest box comes first in the list, so creating d, c, b, a gives a, b, c, d. The
    // expected order rests on this, hence the ASSERT.
    ASSERT_EQ(listed, (std::vector<t_object *>{a, b, c, d}));
    connect(c, 0, b, 0);
    connect(b, 0, a, 1);
    // The second cord from the same outlet: c reports 2 connections on it.
    connect(c, 0, a, 0);
    // Adds to the cord from c, so the first inlet of a counts 2. Its second inlet counts 1, for b
    // alone, as the next cord carries no signal.
    connect(d, 2, a, 0);
    connect(d, 3, a, 1); // from d's control outlet: no signal, not counted
    zovaudio_start();
    EXPECT_EQ(g_compiled, (std::vector<std::string>{"c", "b", "d", "a"}));
    // Inlets first (two), then each outlet: the control outlet always 0.
    EXPECT_EQ(g_counts, (std::vector<std::string>{"c 0 0 2 0", "b 1 0 1 0", "d 0 0 0 0 1 0", "a 2 1 0 0"}));
}

TEST_F(engine_test, objects_on_a_signal_loop_get_no_dsp64_and_send_zeros_with_one_error)
{
    t_object *in = box("zovtest.in~ 1"), *x = box("tgain~ x 1"), *y = box("tgain~ y 1");
    t_object *after = box("tgain~ after 2"), *dac = box("dac~ 1");
    connect(in, 0, x, 0);
    connect(x, 0, y, 0);
    // Closes the loop x -> y -> x. The object "after" hangs on it but is not part of it, so it
    // still has to be compiled.
    connect(y, 0, x, 1);
    connect(y, 0, after, 0);
    connect(in, 0, after, 1);
    connect(after, 0, dac, 0);
    console_capture console;
    zovaudio_start();
    EXPECT_EQ(g_compiled, (std::vector<std::string>{"after"}));
    // after computes 2 * (0 + input), which is the ramp with factor 2.
    EXPECT_EQ(render()[0], ramp(2.0)); // the loop's share is silence
    std::vector<std::string> texts = console.texts();
    // The loop has two objects but gives one message, naming both by class. Counting this text
    // leaves other console lines out of the check.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), std::string("signal loop: tgain~ tgain~")), 1);
}

TEST_F(engine_test, a_dac_channel_past_the_last_is_silent_and_said_once_per_compile)
{
    // The device was opened with two outputs, so channel 3 does not exist; the inlet for channel 1
    // must still play.
    t_object *in = box("zovtest.in~ 1"), *dac = box("dac~ 3 1");
    connect(in, 0, dac, 0);
    connect(in, 0, dac, 1);
    console_capture console;
    zovaudio_start();
    EXPECT_EQ(render()[0], ramp(1.0));
    std::vector<std::string> texts = console.texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), std::string("no output channel 3")), 1);
}

TEST_F(engine_test, an_object_freed_while_audio_runs_is_never_called_again_and_the_rest_plays_on)
{
    t_object *in = box("zovtest.in~ 1"), *gone = box("tgain~ gone 3"), *dac = box("dac~ 1");
    connect(in, 0, gone, 0);
    connect(in, 0, dac, 0);
    zovaudio_start();
    EXPECT_EQ(render()[0], ramp(1.0));
    // No stop comes before this. gone feeds nothing, so the output must not change, and the next
    // render would show a routine still being called.
    object_free(gone);
    EXPECT_EQ(render()[0], ramp(1.0));
    EXPECT_EQ(g_performs_after_free, 0);
}

TEST_F(engine_test, a_new_cord_while_running_joins_the_chain_at_the_next_vector)
{
    t_object *in = box("zovtest.in~ 1"), *dac = box("dac~ 1");
    zovaudio_start();
    EXPECT_EQ(render()[0], std::vector<double>(kVs, 0.0));
    // Made without a restart; the very next render must already contain it.
    connect(in, 0, dac, 0);
    EXPECT_EQ(render()[0], ramp(1.0));
}

TEST_F(engine_test, snapshot_reports_the_last_sample_and_zero_before_any)
{
    t_object *in = box("zovtest.in~ 1"), *snap = box("snapshot~");
    t_object *sink = box("tfsink");
    connect(in, 0, snap, 0);
    connect(snap, 0, sink, 0);
    g_floats.clear();
    // The message goes to the object inside the box. Nothing has been played yet, so this bang
    // gives the 0.0 in the list.
    object_method(jbox_get_object(snap), gensym("bang"));
    zovaudio_start();
    render();
    object_method(jbox_get_object(snap), gensym("bang"));
    // The second value is the last sample of the ramp 1 to 8, not the first or a mean.
    EXPECT_EQ(g_floats, (std::vector<double>{0.0, static_cast<double>(kVs)}));
}

} // namespace

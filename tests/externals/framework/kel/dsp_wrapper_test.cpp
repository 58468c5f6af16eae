// The audio device wrapper in a patcher, rendered offline: its block built
// at each new rate with every value given again, queued values before the
// vector that follows, 5 ms ramps sample by sample, parameters driven by
// their inlet's signal, the ports of each shape, and its messages.
#include "externals/framework/kel/device_fixture.h"

#include "kel.h"

#include "zov/attr_args.h"
#include "zov/external.h"
#include "zov/inlet.h"
#include "zov/legacy.h"
#include "zov/object.h"
#include "zov/registration.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <limits>

namespace {

using zov_test::console_capture;
using zov_test::setter_call;

// Plays devices in a patcher and checks what their blocks receive by comparing the log with values
// and sample numbers worked out from the rate and the vector size. Many tests render one vector
// and read the log first, because the first set-up builds the block again and gives it every
// value; what is logged afterwards belongs to the test. Sample numbers count from the block's
// build, so at size 64 the second vector begins at @64. After the first set-up a ramped parameter
// moves towards a new value step by step, while a queued one arrives whole at the start of the
// next vector.
class dsp_wrapper_test : public zov_test::device_test {
protected:
    // Drops values and samples, for calls whose order is not fixed and which are sorted before the
    // comparison.
    static std::vector<std::string> names(const std::vector<setter_call> &calls)
    {
        std::vector<std::string> out;
        for (const setter_call &c : calls)
            out.push_back(c.name);
        return out;
    }
    // A stereo device set to gain 0 before its first set-up, started, its
    // first vector played and its log read.
    t_object *playing_at_no_gain(t_object *b)
    {
        t_object *device = object_of(b);
        // Before the first set-up a value jumps, so a ramp started later begins at exactly 0.
        object_attr_setfloat(device, gensym("gain"), 0.0);
        zovaudio_start();
        // One vector is over when this returns: at size 64 the next call is logged at @64, at size
        // 1 at @1.
        render(1);
        log(device);
        return device;
    }
};

TEST_F(dsp_wrapper_test, the_block_is_built_again_at_the_first_set_up_and_given_every_value)
{
    t_object *device = object_of(box("zovtest.kel.stereo~"));
    ASSERT_NE(device, nullptr);
    // The object has a block from its creation on. The build is the last line logged, so no setter
    // has run on that block yet.
    const auto made = log(device);
    ASSERT_FALSE(made.empty());
    EXPECT_EQ(lines({made.back()}), std::vector<std::string>{"build 44100 @0"});

    zovaudio_start();
    render(1);
    const auto first = log(device);
    // The new block, the ramped values at once, then the queue: the
    // defaults queued at construction in declaration order, then the
    // values the set-up applied again.
    ASSERT_EQ(first.size(), 12u) << testing::PrintToString(lines(first));
    // The build, three ramped values and four queued defaults make eight calls in a fixed order.
    EXPECT_EQ(lines({first.begin(), first.begin() + 8}),
              (std::vector<std::string>{"build 44100 @0", "mix 1 @0", "gain 0.5 @0", "drive 0.25 @0", "on 1 @0",
                                        "steps 4 @0", "shape 1 @0", "levels 0.25,0.75 @0"}));
    // The four values applied again bring the total to 12. They are sorted here, so the test does
    // not depend on the order in which the set-up applies them.
    auto again = names({first.begin() + 8, first.end()});
    std::sort(again.begin(), again.end());
    EXPECT_EQ(again, (std::vector<std::string>{"levels", "on", "shape", "steps"}));

    // A second set-up at the same rate builds nothing.
    zovaudio_stop();
    zovaudio_start();
    render(1);
    // The block that was kept still has its values, so not even those are given again.
    EXPECT_TRUE(log(device).empty());
}

TEST_F(dsp_wrapper_test, the_block_hook_runs_on_each_new_block_before_the_values_reach_it)
{
    t_object *device = object_of(box("zovtest.kel.mono~"));
    ASSERT_NE(device, nullptr);
    log(device);
    zovaudio_start();
    render(1);
    EXPECT_EQ(lines(log(device)), (std::vector<std::string>{"build 44100 @0", "hook 44100/64 @0", "gain 1 @0"}));
    zovaudio_stop();
    // Both the rate and the size change, so the hook's line shows that it sees the two new
    // numbers. The samples count from 0 again, because the block is new.
    open(48000, 32);
    zovaudio_start();
    render(1);
    EXPECT_EQ(lines(log(device)), (std::vector<std::string>{"build 48000 @0", "hook 48000/32 @0", "gain 1 @0"}));
}

TEST_F(dsp_wrapper_test, a_new_value_ramps_over_5_ms_giving_the_value_before_each_step)
{
    t_object *device = playing_at_no_gain(box("zovtest.kel.stereo~"));
    EXPECT_EQ(object_attr_getfloat(device, gensym("gain")), 0.0) << "set before the first set-up: a jump";
    object_attr_setfloat(device, gensym("gain"), 1.0);
    EXPECT_EQ(object_attr_getfloat(device, gensym("gain")), 1.0) << "the attribute reads the target";
    // These five vectors cover samples 64 to 383. The ramp ends at 64 + 219 = 283, inside the
    // fourth, which therefore still calls the setter for each sample; the fifth, at 320, finds the
    // ramp settled.
    render(5);
    const auto gain = only(log(device), "gain");
    // 0, 1/219, 2/219, ... from sample 64; 1 after 219 ticks; the rest of
    // that vector gives 1; the vector that finds it settled gives it once.
    ASSERT_EQ(gain.size(), 4u * 64u + 1u);
    // 5 ms at 44100 Hz are 220.5 samples, cut to 220, which leaves 219 steps from the first value
    // to the last.
    const double increment = 1.0 / 219.0;
    for (size_t k = 0; k < gain.size() - 1; ++k) {
        // Counted back from the target: k = 1 gives 1 - 218/219 = 1/219. k = 0 is the start value,
        // handed over before the first step is taken.
        const double expected = k == 0 ? 0.0 : (k >= 219 ? 1.0 : 1.0 - static_cast<double>(219 - k) * increment);
        EXPECT_NEAR(gain[k].number(), expected, 1e-15) << k;
        EXPECT_EQ(gain[k].sample, 64 + static_cast<long>(k)) << k;
    }
    EXPECT_EQ(gain.back().number(), 1.0);
    EXPECT_EQ(gain.back().sample, 320);
    render(1);
    EXPECT_TRUE(only(log(device), "gain").empty()) << "a settled value costs nothing per sample";
}

// Every ramp's last step falls on a vector's last sample at vector size 1:
// the vector that finds it settled gives the block the target.
TEST_F(dsp_wrapper_test, a_ramp_that_ends_with_a_vector_still_gives_the_target)
{
    open(44100, 1);
    t_object *device = playing_at_no_gain(box("zovtest.kel.stereo~"));
    object_attr_setfloat(device, gensym("gain"), 1.0);
    // One sample was played before, so the ramp's first call is at @1. 219 calls give 0 to
    // 218/219; the 220th, from the vector that finds no steps left, gives the target at @220, and
    // the remaining ten vectors add nothing.
    render(230);
    const auto gain = only(log(device), "gain");
    ASSERT_EQ(gain.size(), 220u);
    EXPECT_NEAR(gain[218].number(), 218.0 / 219.0, 1e-12);
    EXPECT_EQ(lines({gain.back()}), std::vector<std::string>{"gain 1 @220"});
}

TEST_F(dsp_wrapper_test, the_ramp_is_5_ms_at_each_rate)
{
    // The length is the rate times 0.005, cut to a whole number: 220.5 becomes 220, the other two
    // come out even.
    const struct {
        double rate;
        long length;
    } rows[] = {{44100, 220}, {48000, 240}, {96000, 480}};
    for (const auto &r : rows) {
        open(r.rate, 64);
        t_object *b = box("zovtest.kel.stereo~");
        t_object *device = playing_at_no_gain(b);
        object_attr_setfloat(device, gensym("gain"), 1.0);
        // Ten vectors are 640 samples, enough for the 480 that the longest ramp takes.
        render(10);
        const auto gain = only(log(device), "gain");
        long reached = -1;
        for (const setter_call &c : gain)
            if (c.number() == 1.0 && reached < 0)
                reached = c.sample;
        // The first call, at sample 64, gives the start value, so the target comes length - 1
        // samples after it: at 44100 Hz, 283 - 64 = 219.
        EXPECT_EQ(reached - 64, r.length - 1) << r.rate;
        zovaudio_stop();
        // The patcher lasts for the whole test, so each row's box has to go before the next row
        // makes its own.
        object_free(b);
    }
}

TEST_F(dsp_wrapper_test, a_value_set_while_ramping_ramps_again_from_the_value_reached)
{
    t_object *device = playing_at_no_gain(box("zovtest.kel.stereo~"));
    object_attr_setfloat(device, gensym("gain"), 1.0);
    // One vector leaves the ramp unfinished, with 219 - 64 = 155 steps still to go.
    render(1);
    log(device);
    object_attr_setfloat(device, gensym("gain"), 0.0);
    render(5);
    const auto gain = only(log(device), "gain");
    ASSERT_GE(gain.size(), 220u);
    // The first vector stepped 64 times: the value reached is 64/219.
    const double from = 64.0 / 219.0, increment = (0.0 - from) / 219.0;
    EXPECT_NEAR(gain[0].number(), from, 1e-12);
    EXPECT_NEAR(gain[1].number(), 0.0 - 218.0 * increment, 1e-12);
    // Compared exactly: the last value is the target itself and not a sum of steps, so no rounding
    // is left in it.
    EXPECT_EQ(gain[219].number(), 0.0);
    EXPECT_EQ(gain[219].sample, 128 + 219);

    log(device);
    object_attr_setfloat(device, gensym("gain"), 0.0);
    render(2);
    EXPECT_TRUE(only(log(device), "gain").empty()) << "the same value again starts no ramp";
}

TEST_F(dsp_wrapper_test, values_are_clamped_into_the_range)
{
    t_object *device = object_of(box("zovtest.kel.stereo~"));
    // The rows act on one device in turn. A value that is not a number fails every comparison, so
    // where it lands depends on how the clamp is written; for an attribute it becomes the low end.
    const struct {
        const char *name;
        double set;
        double expected;
    } rows[] = {{"gain", 2.0, 1.0},
                {"gain", -1.0, 0.0},
                {"gain", std::numeric_limits<double>::quiet_NaN(), 0.0},
                {"mix", 1.5, 1.0},
                {"mix", 0.25, 0.25},
                {"drive", 7.0, 1.0}};
    for (const auto &r : rows) {
        object_attr_setfloat(device, gensym(r.name), r.set);
        EXPECT_EQ(object_attr_getfloat(device, gensym(r.name)), r.expected) << r.name << " " << r.set;
    }
    // Read again after the row for drive: setting one parameter leaves another as it was.
    EXPECT_EQ(object_attr_getfloat(device, gensym("mix")), 0.25);
}

TEST_F(dsp_wrapper_test, a_list_element_that_is_not_a_number_becomes_the_low_end)
{
    t_object *device = object_of(box("zovtest.kel.stereo~"));
    zovaudio_start();
    render(1);
    log(device);
    t_atom levels[2];
    atom_setfloat(levels, std::numeric_limits<double>::quiet_NaN());
    atom_setfloat(levels + 1, 0.5);
    object_attr_setvalueof(device, gensym("levels"), 2, levels);
    // With a count of 0 and a null pointer the getter supplies the atoms itself, and the caller
    // has to free them.
    long ac = 0;
    t_atom *av = nullptr;
    object_attr_getvalueof(device, gensym("levels"), &ac, &av);
    ASSERT_EQ(ac, 2);
    EXPECT_EQ(atom_getfloat(av), 0.0);
    EXPECT_EQ(atom_getfloat(av + 1), 0.5);
    sysmem_freeptr(av);
    render(1);
    EXPECT_EQ(lines(log(device)), (std::vector<std::string>{"levels 0,0.5 @64"}));
}

TEST_F(dsp_wrapper_test, the_dry_wet_mix_is_added_without_being_declared)
{
    t_object *device = object_of(box("zovtest.kel.stereo~"));
    EXPECT_EQ(object_attr_getfloat(device, gensym("mix")), 1.0);
    // The label belongs to the attribute and not to the device, so the attribute object is fetched
    // and asked.
    t_object *mix = static_cast<t_object *>(object_attr_get(device, gensym("mix")));
    ASSERT_NE(mix, nullptr);
    EXPECT_STREQ(object_attr_getsym(mix, gensym("label"))->s_name, "Dry/wet");
}

TEST_F(dsp_wrapper_test, queued_values_reach_the_block_before_the_next_vector)
{
    t_object *device = object_of(box("zovtest.kel.stereo~"));
    zovaudio_start();
    render(1);
    log(device);
    console_capture console;
    object_attr_setlong(device, gensym("steps"), 20);
    object_attr_setlong(device, gensym("shape"), 2);
    object_attr_setlong(device, gensym("shape"), 5); // outside the names: ignored
    // A symbol is no number for a switch: the console says so, yet the attribute still becomes 0,
    // and that 0 is queued.
    object_attr_setsym(device, gensym("on"), gensym("loud"));
    t_atom levels[3];
    atom_setfloat(levels, -0.5);
    atom_setfloat(levels + 1, 0.5);
    atom_setfloat(levels + 2, 2.0);
    object_attr_setvalueof(device, gensym("levels"), 3, levels);
    // The attributes read their new values before any vector has handed them to the block; 20 is
    // already cut to the maximum of 8.
    EXPECT_EQ(object_attr_getlong(device, gensym("steps")), 8);
    EXPECT_EQ(object_attr_getlong(device, gensym("shape")), 2);
    EXPECT_EQ(object_attr_getlong(device, gensym("on")), 0);
    long ac = 0;
    t_atom *av = nullptr;
    object_attr_getvalueof(device, gensym("levels"), &ac, &av);
    ASSERT_EQ(ac, 3);
    EXPECT_EQ(atom_getfloat(av), 0.0);
    EXPECT_EQ(atom_getfloat(av + 1), 0.5);
    EXPECT_EQ(atom_getfloat(av + 2), 1.0);
    sysmem_freeptr(av);
    const auto texts = console.texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "loud: bad number"), texts.end());

    // Five sets give four calls, since the ignored shape 5 was never queued. They come in the
    // order they were set, all at the vector's first sample.
    render(1);
    EXPECT_EQ(lines(log(device)),
              (std::vector<std::string>{"steps 8 @64", "shape 2 @64", "on 0 @64", "levels 0,0.5,1 @64"}));
}

TEST_F(dsp_wrapper_test, an_enumeration_takes_its_labels_and_ignores_other_names)
{
    t_object *device = object_of(box("zovtest.kel.stereo~"));
    zovaudio_start();
    render(1);
    log(device);
    // A label is stored as its position in the enumeration: round reads 2, sine 0.
    object_attr_setsym(device, gensym("shape"), gensym("round"));
    EXPECT_EQ(object_attr_getlong(device, gensym("shape")), 2);
    object_attr_setsym(device, gensym("shape"), gensym("oval"));
    EXPECT_EQ(object_attr_getlong(device, gensym("shape")), 2);
    // Two sets of the same parameter wait in the queue together. They are not merged, so the block
    // gets 2 and then 0 at the same sample.
    object_attr_setsym(device, gensym("shape"), gensym("sine"));
    render(1);
    EXPECT_EQ(lines(log(device)), (std::vector<std::string>{"shape 2 @64", "shape 0 @64"}));
}

TEST_F(dsp_wrapper_test, set_attr_reaches_queued_parameters_by_name_only)
{
    t_object *device = object_of(box("zovtest.kel.stereo~"));
    zovaudio_start();
    render(1);
    log(device);
    // Sends a name, a value and a flag in one message. With the flag at 0 only the value read back
    // changes; with 1 the setter is queued too.
    const auto set = [&](const char *name, t_atom value, bool propagate) {
        t_atom av[3];
        atom_setsym(av, gensym(name));
        av[1] = value;
        atom_setlong(av + 2, propagate);
        object_method_typed(device, gensym("set_by_name"), 3, av, nullptr);
    };
    set("on", zov_test::long_atom(0), false);
    EXPECT_EQ(object_attr_getlong(device, gensym("on")), 0) << "the cache changed";
    set("gain", zov_test::float_atom(0.1), true);
    set("nothing", zov_test::long_atom(1), true);
    // gain is ramped and not queued, so its 0.1 was not taken, and the unknown name passed without
    // effect.
    EXPECT_EQ(object_attr_getfloat(device, gensym("gain")), 0.5);
    render(1);
    EXPECT_TRUE(log(device).empty()) << "nothing queued";

    set("shape", zov_test::long_atom(0), true);
    render(1);
    EXPECT_EQ(lines(log(device)), std::vector<std::string>{"shape 0 @128"});
    console_capture console;
    set("steps", zov_test::long_atom(1), true); // a bool for an integer
    // The mismatch ends as a console line; no exception gets out to the sender of the message.
    EXPECT_EQ(console.texts(), std::vector<std::string>{"bad type"});
}

TEST_F(dsp_wrapper_test, a_parameter_with_an_inlet_follows_its_signal_clamped)
{
    t_object *in = box("zovtest.in~ 3"), *b = box("zovtest.kel.stereo~");
    t_object *device = object_of(b);
    // Inlets 0 and 1 carry the audio, so drive has inlet 2. Its source plays the third input
    // channel, which is why render below gets two empty channels first.
    connect(in, 0, b, 2);
    zovaudio_start();
    std::vector<double> signal(128, 0.5);
    signal[0] = -0.5;
    signal[1] = 0.3;
    signal[2] = 1.5;
    signal[127] = 0.75;
    render(2, {{}, {}, signal});
    // Runs deferred work before the disabled state is read.
    sched_dequeue();
    // The attribute is disabled while a signal drives it, and enabled again once the cord is gone.
    EXPECT_EQ(object_attr_getdisabled(device, gensym("drive")), 1);
    const auto drive = only(log(device), "drive");
    // The value at the set-up, then from the first vector one call per
    // sample with the signal clamped into the range.
    ASSERT_EQ(drive.size(), 1u + 128u);
    EXPECT_EQ(drive[0].number(), 0.25);
    // The samples -0.5, 0.3, 1.5 and 0.5 arrive as 0, 0.3, 1 and 0.5; written with 17 digits, 0.3
    // reads 0.29999999999999999. The call from the set-up has sample 0 as well, so it is skipped
    // by position and not by number.
    EXPECT_EQ(lines({drive.begin() + 1, drive.begin() + 5}),
              (std::vector<std::string>{"drive 0 @0", "drive 0.29999999999999999 @1", "drive 1 @2", "drive 0.5 @3"}));
    EXPECT_EQ(drive.back().number(), 0.75);
    EXPECT_EQ(object_attr_getfloat(device, gensym("drive")), 0.75);

    zovaudio_stop();
    // Freeing the source takes its cord along, so the next start finds the inlet without a signal.
    object_free(in);
    zovaudio_start();
    render(2);
    sched_dequeue();
    EXPECT_EQ(object_attr_getdisabled(device, gensym("drive")), 0);
    EXPECT_EQ(object_attr_getfloat(device, gensym("drive")), 0.75) << "the last signal value stays";
}

TEST_F(dsp_wrapper_test, a_number_at_a_parameter_inlet_jumps_before_the_first_set_up_and_ramps_after)
{
    t_object *device = object_of(box("zovtest.kel.stereo~"));
    send_float(device, 2, 0.5);
    EXPECT_EQ(object_attr_getfloat(device, gensym("drive")), 0.5);
    zovaudio_start();
    render(1);
    // The very first call already gives 0.5: a number sent before the first set-up leaves no ramp
    // to run.
    EXPECT_EQ(only(log(device), "drive")[0].number(), 0.5);
    send_float(device, 2, 1.0);
    send_float(device, 0, 0.1); // a signal inlet without a parameter
    t_atom one;
    atom_setlong(&one, 0);
    // This int 0 replaces the 1.0 before any vector has played, so the ramp goes straight from 0.5
    // to 0, by 0.5/219 a step.
    typedmess(inlet_nth(device, 2), gensym("int"), 1, &one);
    EXPECT_EQ(object_attr_getfloat(device, gensym("drive")), 0.0);
    render(5);
    const auto drive = only(log(device), "drive");
    ASSERT_EQ(drive.size(), 4u * 64u + 1u);
    EXPECT_EQ(drive[0].number(), 0.5);
    EXPECT_NEAR(drive[1].number(), 0.5 - 0.5 / 219.0, 1e-12);
    EXPECT_EQ(drive[219].number(), 0.0);
    // The float sent to inlet 0 touched no parameter: gain still has its default.
    EXPECT_EQ(object_attr_getfloat(device, gensym("gain")), 0.5);
}

// Hears an object's "attr_modified" notices, with the value the attribute
// reads as each arrives.
class attr_listener {
public:
    attr_listener(t_object *watched, const char *name) : m_watched(watched), m_name(gensym(name))
    {
        // The engine class is registered by the static's initialiser, so once, when the first
        // listener is made; later listeners share it.
        static t_class *c = [] {
            t_class *k = class_new("kel_attr_listener", nullptr, nullptr, sizeof(listener_ob), nullptr, 0);
            class_addmethod(k, reinterpret_cast<method>(reinterpret_cast<void (*)()>(&notify)), "notify", ATOM_PRIVATE, 0);
            class_register(gensym("nobox"), k);
            return k;
        }();
        m_ob = static_cast<listener_ob *>(object_alloc(c));
        // Set before attaching, because notify follows this pointer without testing it and may be
        // called as soon as the object is attached.
        m_ob->owner = this;
        object_attach_byptr_register(m_ob, m_watched, gensym("box"));
    }
    ~attr_listener()
    {
        // Detached before it is freed, so no notice can arrive at an object that is gone.
        object_detach_byptr(m_ob, m_watched);
        object_free(m_ob);
    }
    // The engine object points back at this listener, and the destructor frees that object. A copy
    // would hear nothing and free it a second time.
    attr_listener(const attr_listener &) = delete;
    attr_listener &operator=(const attr_listener &) = delete;

    // The values read at each notice about the watched attribute since the
    // last call; a notice about another attribute reads "other".
    std::vector<std::string> take()
    {
        std::vector<std::string> out;
        // Swapping hands out the notices and empties the list in one step, so each is reported
        // once.
        out.swap(m_heard);
        return out;
    }

private:
    struct listener_ob {
        // Has to stay the first member: the engine handles a pointer to the whole struct as a
        // t_object.
        t_object ob;
        attr_listener *owner;
    };
    static void *notify(listener_ob *x, t_symbol *, t_symbol *msg, void *, void *data)
    {
        attr_listener &l = *x->owner;
        if (msg != gensym("attr_modified"))
            return nullptr;
        // The notice carries the attribute object that changed, and comparing it with the watched
        // one tells the two cases apart.
        if (data != object_attr_get(l.m_watched, l.m_name))
            l.m_heard.push_back("other");
        else
            {
            char value[32];
            // Reading here, while the notice is being delivered, shows whether the new value is in
            // place by then. A value set only afterwards would be recorded as the old one.
            std::snprintf(value, sizeof value, "%.17g", object_attr_getfloat(l.m_watched, l.m_name));
            l.m_heard.push_back(value);
        }
        return nullptr;
    }
    t_object *m_watched;
    t_symbol *m_name;
    listener_ob *m_ob = nullptr;
    std::vector<std::string> m_heard;
};

// A number at a parameter's inlet bypasses the attribute's setter, so the
// wrapper tells the attribute's listeners itself, once the value is in.
TEST_F(dsp_wrapper_test, a_number_at_a_parameter_inlet_tells_the_attribute_listeners)
{
    t_object *device = object_of(box("zovtest.kel.stereo~"));
    zovaudio_start();
    render(1);
    // Attached after the first vector, so notices from the start of the engine are not among those
    // compared.
    attr_listener heard(device, "drive");
    const struct {
        long inlet;
        double sent;
        std::vector<std::string> expected;
    } rows[] = {
        {2, 0.75, {"0.75"}},
        {2, 3.0, {"1"}},  // clamped to the maximum
        {2, -2.0, {"0"}}, // and to the minimum
        {2, std::numeric_limits<double>::quiet_NaN(), {"0"}}, // not a number: the minimum
        {2, 0.5, {"0.5"}},
        {0, 0.25, {}}, // no parameter at that inlet
        {1, 0.25, {}},
    };
    for (const auto &r : rows) {
        send_float(device, r.inlet, r.sent);
        // take empties the list after each row. An empty expectation means no notice at all, not
        // even one marked other.
        EXPECT_EQ(heard.take(), r.expected) << r.inlet << " " << r.sent;
    }
    EXPECT_EQ(object_attr_getfloat(device, gensym("drive")), 0.5);
    t_atom one;
    atom_setlong(&one, 1);
    typedmess(inlet_nth(device, 2), gensym("int"), 1, &one);
    EXPECT_EQ(heard.take(), std::vector<std::string>{"1"}) << "an int is a number too";
}

// Without audio inputs the parameters' inlets come first: each number
// touches the attribute of its own inlet only.
TEST_F(dsp_wrapper_test, a_number_touches_the_attribute_of_the_inlet_it_arrives_at)
{
    t_object *device = object_of(box("zovtest.kel.generator~"));
    attr_listener level(device, "level");
    send_float(device, 0, -0.25);
    EXPECT_EQ(level.take(), std::vector<std::string>{"-0.25"});
    send_float(device, 1, 0.5);
    // The listener is attached to the whole device, so it hears about tone too; what matters is
    // that level is not reported a second time.
    EXPECT_EQ(level.take(), std::vector<std::string>{"other"}) << "the tone's inlet";
    EXPECT_EQ(object_attr_getfloat(device, gensym("tone")), 0.5);
    EXPECT_EQ(object_attr_getfloat(device, gensym("level")), -0.25);
}

// Through the signal inlet a sample that is not a number gives the
// maximum, where the attribute and "number" give the minimum.
TEST_F(dsp_wrapper_test, a_signal_sample_that_is_not_a_number_drives_its_parameter_to_the_maximum)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const struct {
        double sample;
        double expected;
    } rows[] = {{nan, 1.0}, {-nan, 1.0}, {inf, 1.0}, {-inf, 0.0}, {1.5, 1.0}, {-0.5, 0.0},
                {0.0, 0.0}, {1.0, 1.0},  {0.4, 0.4}, {nan, 1.0}};
    t_object *in = box("zovtest.in~ 3"), *b = box("zovtest.kel.stereo~");
    t_object *device = object_of(b);
    connect(in, 0, b, 2);
    zovaudio_start();
    render(1);
    log(device);
    // The ten rows fill the end of the vector, after 54 samples of 0.5. The last row is again not
    // a number, so the value the attribute keeps is the maximum.
    std::vector<double> signal(64, 0.5);
    for (size_t i = 0; i < std::size(rows); ++i)
        signal[64 - std::size(rows) + i] = rows[i].sample;
    render(1, {{}, {}, signal});
    const auto drive = only(log(device), "drive");
    ASSERT_EQ(drive.size(), 64u);
    for (size_t i = 0; i < std::size(rows); ++i) {
        const setter_call &c = drive[64 - std::size(rows) + i];
        EXPECT_EQ(c.number(), rows[i].expected) << rows[i].sample;
        // This vector covers samples 64 to 127: row 0 sits at index 54, which is sample 118, or
        // 128 - 10.
        EXPECT_EQ(c.sample, 128 - static_cast<long>(std::size(rows) - i)) << rows[i].sample;
    }
    EXPECT_EQ(object_attr_getfloat(device, gensym("drive")), 1.0) << "the attribute reads the last, a maximum";
}

TEST_F(dsp_wrapper_test, creation_arguments_set_the_parameters_with_inlets_in_order)
{
    // The arguments go to the parameters in the order of their inlets: 0.2 to level, 3 to tone,
    // whose maximum is 1.
    t_object *device = object_of(box("zovtest.kel.generator~ 0.2 3"));
    EXPECT_EQ(object_attr_getfloat(device, gensym("level")), 0.2);
    EXPECT_EQ(object_attr_getfloat(device, gensym("tone")), 1.0) << "clamped like an attribute value";
}

TEST_F(dsp_wrapper_test, each_shape_makes_its_ports_and_ticks_its_block)
{
    const struct {
        const char *text;
        std::vector<std::string> inlets;
        std::vector<std::string> outlets;
    } rows[] = {
        {"zovtest.kel.stereo~", {"left channel", "right channel", "Drive"}, {"left channel", "right channel"}},
        {"zovtest.kel.generator~", {"Level", "Tone"}, {"left channel", "right channel"}},
        {"zovtest.kel.mono~", {"mono channel", "Gain"}, {"mono channel"}},
    };
    for (const auto &r : rows) {
        t_object *device = object_of(box(r.text));
        ASSERT_NE(device, nullptr) << r.text;
        EXPECT_EQ(inlet_count(device), static_cast<long>(r.inlets.size())) << r.text;
        // assist takes 1 for an inlet and 2 for an outlet and writes the port's text into the
        // buffer, which starts empty so that a missing answer shows.
        for (long kind : {1L, 2L}) {
            const auto &expected = kind == 1 ? r.inlets : r.outlets;
            for (size_t i = 0; i < expected.size(); ++i) {
                char text[256] = "";
                object_method(device, gensym("assist"), nullptr, kind, static_cast<long>(i), text);
                EXPECT_EQ(std::string(text), expected[i]) << r.text << " " << kind << " " << i;
            }
        }
    }
}

TEST_F(dsp_wrapper_test, stereo_blocks_take_left_and_right_apart)
{
    t_object *l = box("zovtest.in~ 1"), *r = box("zovtest.in~ 2"), *b = box("zovtest.kel.stereo~"),
             *dac = box("dac~ 1 2");
    connect(l, 0, b, 0);
    connect(r, 0, b, 1);
    connect(b, 0, dac, 0);
    connect(b, 1, dac, 1);
    t_object *device = object_of(b);
    // Set before the engine starts, so it jumps to 0.5 and the whole vector is mixed evenly, with
    // no ramp in it.
    object_attr_setfloat(device, gensym("mix"), 0.5);
    zovaudio_start();
    std::vector<double> left(64), right(64);
    for (size_t i = 0; i < 64; ++i) {
        left[i] = 0.01 * static_cast<double>(i);
        right[i] = -0.5;
    }
    const auto out = render(1, {left, right});
    for (size_t i = 0; i < 64; ++i) {
        // 0.5 of g x (g 0.5) and 0.5 of x, in single precision.
        const float l_expected = static_cast<float>(left[i]) * 0.5f * 0.5f + static_cast<float>(left[i]) * 0.5f;
        // An exact comparison works because the expected value is computed in float as well, and
        // converted to double only at the end.
        EXPECT_EQ(out[0][i], static_cast<double>(l_expected)) << i;
        // Wet -0.5 x 0.5 x 0.5 = -0.125 and dry -0.5 x 0.5 = -0.25 add up to -0.375, which a float
        // holds exactly.
        EXPECT_EQ(out[1][i], -0.375) << i;
    }
}

TEST_F(dsp_wrapper_test, generators_write_left_to_the_first_output_and_one_in_one_out_scales)
{
    t_object *g = box("zovtest.kel.generator~"), *in = box("zovtest.in~ 1"), *m = box("zovtest.kel.mono~"),
             *dac = box("dac~ 1 2");
    connect(g, 0, dac, 0);
    connect(g, 1, dac, 1);
    // The mono device gets its input now but stays off the outputs for the first render, which
    // should carry the generator alone.
    connect(in, 0, m, 0);
    object_attr_setfloat(object_of(m), gensym("gain"), 2.0);
    zovaudio_start();
    auto out = render(1);
    EXPECT_EQ(out[0][10], 0.5);
    EXPECT_EQ(out[1][10], -0.5);
    zovaudio_stop();
    // The generator has to go before the mono device takes over output 1, or the two would be
    // summed there. What remains is 0.25 x 2 = 0.5.
    object_free(g);
    connect(m, 0, dac, 0);
    zovaudio_start();
    out = render(1, {std::vector<double>(64, 0.25)});
    EXPECT_EQ(out[0][10], 0.5);
}

TEST_F(dsp_wrapper_test, reset_runs_at_the_start_of_the_next_vector_and_only_with_a_block_reset)
{
    t_object *device = object_of(box("zovtest.kel.stereo~"));
    zovaudio_start();
    render(1);
    log(device);
    object_method_typed(device, gensym("reset"), 0, nullptr, nullptr);
    object_attr_setlong(device, gensym("steps"), 3);
    // Neither the reset nor the new value has reached the block: both wait for a vector to run.
    EXPECT_TRUE(log(device).empty());
    render(1);
    EXPECT_EQ(lines(log(device)), (std::vector<std::string>{"reset - @64", "steps 3 @64"}));

    // The mono block has no reset of its own, so its device does not know the message and the
    // engine answers for it.
    t_object *mono = object_of(box("zovtest.kel.mono~"));
    console_capture console;
    object_method_typed(mono, gensym("reset"), 0, nullptr, nullptr);
    EXPECT_EQ(console.texts(), std::vector<std::string>{"doesn't understand \"reset\""});
}

TEST_F(dsp_wrapper_test, engines_older_than_9_are_refused)
{
    // The version is set for the whole process, so it is kept here and put back at the end for the
    // tests that follow.
    const long ours = zovversion();
    // Versions are compared in hexadecimal steps: 0x08FF is the last one refused, 0x0900 the first
    // one accepted.
    const struct {
        long version;
        bool made;
    } rows[] = {{0x08FF, false}, {0x0800, false}, {0x0900, true}, {0x0909, true}};
    for (const auto &r : rows) {
        zovversion_set(r.version);
        console_capture console;
        t_object *x = make("zovtest.kel.mono~");
        EXPECT_EQ(x != nullptr, r.made) << std::hex << r.version;
        if (!r.made) {
            EXPECT_EQ(console.texts(), std::vector<std::string>{"Kelmara DSP objects require Zov 9 or later"});
        }
        if (x)
            object_free(x);
    }
    zovversion_set(ours);
}

TEST_F(dsp_wrapper_test, a_name_declared_twice_refuses_the_object)
{
    console_capture console;
    // The argument twice makes this device declare steps a second time, and creation then gives
    // null instead of a half-made object.
    EXPECT_EQ(make("zovtest.kel.stereo~", {zov_test::sym_atom("twice")}), nullptr);
    const auto texts = console.texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "parameter steps declared twice"), texts.end());
}

// A block that cannot be built at a new rate keeps the object out of the
// chain, and every later set-up at that rate tries again.
TEST_F(dsp_wrapper_test, a_block_that_fails_at_a_new_rate_is_tried_again_at_the_next_set_up)
{
    t_object *device = object_of(box("zovtest.kel.stereo~"));
    zovaudio_start();
    render(1);
    zovaudio_stop();
    log(device);
    open(11025, 64);
    // Two starts, each of which must post the message. If a failed set-up kept the new rate as
    // done, the second start would find nothing to build and stay silent.
    for (int attempt = 0; attempt < 2; ++attempt) {
        console_capture console;
        zovaudio_start();
        render(1);
        zovaudio_stop();
        EXPECT_EQ(console.texts(), std::vector<std::string>{"stereo block: no memory at this rate"}) << attempt;
    }
    EXPECT_TRUE(log(device).empty()) << "the old block never ran at the new rate";
    // Back at the rate it was built for, the old block plays on.
    open(44100, 64);
    zovaudio_start();
    render(1);
    zovaudio_stop();
    // No build and no values are logged: the block still matches this rate, and the failed
    // attempts have not replaced it.
    EXPECT_TRUE(log(device).empty());
    // Going back to the failing rate after a good run has to try the build once more, and post
    // again.
    open(11025, 64);
    console_capture console;
    zovaudio_start();
    render(1);
    EXPECT_EQ(console.texts(), std::vector<std::string>{"stereo block: no memory at this rate"});
}

TEST_F(dsp_wrapper_test, device_bundles_count_note_ids_on_the_process_counter)
{
    t_object *devices[] = {object_of(box("zovtest.kel.mono~")), object_of(box("zovtest.kel.generator~"))};
    // The counter comes as a void pointer, so the cast must name exactly the type the counter has.
    auto &counter = *static_cast<std::atomic<std::uint64_t> *>(zov_note_id_counter());
    std::vector<std::string> ids, expected;
    for (t_object *device : devices) {
        console_capture console;
        // Read before the message is sent: the device is expected to use this number as its id and
        // move the counter on by one.
        expected.push_back(std::to_string(counter.load()));
        object_method_typed(device, gensym("note_id"), 0, nullptr, nullptr);
        ids.push_back(console.texts().at(0));
    }
    EXPECT_EQ(ids, expected);
    // Two different devices get consecutive ids, which holds only if both draw from one counter.
    EXPECT_EQ(std::stoull(ids[1]), std::stoull(ids[0]) + 1);
}

// A device made in the test itself, without an engine record, so that its
// audio operator can be called with any frame count.
struct counting_block {
    explicit counting_block(float) {}
    // Adding 1 sets a processed sample apart from its input and from the -1 the output starts
    // with.
    float tick(float x) { return x + 1.0f; }
    void setSteps(int v) { steps.push_back(v); }
    std::vector<int> steps;
};

class local_device : public orv::kel::dsp_wrapper<local_device, counting_block, 1, 1> {
public:
    local_device() : dsp_wrapper(44100.0f)
    {
        add_attribute(orv::kel::info{"steps", "Steps", "Counts"}, 2, {1, 8}, [this](int32_t v) { block().setSteps(v); });
        add_io();
    }
    void setup()
    {
        // Announces vectors of four samples, then calls the set-up message by hand, since no
        // engine start does it for this device.
        set_signal_parameters(44100.0, 4);
        (*messages().at("dspsetup"))(orv::min::atoms{}, -1);
    }
};

TEST_F(dsp_wrapper_test, a_vector_of_no_frames_flushes_the_queue_and_writes_nothing)
{
    local_device d;
    d.setup();
    double in[4] = {1, 2, 3, 4}, out[4] = {-1, -1, -1, -1};
    double *ins[] = {in}, *outs[] = {out};
    // No frames: the audio loop has nothing to do, but the values waiting in the queue must still
    // reach the block.
    d(orv::min::audio_bundle{ins, 1, 0}, orv::min::audio_bundle{outs, 1, 0});
    EXPECT_EQ(d.block().steps, (std::vector<int>{2, 2})) << "the default queued at construction, then again at the set-up";
    EXPECT_EQ(out[0], -1.0);
    // Setting the attribute only queues the 5; the block gets it at the start of the next call.
    d.attributes().at("steps")->set(orv::min::atoms{orv::min::make_atom(5)}, false, false);
    d(orv::min::audio_bundle{ins, 1, 4}, orv::min::audio_bundle{outs, 1, 4});
    EXPECT_EQ(d.block().steps, (std::vector<int>{2, 2, 5}));
    // The last input sample, 4, plus the block's 1.
    EXPECT_EQ(out[3], 5.0);
}

} // namespace

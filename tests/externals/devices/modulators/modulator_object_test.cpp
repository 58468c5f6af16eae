// The six modulator objects loaded by name: ports, attributes and
// reference pages from one table; the Euclidean default, the alternate
// levels, signal and message inlets, transformer kinds, "reset" and a new
// rate, rendered offline at 44.1 and 48 kHz against the shapes' formulas.
#include "externals/devices/modulators/modulators_fixture.h"

#include "support/console_capture.h"
#include "zov/legacy.h"

#include <cmath>
#include <vector>

namespace {

using zov_test::modulator_objects;

// One of an object's two own attributes: its name, the label that is also its inlet's assist text,
// its limits and its default.
struct macro_row {
    const char *name, *title;
    double low, high, value;
};
// The two macros are in inlet order: m1 belongs to inlet 2 and m2 to inlet 3, after frequency and
// phase.
struct modulator_row {
    const char *name, *description;
    macro_row m1, m2;
};

// Only the alternate object has macros from -1 to 1 with defaults at the two ends; the others run
// from 0 to 1 and start at 0.
const modulator_row k_modulators[] = {
    {"kel.dsp.alternate~", "A modulator that alternates between two values.", {"l1", "L1", -1, 1, -1},
     {"l2", "L2", -1, 1, 1}},
    {"kel.dsp.modulator~", "A modulator that morphs between basic shapes.", {"shape", "Shape", 0, 1, 0},
     {"fold", "Fold", 0, 1, 0}},
    {"kel.dsp.euclid~",
     "A modulator that produces a sequence of decreasing ramps with onsets distributed according to the Euclidean "
     "rhythm algorithm.",
     {"steps", "Steps", 0, 1, 0}, {"pulses", "Pulses", 0, 1, 0}},
    {"kel.dsp.pulsate~", "A modulator that emits random pulses.", {"chance", "Chance", 0, 1, 0},
     {"length", "Length", 0, 1, 0}},
    {"kel.dsp.ramp~", "A ramp modulation source.", {"shape", "Shape", 0, 1, 0}, {"slope", "Slope", 0, 1, 0}},
    {"kel.dsp.wander~", "A modulator that ramps between random levels.", {"morph", "Morph", 0, 1, 0},
     {"step", "Step", 0, 1, 0}},
};

// Adds the reference phases to the shared fixture, so that rendered output can be compared sample
// by sample.
class modulator_object : public modulator_objects {
protected:
    // The phases the block accumulates in float from 0.
    static std::vector<float> phases(double rate, double f, size_t n, float from = 0)
    {
        std::vector<float> out;
        float p = from;
        // The step is computed in float from float operands, because a double step would drift
        // away from the rendered phase. A start other than 0 serves the phase message test.
        const float inc = static_cast<float>(f) / static_cast<float>(rate);
        for (size_t i = 0; i < n; ++i) {
            out.push_back(p);
            p += inc;
            if (p >= 1.0f)
                p -= 1.0f;
        }
        return out;
    }
};

TEST_F(modulator_object, have_their_ports_attributes_and_reference_pages)
{
    for (const modulator_row &d : k_modulators) {
        SCOPED_TRACE(d.name);
        // The capture opens before the box is made, so anything printed while the object loads is
        // seen too.
        zov_test::console_capture console;
        t_object *o = object_of(box(d.name));
        ASSERT_NE(o, nullptr);
        EXPECT_TRUE(console.texts().empty());
        ASSERT_EQ(inlet_count(o), 4);
        EXPECT_EQ(assist(o, 1, 0), "Frequency");
        EXPECT_EQ(assist(o, 1, 1), "Phase");
        EXPECT_EQ(assist(o, 1, 2), d.m1.title);
        EXPECT_EQ(assist(o, 1, 3), d.m2.title);
        ASSERT_EQ(outlet_count(o), 2);
        EXPECT_EQ(assist(o, 2, 0), "Modulator signal");
        EXPECT_EQ(assist(o, 2, 1), "Transformed modulator");
        EXPECT_EQ(refpage_name(o), d.name);

        // Four attributes shared by all six objects, then the two that belong to the row's own
        // object.
        const struct {
            const char *name, *label;
            double value, low, high;
        } rows[] = {
            {"frequency", "Frequency", 1, 0.01, 200}, {"phase", "Phase", 0, 0, 1}, {"fx1", "FX 1", 0, 0, 1},
            {"fx2", "FX 2", 0, 0, 1}, {d.m1.name, d.m1.title, d.m1.value, d.m1.low, d.m1.high},
            {d.m2.name, d.m2.title, d.m2.value, d.m2.low, d.m2.high},
        };
        for (const auto &r : rows) {
            // The default has to be read before the two writes below. Those go far outside the
            // range and must end at its limits: 1000 leaves frequency at 200, and -1000 leaves it
            // at 0.01.
            EXPECT_EQ(get(o, r.name), r.value) << r.name;
            EXPECT_EQ(label_of(o, r.name), r.label) << r.name;
            EXPECT_EQ(category_of(o, r.name), "(none)") << r.name;
            set(o, r.name, 1000);
            EXPECT_EQ(get(o, r.name), r.high) << r.name;
            set(o, r.name, -1000);
            EXPECT_EQ(get(o, r.name), r.low) << r.name;
        }
        EXPECT_EQ(object_attr_getlong(o, gensym("fx1_type")), 2);
        EXPECT_EQ(object_attr_getlong(o, gensym("fx2_type")), 11);
        EXPECT_EQ(label_of(o, "fx1_type"), "FX 1 type");
        EXPECT_EQ(label_of(o, "fx2_type"), "FX 2 type");
        EXPECT_NE(object_getmethod(o, gensym("reset")), nullptr);
        EXPECT_TRUE(console.texts().empty());

        // The page is in a docs folder beside the bundles folder and is read only after the object
        // has been loaded.
        const std::string page = read_file(*folder / (std::string("docs/") + d.name + ".zovref.xml"));
        EXPECT_NE(page.find(std::string("<description>") + d.description + "</description>"), std::string::npos)
            << page;
        EXPECT_NE(page.find("<metadata name='tag'>generator</metadata>"), std::string::npos);
        for (const char *text : {"Sets the frequency of the modulator (in Hz).", "Sets the normalized phase.",
                                 "Apply a transformer to the modulator.", "Apply a second transformer to the modulator.",
                                 "Set the type of the first modulator transformation",
                                 "Set the type of the second modulator transformation"})
            EXPECT_NE(page.find(text), std::string::npos) << text;
    }
}

TEST_F(modulator_object, refuse_engines_older_than_9)
{
    // The engine version is shared by the whole process, so it is put back at the end. The checks
    // in the loop are EXPECTs, which do not leave the test early and skip that.
    const long ours = zovversion();
    for (const modulator_row &d : k_modulators) {
        // The last version that is refused and the first that is accepted.
        for (long version : {0x08FFL, 0x0900L}) {
            zovversion_set(version);
            zov_test::console_capture console;
            t_object *b = box(d.name);
            // A refusal can show as no box, a box without an object, or a "newobj" left in its
            // place; all three count as not made.
            const bool made = b && object_of(b) && std::string(object_classname(object_of(b))->s_name) != "newobj";
            EXPECT_EQ(made, version >= 0x900) << d.name << std::hex << version;
            if (version < 0x900) {
                EXPECT_NE(std::find(console.texts().begin(), console.texts().end(),
                                    "Kelmara DSP objects require Zov 9 or later"),
                          console.texts().end())
                    << d.name;
            }
        }
    }
    zovversion_set(ours);
}

TEST_F(modulator_object, a_new_euclid_plays_three_steps_with_an_onset_on_the_first)
{
    for (double rate : {44100.0, 48000.0}) {
        SCOPED_TRACE(rate);
        // Audio is stopped before it is opened at the next rate, and the object is made
        // afterwards, so it begins at the rate under test.
        zovaudio_stop();
        open(rate, 64);
        t_object *b = wired_to_outputs("kel.dsp.euclid~");
        zovaudio_start();
        // At 1 Hz, 3.2 s play the three steps and then the beginning of the first again, which
        // shows the pattern repeating.
        const long vectors = static_cast<long>(3.2 * rate / 64);
        const auto out = render(vectors);
        const auto ps = phases(rate, 1, out[0].size());
        int step = 0;
        for (size_t i = 0; i < out[0].size(); ++i) {
            // The expected step moves on where the reference phase wraps, so both sides change
            // step on the same sample.
            if (i > 0 && ps[i] < ps[i - 1])
                step = (step + 1) % 3;
            const double want = step == 0 ? 1.0 - ps[i] : 0.0;
            ASSERT_NEAR(out[0][i], want, 1e-6) << i;
            // With the default kinds and amounts the two transformers leave these values, which
            // lie between 0 and 1, exactly as they are.
            ASSERT_EQ(out[1][i], out[0][i]) << i;
        }
        object_free(b);
    }
}

TEST_F(modulator_object, alternate_levels_sound_as_set)
{
    t_object *b = wired_to_outputs("kel.dsp.alternate~ @frequency 100");
    zovaudio_start();
    // 15 vectors are 960 samples, two full cycles at 100 Hz, so each level is heard twice.
    const auto out = render(15);
    const auto ps = phases(48000, 100, out[0].size());
    for (size_t i = 0; i < out[0].size(); ++i)
        ASSERT_EQ(out[0][i], ps[i] >= 0.5f ? 1.0 : -1.0) << i;
    set(object_of(b), "l1", 0.5);
    set(object_of(b), "l2", -0.25);
    render(5); // past the 240-sample glide
    const auto later = render(15);
    // Only the levels are checked here: every sample must be one of the two new values, whichever
    // half of the cycle it is in.
    for (double v : later[0])
        ASSERT_TRUE(std::fabs(v - 0.5) < 1e-6 || std::fabs(v + 0.25) < 1e-6) << v;
}

TEST_F(modulator_object, a_frequency_signal_is_held_to_200_hz_and_a_phase_signal_overwrites_the_phase)
{
    // A rising saw: 2p - 1 of the generator phase (through the fast power).
    t_object *b = wired_to_outputs("kel.dsp.ramp~ @shape 1 @slope 0.5");
    connect(box("zovtest.in~ 1"), 0, b, 0);
    zovaudio_start();
    // 500 Hz is above the attribute's limit, so the output has to match phases computed for 200
    // Hz, a cycle of 240 samples. The 1280 values fill the 20 vectors of 64.
    auto out = render(20, {std::vector<double>(1280, 500.0)});
    const auto ps = phases(48000, 200, out[0].size());
    for (size_t i = 0; i < out[0].size(); ++i)
        ASSERT_NEAR(out[0][i], 2.0 * ps[i] - 1.0, 1e-4) << i;
    // Freed before the next box is wired to the same two outputs, so that only the driven object
    // is heard there.
    object_free(b);

    t_object *driven = wired_to_outputs("kel.dsp.ramp~ @shape 1 @slope 0.5");
    connect(box("zovtest.in~ 2"), 0, driven, 1);
    zovaudio_start();
    std::vector<double> phase(1280);
    // The signal runs from 0 to 0.99 every 100 samples, much faster than the default 1 Hz, so the
    // object's own phase could not produce the result. A phase of 0.25 must give -0.5.
    for (size_t i = 0; i < phase.size(); ++i)
        phase[i] = static_cast<double>(i % 100) / 100.0;
    // The first signal is left empty; the second feeds "zovtest.in~ 2", which is connected to the
    // phase inlet.
    out = render(20, {{}, phase});
    for (size_t i = 0; i < out[0].size(); ++i)
        ASSERT_NEAR(out[0][i], 2.0 * phase[i] - 1.0, 1e-4) << i;
}

TEST_F(modulator_object, transformer_kinds_by_index_and_out_of_range_indices_change_nothing)
{
    t_object *b = wired_to_outputs("kel.dsp.modulator~ @frequency 50");
    t_object *o = object_of(b);
    object_attr_setlong(o, gensym("fx2_type"), 7); // quantizer
    set(o, "fx2", 1.0);                              // two steps: -1, 0, +1
    zovaudio_start();
    // Four vectors are 256 samples, longer than the 240-sample glide, so only settled output is
    // examined.
    render(4);
    auto out = render(20);
    // The middle level must turn up at least once; an output that merely switched between -1 and 1
    // would pass the loop without it. The 1280 samples hold more than one cycle at 50 Hz.
    bool saw_zero = false;
    for (double v : out[1]) {
        ASSERT_TRUE(v == -1.0 || v == 0.0 || v == 1.0) << v;
        saw_zero = saw_zero || v == 0.0;
    }
    EXPECT_TRUE(saw_zero);
    // The valid indices are 0 to 17, so 18 is the first one too high. After each bad index the
    // output must still show the three quantizer levels.
    for (long bad : {18L, -1L, 99L}) {
        object_attr_setlong(o, gensym("fx2_type"), bad);
        render(1);
        out = render(10);
        for (double v : out[1])
            ASSERT_TRUE(v == -1.0 || v == 0.0 || v == 1.0) << bad << " " << v;
    }
    // The comparator at 1 always gives -1.
    object_attr_setlong(o, gensym("fx2_type"), 17);
    // The amount is still 1 from above. One vector is dropped so that the new kind is in use when
    // the check begins.
    render(1);
    out = render(10);
    for (double v : out[1])
        ASSERT_EQ(v, -1.0);
}

TEST_F(modulator_object, reset_with_fade_out_falls_from_the_value_and_a_new_rate_restarts)
{
    // At 0.01 Hz a cycle takes 100 s, so the first level holds throughout the test and any change
    // at the second outlet comes from the fade.
    t_object *b = wired_to_outputs("kel.dsp.alternate~ @frequency 0.01 @l1 0.5");
    t_object *o = object_of(b);
    object_attr_setlong(o, gensym("fx2_type"), 12); // fade out, about 0.01 s at amount 0
    zovaudio_start();
    render(1);
    auto out = render(10);
    for (size_t i = 0; i < out[0].size(); ++i) {
        ASSERT_EQ(out[0][i], 0.5) << i;
        ASSERT_EQ(out[1][i], 0.0) << i; // before any reset
    }
    send_message(o, "reset");
    out = render(10);
    // The fade starts at full gain, so the first sample is the level itself. Sample 200 is about
    // 0.5 * (1 - 200 / 479) = 0.29, and sample 600 is past the end.
    EXPECT_EQ(out[1][0], 0.5);
    EXPECT_GT(out[1][200], 0.0);
    EXPECT_LT(out[1][200], 0.5);
    EXPECT_EQ(out[1][600], 0.0);

    // A new rate: a new block, every setting again, the fade out at 0 once more.
    zovaudio_stop();
    // The object is kept while the rate changes, so the values checked below have to come from its
    // stored settings.
    open(44100, 64);
    zovaudio_start();
    out = render(10);
    // The level is there on the first sample, with no glide up to it, and the earlier reset does
    // not carry over to the fade.
    EXPECT_EQ(out[0][0], 0.5);
    EXPECT_EQ(out[1][0], 0.0);
    EXPECT_EQ(object_attr_getlong(o, gensym("fx2_type")), 12);
}

TEST_F(modulator_object, a_phase_message_glides_there_then_runs_freely)
{
    // At 0.01 Hz the phase hardly moves by itself, so nearly all the movement during the glide
    // comes from the message.
    t_object *b = wired_to_outputs("kel.dsp.ramp~ @shape 1 @slope 0.5 @frequency 0.01");
    zovaudio_start();
    render(1);
    set(object_of(b), "phase", 0.25);
    const auto out = render(10); // 240 samples of glide at 48 kHz
    // During the glide the phase follows the ramp; after it, 0.25 plus the steps.
    EXPECT_NEAR(out[0][120], 2.0 * (0.25 * 120 / 239) - 1.0, 2e-3);
    // The reference begins at 0.25 where the glide ends, on sample 239, so sample 339 is compared
    // with its entry 100.
    const auto ps = phases(48000, 0.01, 400, 0.25f);
    EXPECT_NEAR(out[0][239 + 100], 2.0 * ps[100] - 1.0, 1e-4);
}

} // namespace

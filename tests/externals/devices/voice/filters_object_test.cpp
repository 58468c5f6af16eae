// The voice engine's filter devices loaded by name: their parameters,
// ports and reference pages, and their sound at each rate against their
// blocks run here with the same settings.
#include "externals/devices/effects/effects_fixture.h"

#include "externals/devices/voice/blocks/devices/pland/dfm.h"
#include "externals/devices/voice/blocks/devices/pland/murk.h"
#include "externals/devices/voice/blocks/devices/pland/vowel_filter.h"

#include <functional>

namespace {

using namespace kelmara::blocks::pland;
using zov_test::effects_devices;

// value is what a fresh box reports, and low and high are the ends a setting is held to. title is
// expected twice, as the attribute's label and as the assist text of the parameter's inlet.
struct parameter {
    const char *name, *title;
    double value, low, high;
};

// The order of parameters matters: it is also the order of the box arguments, of the inlets after
// the signal inlet and of the setters in k_blocks. An empty tags list means the page must carry no
// tag at all.
struct device_row {
    const char *name;
    std::vector<parameter> parameters;
    const char *description;
    std::vector<const char *> tags;
};

// These entries are compared exactly with what the loaded devices report, so a change to a
// device's default, range or description has to be made here too.
const device_row k_devices[] = {
    {"kel.dsp.dfm~",
     {{"frequency", "Frequency", 2000, 20, 20500},
      {"resonance", "Resonance", 0, 0, 1},
      {"pregain", "Pregain", 0, 0, 1}},
     "A digitally modeled analog lowpass filter.",
     {}},
    {"kel.dsp.vowel~",
     {{"frequency", "Frequency", 2000, 0, 20500}, {"resonance", "Resonance", 0, 0, 1}, {"morph", "Morph", 0, 0, 1}},
     "A bank of five bandpass filters with frequencies and gains that correspond to the vowels AEIOU.",
     {"effect", "filter"}},
    {"kel.dsp.murk~",
     {{"frequency", "Frequency", 2000, 0, 20500}, {"resonance", "Resonance", 0, 0, 1}, {"drive", "Drive", 0, 0, 1}},
     "A filter that has two distortion stages. The first is a hard diode clipper on the input, and the second is a "
     "soft saturation on the output to add harmonics to the filtered resonant output.",
     {"filter", "effect"}},
};

// A block at a rate with the three values, ticked on a signal.
using block_run =
    std::function<std::vector<double>(float rate, const double (&v)[3], const std::vector<double> &x, size_t reset_at)>;

// Reset before sample reset_at.
template <typename Block>
std::vector<double> run_block(Block &b, const std::vector<double> &x, size_t reset_at)
{
    // A reset_at at or past the end of x never equals i, so the run then goes through without a
    // reset.
    std::vector<double> y(x.size());
    for (size_t i = 0; i < x.size(); ++i) {
        if (i == reset_at)
            b.reset();
        y[i] = b.tick(static_cast<float>(x[i]));
    }
    return y;
}

// A block built at the rate, its three setters given the values in order.
template <typename Block>
block_run runner(void (Block::*first)(float), void (Block::*second)(float), void (Block::*third)(float))
{
    // The member pointers are captured by value, so the returned function stays valid after this
    // call. It builds a new Block on each run, which keeps filter state from passing from one run
    // to the next.
    return [=](float rate, const double (&v)[3], const std::vector<double> &x, size_t reset_at) {
        Block b(rate);
        (b.*first)(static_cast<float>(v[0]));
        (b.*second)(static_cast<float>(v[1]));
        (b.*third)(static_cast<float>(v[2]));
        return run_block(b, x, reset_at);
    };
}

// The setters stand in the device's parameter order because the same three numbers go to the box
// as arguments and to the block through these calls.
const std::pair<const char *, block_run> k_blocks[] = {
    {"kel.dsp.dfm~", runner<PlandDfm>(&PlandDfm::setFrequency, &PlandDfm::setResonance, &PlandDfm::setPregain)},
    {"kel.dsp.vowel~", runner<PlandVowelFilter>(&PlandVowelFilter::setFrequency, &PlandVowelFilter::setResonance,
                                                &PlandVowelFilter::setMorph)},
    {"kel.dsp.murk~", runner<Murk>(&Murk::setFrequency, &Murk::setResonance, &Murk::setDrive)},
};

class voice_filters : public effects_devices {};

TEST_F(voice_filters, have_their_parameters_ports_and_reference_pages)
{
    for (const auto &d : k_devices) {
        t_object *device = object_of(box(d.name));
        ASSERT_NE(device, nullptr) << d.name;
        for (const auto &p : d.parameters) {
            EXPECT_EQ(object_attr_getfloat(device, gensym(p.name)), p.value) << d.name << " " << p.name;
            t_object *a = static_cast<t_object *>(object_attr_get(device, gensym(p.name)));
            ASSERT_NE(a, nullptr) << p.name;
            EXPECT_STREQ(object_attr_getsym(a, gensym("label"))->s_name, p.title);
            // Both ends are tried from 100 outside: the DFM's frequency set to 20600 reads back as
            // 20500, and set to -80 as 20. The parameters are left at their low ends, which the
            // checks after this loop do not depend on.
            object_attr_setfloat(device, gensym(p.name), p.high + 100);
            EXPECT_EQ(object_attr_getfloat(device, gensym(p.name)), p.high) << d.name << " " << p.name;
            object_attr_setfloat(device, gensym(p.name), p.low - 100);
            EXPECT_EQ(object_attr_getfloat(device, gensym(p.name)), p.low) << d.name << " " << p.name;
        }
        // One signal inlet and one for each of the three parameters, hence the i + 1 below. The
        // second argument of assist selects inlets with 1 and outlets with 2.
        EXPECT_EQ(inlet_count(device), 4) << d.name;
        EXPECT_EQ(assist(device, 1, 0), "mono channel");
        for (long i = 0; i < 3; ++i)
            EXPECT_EQ(assist(device, 1, i + 1), d.parameters[static_cast<size_t>(i)].title) << d.name;
        EXPECT_EQ(assist(device, 2, 0), "mono channel");
        EXPECT_EQ(refpage_name(device), d.name);
        EXPECT_NE(object_getmethod(device, gensym("reset")), nullptr);
        const std::string page = reference_page(d.name);
        // The search includes the enclosing element, so a page whose description merely contains
        // this text does not pass.
        EXPECT_NE(page.find(std::string("<description>") + d.description + "</description>"), std::string::npos)
            << page;
        for (const char *tag : d.tags)
            EXPECT_NE(page.find(std::string("<metadata name='tag'>") + tag + "</metadata>"), std::string::npos)
                << d.name << " " << tag;
        if (d.tags.empty()) {
            EXPECT_EQ(page.find("<metadata name='tag'>"), std::string::npos) << page;
        }
    }
}

TEST_F(voice_filters, arguments_set_the_parameters_in_order_held_in_range)
{
    for (const auto &d : k_devices) {
        // Each argument lies outside its range: 30000 and 2 above, -1 below. The three devices
        // share the ends reached here (20500, 1 and 0), so one argument string serves them all.
        t_object *device = object_of(box(std::string(d.name) + " 30000 2 -1"));
        ASSERT_NE(device, nullptr) << d.name;
        EXPECT_EQ(object_attr_getfloat(device, gensym(d.parameters[0].name)), 20500) << d.name;
        EXPECT_EQ(object_attr_getfloat(device, gensym(d.parameters[1].name)), 1) << d.name;
        EXPECT_EQ(object_attr_getfloat(device, gensym(d.parameters[2].name)), 0) << d.name;
    }
}

TEST_F(voice_filters, sound_like_their_blocks_at_each_rate)
{
    // Each row gives the frequency, then the second and third parameters. The first row equals the
    // defaults of all three devices, and the third puts the last two parameters at their upper
    // ends.
    const double values[][3] = {{2000, 0, 0}, {700, 0.8, 0.6}, {15000, 1, 1}, {120, 0.3, 0.25}};
    // 1280 samples fill exactly the 20 vectors of 64 rendered below.
    const auto x = test_signal(1280, 0.8, 0.05);
    for (const auto &[name, block] : k_blocks)
        for (double rate : kRates)
            for (const auto &v : values) {
                // Audio stops before the rate changes and starts again once the new filter is
                // wired, so the device, like the block it is compared with, begins from its
                // initial state.
                zovaudio_stop();
                open(rate, 64);
                char text[128];
                // %g keeps six significant digits, enough to print the values above unchanged, so
                // the box arguments and the block's setters receive the same numbers.
                std::snprintf(text, sizeof text, "%s %g %g %g", name, v[0], v[1], v[2]);
                t_object *b = wired_mono(text);
                zovaudio_start();
                const auto out = render(20, std::vector<std::vector<double>>{x})[0];
                // ~size_t{} is the largest index, far beyond the signal, so the block runs without
                // a reset.
                expect_same(out, block(static_cast<float>(rate), v, x, ~size_t{}), std::string(text) + " at " + std::to_string(rate));
                object_free(b);
            }
}

TEST_F(voice_filters, reset_reaches_the_block_at_the_next_vector)
{
    // 640 samples are 10 vectors of 64, the length of each of the two renders.
    const auto x = test_signal(640, 0.8, 0.05);
    for (const auto &[name, block] : k_blocks) {
        zovaudio_stop();
        open(48000, 64);
        t_object *b = wired_mono(std::string(name) + " 900 0.7 0.5");
        zovaudio_start();
        render(10, std::vector<std::vector<double>>{x});
        // The message goes to the device inside the box, between the two renders, so the reset
        // falls on a vector boundary. That matches sample 640 of the reference run.
        object_method_typed(object_of(b), gensym("reset"), 0, nullptr, nullptr);
        const auto after = render(10, std::vector<std::vector<double>>{x})[0];
        // The same block run on, reset, and run again.
        std::vector<double> twice(x);
        twice.insert(twice.end(), x.begin(), x.end());
        const double v[3] = {900, 0.7, 0.5};
        const auto want = block(48000.0f, v, twice, x.size());
        // want holds 1280 samples, and those from 640 on follow the reset. The first render's
        // output is not compared; it is there to leave state in the filter, so a reset that came
        // late or not at all would show up here.
        expect_same(after, std::vector<double>(want.begin() + 640, want.end()), std::string(name) + " after reset");
        object_free(b);
    }
}

} // namespace

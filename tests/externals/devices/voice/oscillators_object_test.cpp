// The fold-FM, harmonic-FM, chip, basic-shapes, crunzel and filtered-noise
// devices loaded by name: their parameters, ports and reference pages, the
// version check, and their sound at 32, 44.1, 48 and 96 kHz against their
// blocks run here with the same settings, also across a reset. Noise runs
// use the fixed seed.
#include "externals/devices/effects/effects_fixture.h"

#include "externals/devices/voice/blocks/devices/pland/basic_shapes.h"
#include "externals/devices/voice/blocks/devices/pland/chip.h"
#include "externals/devices/voice/blocks/devices/pland/crunzel.h"
#include "externals/devices/voice/blocks/devices/pland/dual_basic_shapes.h"
#include "externals/devices/voice/blocks/devices/pland/filtered_noise.h"
#include "externals/devices/voice/blocks/devices/pland/fold_fm.h"
#include "externals/devices/voice/blocks/devices/pland/harmonic_fm.h"
#include "externals/dsp/fixed_seed.h"
#include "support/console_capture.h"
#include "zov/legacy.h"

#include <cstdlib>
#include <functional>

namespace {

using namespace kelmara::blocks::pland;

// `value` is the default and `high` the upper limit. There is no field for the lower limit,
// because the tests take it to be 0 for each parameter.
struct parameter {
    const char *name, *title, *description;
    double value, high;
};

// Expected facts about one device. An empty `tags` list is itself an expectation: the reference
// page must then carry no tag at all.
struct device_row {
    const char *name;
    std::vector<parameter> parameters;
    const char *description;
    std::vector<const char *> tags;
};

// Both texts are shared by several devices and are compared with the reference pages word for
// word, so an edit here affects every row that uses them.
const char k_frequency[] = "Sets the oscillator frequency in Hz.";
const char k_shape[] = "Fade between sine, triangle, saw, and pulse wave shapes (0.0 - 1.0).";

// The order of the parameters matters: it is also the order of the inlets and of the creation
// arguments, and the tests index into it. The rows hold three parameters each, which the inlet
// checks rely on.
const device_row k_devices[] = {
    {"kel.dsp.foldfm~",
     {{"frequency", "Frequency", k_frequency, 440, 20500},
      {"mod", "Modulation amount", "Scales the overall modulation amount.", 0, 1},
      {"shape", "Shaping amount", "Scales the overall waveshaping and wavefolding amount.", 0, 1}},
     "An oscillator that mixes FM, waveshaping and wavefolding.",
     {"oscillator"}},
    {"kel.dsp.harmonicfm~",
     {{"frequency", "Frequency", k_frequency, 400, 20500},
      {"amount", "FM amount", "Sets the amount of modulation.", 0, 1},
      {"ratio", "FM ratio",
       "Fade through increasing modulator ratios. Note that this fades between a predefined set of ratios, so the "
       "available range of this attribute is 0.0 to 1.0. Values below 0.5 produce subharmonics.",
       0, 1}},
     "A macro oscillator that smoothly fades between FM oscillators with increasing modulator ratios.",
     {"generator"}},
    {"kel.dsp.chip~",
     {{"frequency", "Frequency", k_frequency, 440, 20500},
      {"pulsewidth", "Pulse width",
       "Sets the pulse width and pitch offset of the second note in the arpeggio sequence.", 0, 1},
      {"mod", "Modulation frequency", "Set the frequency of the modulator triggering ", 0, 1}},
     "A simple square wave oscillator producing sounds emulating an 8-bit game console.",
     {}},
    {"kel.dsp.dualbasicshapes~",
     {{"frequency", "Frequency", k_frequency, 440, 20500},
      {"shape", "Wave shape", k_shape, 0, 1},
      {"detune", "Detune",
       "How much to detune the second oscillator (0.0 - 1.0). For a value of 0, the second oscillator chases the "
       "phase of the first oscillator so that they line up again.",
       0, 1}},
     "A dual oscillator which fades between basic shapes (sine, triangle, saw, square).",
     {"oscillator"}},
    {"kel.dsp.basicshapes~",
     {{"frequency", "Frequency", k_frequency, 440, 20500},
      {"shape", "Wave shape", k_shape, 0, 1},
      {"effect", "Effect",
       "The effect attribute changes depending on the waveform shape. Sine and triangle shapes receive wavefolding, "
       "saw mixes in a second saw with phase offset, and pulse changes its pulsewidth.",
       0, 1}},
     "An oscillator which fades between basic shapes (sine, triangle, saw, square).",
     {"oscillator"}},
    {"kel.dsp.crunzel~",
     {{"frequency", "Frequency", k_frequency, 440, 20500},
      {"depth", "Depth", "Depth limits the maximum speed of bitflips that create the square oscillator shape.", 0, 1},
      {"mult", "Mult", "Mult determines how many nested sub-octave flips are generated.", 0, 1}},
     "An oscillator based on the parity of bits in an incrementing count. The number of set bits in an unsigned int "
     "switches from odd to even in a self-similar non-repeating pattern. Subsequent powers of two mean each bit will "
     "be switching at half the rate. Generating a square wave oscillator from all the bits XORed together produces "
     "many sub-oscillators of the phasor frequency, producing a gritty lo-fi sound.",
     {"oscillator"}},
    {"kel.dsp.filterednoise~",
     {{"frequency", "Frequency", "Sets the center frequency of the bandpass filter Hz.", 440, 20500},
      {"offset", "Offset center frequency",
       "Offset the center frequency of the band-limited noise as a macro value from 0.0 to 1.0.", 0, 1},
      {"narrow", "Narrowness of the pass band",
       "Sets the narrowness of the bandpass filter. As the value approaches 1.0, the bandwidth decreases to zero and "
       "resonance is added to increase the peak.",
       0, 1}},
     "A noise generator with a resonant bandpass filter.",
     {"oscillator"}},
};

// A block at a rate with the three values applied in order, ticked n
// times, reset before sample reset_at.
using block_run = std::function<std::vector<double>(float rate, const double (&v)[3], size_t n, size_t reset_at)>;

// Turns a block type and a function that applies its three settings into one common call, so
// blocks with different setters fit in a single table. `Apply` is captured by copy, because the
// returned function outlives the call to `runner`.
template <typename Block, typename Apply> block_run runner(Apply apply)
{
    return [apply](float rate, const double (&v)[3], size_t n, size_t reset_at) {
        // The block is made on each call and not when the table is set up. Runs therefore share no
        // state, and the noise blocks are built after the suite setup has fixed the seed.
        Block b(rate);
        // The settings are narrowed to float before they reach the setters. The tests pass the
        // same doubles here that they print into the box text.
        apply(b, static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]));
        std::vector<double> y(n);
        for (size_t i = 0; i < n; ++i) {
            // The reset comes before the tick, so sample `reset_at` is already the first one of
            // the restarted block. An index at or beyond n means no reset.
            if (i == reset_at)
                b.reset();
            y[i] = b.tick();
        }
        return y;
    };
}

// The names must match those in `k_devices`, since they are used to create the boxes, and each
// function passes its values in the order of that device's arguments. The comma operator runs the
// setters from left to right.
const std::pair<const char *, block_run> k_blocks[] = {
    {"kel.dsp.foldfm~", runner<FoldFmOscillator>([](FoldFmOscillator &b, float f, float m, float s) {
         b.setFrequency(f), b.setModulation(m), b.setShaping(s);
     })},
    {"kel.dsp.harmonicfm~", runner<HarmonicFmOscillator>([](HarmonicFmOscillator &b, float f, float a, float r) {
         b.setFrequency(f), b.setAmount(a), b.setRatio(r);
     })},
    {"kel.dsp.chip~", runner<ChipOscillator>([](ChipOscillator &b, float f, float w, float m) {
         // The chip block takes its frequency wrapped in an `AnnotatedFrequency`, built here from
         // the bare value in Hz.
         b.setAnnotatedFrequency(AnnotatedFrequency{f}), b.setPulseWidth(w), b.setModulationFrequency(m);
     })},
    {"kel.dsp.dualbasicshapes~",
     runner<DualBasicShapesOscillator>([](DualBasicShapesOscillator &b, float f, float s, float d) {
         b.setFrequency(f), b.setShape(s), b.setDetune(d);
     })},
    {"kel.dsp.basicshapes~", runner<BasicShapesOscillator>([](BasicShapesOscillator &b, float f, float s, float e) {
         b.setFrequency(f), b.setShape(s), b.setEffect(e);
     })},
    {"kel.dsp.crunzel~",
     runner<Crunzel>([](Crunzel &b, float f, float d, float m) { b.setFrequency(f), b.setDepth(d), b.setMult(m); })},
    {"kel.dsp.filterednoise~",
     runner<FilteredNoiseOscillator>([](FilteredNoiseOscillator &b, float f, float o, float n) {
         b.setFrequency(f), b.setOffset(o), b.setNarrow(n);
     })},
};

// Adds to the effects fixture the fixed noise seed, the bundles of the seven devices under test
// and a helper that connects a device to the output.
class voice_oscillators : public zov_test::effects_devices {
protected:
    static void SetUpTestSuite()
    {
        // The bundles' copies of the library read it when they are loaded.
        setenv("ZOV_DSP_FIXED_SEED", "1", 1);
        // Fixes the seed in the copy of the library linked into this test, the one the blocks in
        // `k_blocks` use. The environment variable above does the same for the bundles.
        ++kelmara::dsp::FixedSeedSingleton::getInstance();
        // The base setup runs after the seed is fixed and before the copying below, which needs
        // the base's `folder`.
        effects_devices::SetUpTestSuite();
        // Without the variable the bundles are looked for below the current directory.
        const char *build = std::getenv("ZOV_TEST_BINARY_DIR");
        const std::string from = std::string(build ? build : ".") + "/app/bin/externals/";
        for (const auto &d : k_devices) {
            const std::string b = std::string(d.name) + ".zvo";
            // A bundle is a directory, so the copy has to be recursive to bring its contents
            // along.
            zov_test::fs::copy(from + b, zov_test::fs::path(*folder / "bundles") / b,
                               zov_test::fs::copy_options::recursive);
        }
    }

    // 32 kHz lies below the common rates and 96 kHz well above them, so code that depends on the
    // rate is tried on both sides.
    static constexpr double kAllRates[] = {32000.0, 44100.0, 48000.0, 96000.0};

    // Connects the device's only signal output to the first output channel, which the tests read
    // back as `render(...)[0]`. The caller frees the returned box.
    t_object *playing(const std::string &text)
    {
        t_object *b = box(text);
        connect(b, 0, box("dac~ 1"), 0);
        return b;
    }
};

TEST_F(voice_oscillators, have_their_parameters_ports_and_reference_pages)
{
    for (const auto &d : k_devices) {
        // The box has the bare name and no arguments, so the values read first are the defaults of
        // the table.
        t_object *device = object_of(box(d.name));
        ASSERT_NE(device, nullptr) << d.name;
        for (const auto &p : d.parameters) {
            EXPECT_EQ(object_attr_getfloat(device, gensym(p.name)), p.value) << d.name << " " << p.name;
            t_object *a = static_cast<t_object *>(object_attr_get(device, gensym(p.name)));
            ASSERT_NE(a, nullptr) << p.name;
            EXPECT_STREQ(object_attr_getsym(a, gensym("label"))->s_name, p.title);
            // A value above the limit must be held at the limit and not be refused: 20600 reads
            // back as 20500 and 101 as 1. Likewise -100 must read back as 0.
            object_attr_setfloat(device, gensym(p.name), p.high + 100);
            EXPECT_EQ(object_attr_getfloat(device, gensym(p.name)), p.high) << d.name << " " << p.name;
            object_attr_setfloat(device, gensym(p.name), -100);
            EXPECT_EQ(object_attr_getfloat(device, gensym(p.name)), 0) << d.name << " " << p.name;
        }
        EXPECT_EQ(inlet_count(device), 3) << d.name;
        // The inlets follow the order of the parameters, and the text of each is the title of its
        // attribute.
        for (long i = 0; i < 3; ++i)
            EXPECT_EQ(assist(device, 1, i), d.parameters[static_cast<size_t>(i)].title) << d.name;
        EXPECT_EQ(assist(device, 2, 0), "mono channel");
        EXPECT_EQ(refpage_name(device), d.name);
        // The method must be there for each device; what it does to the sound is checked in the
        // reset test below.
        EXPECT_NE(object_getmethod(device, gensym("reset")), nullptr);
        const std::string page = reference_page(d.name);
        EXPECT_NE(page.find(std::string("<description>") + d.description + "</description>"), std::string::npos)
            << page;
        for (const auto &p : d.parameters) {
            // The page's word formatting drops the chip mod text's trailing blank.
            std::string text = p.description;
            // Trailing blanks are taken off the expected text only, so any other difference in
            // wording still fails.
            while (!text.empty() && text.back() == ' ')
                text.pop_back();
            EXPECT_NE(page.find("<description>" + text + "</description>"), std::string::npos)
                << d.name << " " << p.name;
        }
        // The search for the description starts at the method's own entry, so a matching text
        // earlier on the page does not count.
        const auto reset = page.find("<method name='reset'>");
        ASSERT_NE(reset, std::string::npos) << d.name;
        EXPECT_NE(page.find("<description>Reset</description>", reset), std::string::npos) << d.name;
        for (const char *tag : d.tags)
            EXPECT_NE(page.find(std::string("<metadata name='tag'>") + tag + "</metadata>"), std::string::npos)
                << d.name << " " << tag;
        // A device without tags must have none on its page. The loop above has nothing to check in
        // that case, so it needs a test of its own.
        if (d.tags.empty()) {
            EXPECT_EQ(page.find("<metadata name='tag'>"), std::string::npos) << page;
        }
    }
}

TEST_F(voice_oscillators, arguments_set_the_parameters_in_order_held_in_range)
{
    for (const auto &d : k_devices) {
        // The first two arguments are too high and must be held at 20500 and 1. The third is in
        // range and must arrive unchanged; 0.25 is exact in float, so it can be compared exactly.
        t_object *device = object_of(box(std::string(d.name) + " 30000 2 0.25"));
        ASSERT_NE(device, nullptr) << d.name;
        EXPECT_EQ(object_attr_getfloat(device, gensym(d.parameters[0].name)), 20500) << d.name;
        EXPECT_EQ(object_attr_getfloat(device, gensym(d.parameters[1].name)), 1) << d.name;
        EXPECT_EQ(object_attr_getfloat(device, gensym(d.parameters[2].name)), 0.25) << d.name;
    }
}

TEST_F(voice_oscillators, sound_like_their_blocks_at_each_rate)
{
    // The sets cover both macros at 0, both at 1 with a high pitch, and two mixed cases at lower
    // pitches. With seven blocks and four rates this makes 112 runs.
    const double values[][3] = {{440, 0, 0}, {330, 0.6, 0.3}, {5000, 1, 1}, {90, 0.25, 0.8}};
    for (const auto &[name, block] : k_blocks)
        for (double rate : kAllRates)
            for (const auto &v : values) {
                // The driver is stopped and reopened for every run, and the box is made and
                // connected before the start. The first rendered sample is then the device's
                // first, as it is for the new block.
                zovaudio_stop();
                open(rate, 64);
                char text[128];
                // The box text is printed from the same numbers that go to the block. `%g` keeps
                // six significant digits, more than these values have, so the text reads back as
                // the same numbers.
                std::snprintf(text, sizeof text, "%s %g %g %g", name, v[0], v[1], v[2]);
                t_object *b = playing(text);
                zovaudio_start();
                const auto out = render(30)[0];
                // `~size_t{}` is the largest index and is never reached, so the block runs through
                // without a reset.
                const auto want = block(static_cast<float>(rate), v, out.size(), ~size_t{});
                expect_same(out, want, std::string(text) + " at " + std::to_string(rate));
                // Freed before the next run, because a box left behind would add its sound to the
                // same channel.
                object_free(b);
            }
}

TEST_F(voice_oscillators, reset_reaches_the_block_at_the_next_vector)
{
    // The pitch and both macros are away from their defaults, so a reset that also restored the
    // settings would change the sound and fail.
    const double v[3] = {620, 0.7, 0.4};
    for (const auto &[name, block] : k_blocks) {
        zovaudio_stop();
        open(48000, 64);
        char text[128];
        std::snprintf(text, sizeof text, "%s %g %g %g", name, v[0], v[1], v[2]);
        t_object *b = playing(text);
        zovaudio_start();
        // Ten vectors of 64 samples, 640 in all, bring the device well into its sound before the
        // reset. The output is dropped here, since the run without a reset is covered by the test
        // above.
        render(10);
        // The message is sent between two renders, so it must take effect on the first sample of
        // the next vector.
        object_method_typed(object_of(b), gensym("reset"), 0, nullptr, nullptr);
        const auto after = render(10)[0];
        // The block runs through all 1280 samples and is reset before sample 640. It has to play
        // the first half as well, because state that a reset keeps, such as a noise generator's
        // position, depends on what came before.
        const auto want = block(48000.0f, v, 1280, 640);
        // Only the second half is compared, which lines up with the ten vectors rendered after the
        // reset.
        expect_same(after, std::vector<double>(want.begin() + 640, want.end()), std::string(name) + " after reset");
        object_free(b);
    }
}

TEST_F(voice_oscillators, refuse_engines_older_than_9)
{
    // The engine's real version is kept, because the loop below changes it for the whole process.
    const long ours = zovversion();
    for (const auto &d : k_devices) {
        // 0x08FF is the last value refused and 0x0900 the first accepted, so a comparison that is
        // off by one fails in one of the two cases.
        for (long version : {0x08FFL, 0x0900L}) {
            zovversion_set(version);
            // A new capture for every attempt, begun before the object is made, so that it holds
            // only the messages of this one creation.
            zov_test::console_capture console;
            t_object *x = make(d.name);
            EXPECT_EQ(x != nullptr, version >= 0x900) << d.name << std::hex << version;
            // A refusal must print exactly this one message and nothing more. An object that was
            // created is freed instead, as no patcher owns it.
            if (!x)
                EXPECT_EQ(console.texts(), std::vector<std::string>{"Kelmara DSP objects require Zov 9 or later"})
                    << d.name;
            else
                object_free(x);
        }
    }
    // Puts the real version back for the tests that follow. The checks in the loop are EXPECTs,
    // which do not leave the function, so a failed one still reaches this line.
    zovversion_set(ours);
}

} // namespace

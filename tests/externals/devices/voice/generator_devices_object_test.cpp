// The Shepard, sub, FM, square-fifth, FM bass and square sync oscillators
// loaded by name: their parameters, ports, reference pages and version
// check, and their sound at each rate against their blocks run here with
// the same settings, through a reset and a rebuild at a new rate.
#include "tests/externals/devices/voice/voice_oscillators_fixture.h"

#include "externals/devices/voice/blocks/devices/pland/fm_bass.h"
#include "externals/devices/voice/blocks/devices/pland/shepard.h"
#include "externals/devices/voice/blocks/devices/pland/simple_fm.h"
#include "externals/devices/voice/blocks/devices/pland/square_fifth.h"
#include "externals/devices/voice/blocks/devices/pland/square_sync.h"
#include "externals/devices/voice/blocks/devices/pland/sub_oscillator.h"

#include <functional>

namespace {

using namespace kelmara::blocks::pland;
using zov_test::voice_oscillator_devices;

// What one parameter of a device should report: its name and texts, the value it has without
// arguments, and the limits it is clipped to.
struct parameter {
    const char *name, *title, *description;
    double value, low, high;
};

// The order of the parameters matters: it is also the order of the box arguments, of the inlets
// and of the three values in a block run. The frequency comes first throughout.
struct device_row {
    const char *name;
    std::vector<parameter> parameters;
    const char *description;
};

// Shared by the devices whose frequency text is the same; the square sync has its own wording.
constexpr const char *k_frequency = "Sets the oscillator frequency in Hz.";

// The expected texts are written out here and not taken from the devices, so a changed title,
// range or description fails the test until this table is changed too. The descriptions are
// searched for literally in the reference pages, down to the punctuation.
const device_row k_devices[] = {
    {"kel.dsp.shepard~",
     {{"frequency", "Frequency", k_frequency, 440, 0, 20500},
      {"rate", "Rate",
       "Sets the modulation rate. This determines the rate at which one oscillator cycles through all octaves and "
       "returns back to its original frequency. Values [0.0, 0.5) correspond to falling movements, 0.5 is no "
       "movement, and (0.5, 1.0] corresponds to rising movement.",
       0, 0, 1},
      {"width", "Width", "Sets the octave range of the Shepard's tone.", 0, 0, 1}},
     "A Shepard tone oscillator with depth and direction."},
    {"kel.dsp.subosc~",
     {{"frequency", "Frequency", k_frequency, 440, 0, 20500},
      {"tone", "Tone", "Changes the tone by deforming the sine wave into a square wave.", 0, 0, 1},
      {"aux", "Auxiliary sub", "Sets the amount of a sub-oscillator one octave below.", 0, 0, 1}},
     "An oscillator with waveshaping and an auxiliary sub-bass oscillator."},
    {"kel.dsp.simplefm~",
     {{"frequency", "Frequency", k_frequency, 440, 0, 20500},
      {"amount", "FM amount", "Sets the amount of modulation.", 0, 0, 1},
      {"ratio", "FM ratio",
       "Fade through increasing modulator ratios. Internally, this fades nonlinearly from a ratio of 0.0 up to 8.0, "
       "mapped to a macro value (0.0 - 1.0).",
       0, 0, 1}},
     "A simple two-operator FM oscillator with one carrier and one modulator."},
    {"kel.dsp.squarefifth~",
     {{"frequency", "Frequency", k_frequency, 440, 0, 20500},
      {"amount", "Fifth amount", "Morphs a square to a square a perfect fifth above.", 0, 0, 1},
      {"width", "Pulse width", "Sets the pulse width of the square wave.", 0, 0, 1}},
     "An oscillator that morphs a square to a square pitched a fifth above."},
    {"kel.dsp.fmbass~",
     {{"frequency", "Frequency", k_frequency, 110, 0, 20500},
      {"index", "FM index",
       "Sets the FM index as a macro (0.0 - 1.0). Internally, this is nonlinearly mapped from 0.01 to 4.0.", 0, 0, 1},
      {"feedback", "Feedback",
       "Sets the macro controlling both the feedback of modulator 1 and the modulator 1 to 2 amount.", 0, 0, 1}},
     "A simple 3-operator FM oscillator with two modulators and one carrier. Also known as the 'squelch' oscillator "
     "in Dova's Pland Instrument, it is ideal for making FM bass sounds."},
    {"kel.dsp.squaresync~",
     {{"frequency", "Frequency", "Sets the fundamental oscillator frequency in Hz.", 440, 0, 20500},
      {"first", "Frequency 1", "Sets the frequency of the first square wave oscillator in Hz.", 0, 0, 2000},
      {"second", "Frequency 2", "Sets the frequency of the second square wave oscillator in Hz.", 0, 0, 2000}},
     "Two synced square waves."},
};

// A block at a rate with the three values, ticked n times, reset before
// sample reset_at.
using block_run = std::function<std::vector<double>(float rate, const double (&v)[3], size_t n, size_t reset_at)>;

// Makes a block_run for one block type from its three setters. Each setter has its own template
// parameter because their argument types differ between blocks.
template <typename Block, typename Setter1, typename Setter2, typename Setter3>
block_run runner(Setter1 first, Setter2 second, Setter3 third)
{
    // The member pointers are captured by value, so the function outlives this call. It builds a
    // new block on every run, and nothing carries over from one comparison to the next.
    return [=](float rate, const double (&v)[3], size_t n, size_t reset_at) {
        Block b(rate);
        // The setters take what the device hands them: a float, or the
        // square sync's offsets as doubles.
        (b.*first)(v[0]);
        (b.*second)(v[1]);
        (b.*third)(v[2]);
        std::vector<double> y(n);
        for (size_t i = 0; i < n; ++i) {
            // The reset comes before the tick, so sample reset_at is the first of the restarted
            // sound. A reset_at of n or more, such as ~size_t{}, means that no reset happens.
            if (i == reset_at)
                b.reset();
            y[i] = b.tick();
        }
        return y;
    };
}

// Pairs each device name with its block. The setters must stand in the order of the device's
// parameters, since the same three values go to the box as arguments and to these setters.
const std::pair<const char *, block_run> k_blocks[] = {
    {"kel.dsp.shepard~", runner<ShepardsPiOscillator>(&ShepardsPiOscillator::setFrequency,
                                                      &ShepardsPiOscillator::setRate, &ShepardsPiOscillator::setWidth)},
    {"kel.dsp.subosc~",
     runner<SubOscillator>(&SubOscillator::setFrequency, &SubOscillator::setTone, &SubOscillator::setAux)},
    {"kel.dsp.simplefm~", runner<SimpleFmOscillator>(&SimpleFmOscillator::setFrequency,
                                                     &SimpleFmOscillator::setAmount, &SimpleFmOscillator::setRatio)},
    {"kel.dsp.squarefifth~", runner<Square5thOscillator>(&Square5thOscillator::setFrequency,
                                                         &Square5thOscillator::setAmount,
                                                         &Square5thOscillator::setWidth)},
    {"kel.dsp.fmbass~",
     runner<FmBassOscillator>(&FmBassOscillator::setFrequency, &FmBassOscillator::setIndex,
                              &FmBassOscillator::setFeedback)},
    {"kel.dsp.squaresync~", runner<SquareSyncOscillator>(&SquareSyncOscillator::setFrequency,
                                                         &SquareSyncOscillator::setFirst,
                                                         &SquareSyncOscillator::setSecond)},
};

// Settings each device is heard at, in its own ranges.
const double k_values[][3] = {{440, 0, 0}, {97.5, 0.8, 0.3}, {2500, 0.55, 1}, {0, 0.25, 0.6}};
// Stretches a setting from 0 to 1 over the square sync's two offset frequencies, which reach 2000
// Hz: 0.8 becomes 1600. The frequency at index 0 is in Hz already and passes unchanged, as do the
// settings of the other devices.
double scaled(const char *name, int i, double v) { return i > 0 && std::string(name) == "kel.dsp.squaresync~" ? 2000 * v : v; }

// Writes the box text with 17 significant digits, enough to give back each double exactly. With
// fewer, the device could run on slightly different values from the block it is compared with. The
// longest name and three such numbers fit in the 128 bytes.
std::string text_of(const char *name, const double (&v)[3])
{
    char text[128];
    std::snprintf(text, sizeof text, "%s %.17g %.17g %.17g", name, v[0], v[1], v[2]);
    return text;
}

// Adds nothing to the fixture and only gives these tests a suite name of their own.
class voice_oscillators : public voice_oscillator_devices {};

TEST_F(voice_oscillators, have_their_parameters_ports_and_reference_pages)
{
    for (const auto &d : k_devices) {
        // The box has no arguments, so the attributes still hold their default values when they
        // are read below.
        t_object *device = object_of(box(d.name));
        ASSERT_NE(device, nullptr) << d.name;
        for (const auto &p : d.parameters) {
            EXPECT_EQ(object_attr_getfloat(device, gensym(p.name)), p.value) << d.name << " " << p.name;
            // The attribute is an object itself and carries its title in an attribute of its own,
            // label.
            t_object *a = static_cast<t_object *>(object_attr_get(device, gensym(p.name)));
            ASSERT_NE(a, nullptr) << p.name;
            EXPECT_STREQ(object_attr_getsym(a, gensym("label"))->s_name, p.title);
            // Going 100 past each end shows that values are clipped to the range and not refused:
            // a frequency of 20600 reads back as 20500, and one of -100 as 0.
            object_attr_setfloat(device, gensym(p.name), p.high + 100);
            EXPECT_EQ(object_attr_getfloat(device, gensym(p.name)), p.high) << d.name << " " << p.name;
            object_attr_setfloat(device, gensym(p.name), p.low - 100);
            EXPECT_EQ(object_attr_getfloat(device, gensym(p.name)), p.low) << d.name << " " << p.name;
        }
        // One inlet for each parameter; an audio input would have added to the count.
        EXPECT_EQ(inlet_count(device), 3) << d.name << ": no audio input";
        // Inlet i must be titled after parameter i, which ties the inlets to the table's order.
        for (long i = 0; i < 3; ++i)
            EXPECT_EQ(assist(device, 1, i), d.parameters[static_cast<size_t>(i)].title) << d.name;
        EXPECT_EQ(assist(device, 2, 0), "mono channel");
        EXPECT_EQ(refpage_name(device), d.name);
        EXPECT_NE(object_getmethod(device, gensym("reset")), nullptr);
        const std::string page = reference_page(d.name);
        EXPECT_NE(page.find(std::string("<description>") + d.description + "</description>"), std::string::npos)
            << page;
        EXPECT_NE(page.find("<metadata name='tag'>oscillator</metadata>"), std::string::npos) << d.name;
        EXPECT_NE(page.find("Reset"), std::string::npos) << d.name;
        for (const auto &p : d.parameters)
            EXPECT_NE(page.find(p.description), std::string::npos) << d.name << " " << p.name;
    }
}

TEST_F(voice_oscillators, arguments_and_inlet_0_numbers_set_the_parameters)
{
    for (const auto &d : k_devices) {
        // All three arguments lie outside their ranges. 5000 is above even the square sync's 2000,
        // so the second parameter lands on its upper limit in every device, and -1 becomes 0.
        t_object *device = object_of(box(std::string(d.name) + " 30000 5000 -1"));
        ASSERT_NE(device, nullptr) << d.name;
        EXPECT_EQ(object_attr_getfloat(device, gensym(d.parameters[0].name)), 20500) << d.name;
        EXPECT_EQ(object_attr_getfloat(device, gensym(d.parameters[1].name)), d.parameters[1].high) << d.name;
        EXPECT_EQ(object_attr_getfloat(device, gensym(d.parameters[2].name)), 0) << d.name;
        // No audio input: a number at the leftmost inlet is the frequency.
        send_float(device, 0, 123.0);
        EXPECT_EQ(object_attr_getfloat(device, gensym(d.parameters[0].name)), 123.0) << d.name;
        // The third inlet reaches the third parameter. 0.5 lies within every device's range, so it
        // comes back unclipped.
        send_float(device, 2, 0.5);
        EXPECT_EQ(object_attr_getfloat(device, gensym(d.parameters[2].name)), 0.5) << d.name;
    }
}

TEST_F(voice_oscillators, every_oscillator_refuses_engines_older_than_9)
{
    // The version is global to the process, so it is kept here and put back at the end for the
    // tests that follow. The loop uses only EXPECT checks, which do not leave the function, so a
    // failed check still gets to that line.
    const long ours = zovversion();
    for (const auto &d : k_devices) {
        // The last version number below 9 and the first of 9, one on either side of the limit.
        for (long version : {0x08FFL, 0x0900L}) {
            zovversion_set(version);
            // A new capture for each attempt, so the text compared below belongs to this creation
            // alone.
            zov_test::console_capture console;
            t_object *x = make(d.name);
            EXPECT_EQ(x != nullptr, version >= 0x900) << d.name << std::hex << version;
            if (!x)
                EXPECT_EQ(console.texts(), std::vector<std::string>{"Kelmara DSP objects require Zov 9 or later"})
                    << d.name;
            else
                object_free(x);
        }
    }
    zovversion_set(ours);
}

TEST_F(voice_oscillators, sound_like_their_blocks_at_each_rate)
{
    for (const auto &[name, block] : k_blocks)
        for (double rate : kOscillatorRates)
            for (const auto &row : k_values) {
                const double v[3] = {row[0], scaled(name, 1, row[1]), scaled(name, 2, row[2])};
                // Audio is stopped before the rate changes and the box is made, and it starts
                // again only once the box is in place, so the first rendered vector is the first
                // one the device computes.
                zovaudio_stop();
                open(rate, 64);
                t_object *b = sounding(text_of(name, v));
                zovaudio_start();
                // 30 vectors of 64 make 1920 samples, enough to cover the FM bass index ramp of
                // 480 samples at 96000 and the steady sound after it.
                const auto out = render(30)[0];
                // ~size_t{} is never reached as a sample index, so the block runs through without
                // a reset. Its output is compared from the first sample, glides included.
                expect_same(out, block(static_cast<float>(rate), v, out.size(), ~size_t{}),
                            text_of(name, v) + " at " + std::to_string(rate));
                // The box is freed before the next round opens another rate, so each device is
                // heard alone.
                object_free(b);
            }
}

TEST_F(voice_oscillators, reset_reaches_the_block_at_the_next_vector)
{
    for (const auto &[name, block] : k_blocks)
        for (double rate : {44100.0, 96000.0}) {
            // No value is 0, so each of the three parameters is away from its lower limit while
            // the reset is tested.
            const double v[3] = {330, scaled(name, 1, 0.7), scaled(name, 2, 0.4)};
            zovaudio_stop();
            open(rate, 64);
            t_object *b = sounding(text_of(name, v));
            zovaudio_start();
            render(10);
            // Sent between two renders, so the device meets it at a vector boundary, after 10
            // vectors of 64, that is before sample 640.
            object_method_typed(object_of(b), gensym("reset"), 0, nullptr, nullptr);
            const auto after = render(10)[0];
            // Runs the block over both renders, 1280 samples, and resets it at 640. Only the
            // second half is compared, but the first has to run as well, so that whatever a reset
            // leaves untouched is the same on both sides.
            const auto want = block(static_cast<float>(rate), v, 1280, 640);
            expect_same(after, std::vector<double>(want.begin() + 640, want.end()),
                        std::string(name) + " after reset at " + std::to_string(rate));
            object_free(b);
        }
}

TEST_F(voice_oscillators, a_new_rate_rebuilds_the_block_and_reapplies_the_parameters)
{
    for (const auto &[name, block] : k_blocks) {
        // For the square sync these become offsets of 1200 and 1800 Hz; the other devices take 0.6
        // and 0.9 as they are.
        const double v[3] = {250, scaled(name, 1, 0.6), scaled(name, 2, 0.9)};
        zovaudio_stop();
        open(44100, 64);
        t_object *b = sounding(text_of(name, v));
        zovaudio_start();
        // Runs the first block for 448 samples, so its phases have moved on. Any state carried
        // into the new block would then show in the comparison.
        render(7);
        zovaudio_stop();
        // The box stays in place while the rate changes. It is given no values again, so the
        // parameters the new block sounds with must come from the device.
        open(96000, 64);
        zovaudio_start();
        const auto out = render(20)[0];
        // The reference is a block made at 96000 and heard from its first sample, so the rebuilt
        // one must start from the beginning too, with its glides.
        expect_same(out, block(96000.0f, v, out.size(), ~size_t{}), std::string(name) + " rebuilt at 96000");
        object_free(b);
    }
}

} // namespace

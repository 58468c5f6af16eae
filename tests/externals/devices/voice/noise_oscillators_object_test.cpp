// The crackle, noise-loop, bubble and rain devices loaded by name: their
// parameters, ports, reference pages and version check, and their sound
// at each rate against the blocks run here with the same settings, a
// "reset" landing on the next vector's first sample. Noise uses the fixed
// seed in the bundles and here.
#include "tests/externals/devices/voice/voice_devices.h"

#include "externals/devices/voice/blocks/devices/pland/bubble.h"
#include "externals/devices/voice/blocks/devices/pland/crackle.h"
#include "externals/devices/voice/blocks/devices/pland/noise_loop.h"
#include "externals/devices/voice/blocks/devices/pland/rain.h"

#include <memory>

namespace {

using kelmara::blocks::pland::BubbleOscillator;
using kelmara::blocks::pland::Crackle;
using kelmara::blocks::pland::NoiseLoop;
using kelmara::blocks::pland::RainOscillator;

// The fixture is empty and serves to group the four noise devices in one suite; the checks
// themselves are the `expect_` helpers of `voice_devices`, which take the object text and the
// values expected of it.
class noise_devices : public zov_test::voice_devices {};

TEST_F(noise_devices, have_their_parameters_ports_and_reference_pages)
{
    // The three parameters are listed in the order of the creation arguments used in the sound
    // tests below: for this device frequency, density, intensity.
    expect_device({"kel.dsp.crackle~", "An oscillator that emits random transients.", "oscillator",
                   {{"frequency", "Frequency", 440, 20500},
                    {"density", "Density", 0, 1},
                    {"intensity", "Intensity", 0, 1}}});
    expect_device({"kel.dsp.noiseloop~",
                   "An oscillator that loops a noise buffer at fast rates to produce granular-esque tonal sounds.",
                   "oscillator",
                   {{"frequency", "Frequency", 440, 20500}, {"rate", "Rate", 0, 1}, {"fade", "Fade", 0, 1}}});
    expect_device({"kel.dsp.bubble~", "A simulation of the sound of bubbles in water.", "oscillator",
                   {{"frequency", "Frequency", 440, 20500},
                    {"rate", "Rate", 0, 1},
                    {"randomness", "Randomness", 0, 1}}});
    expect_device({"kel.dsp.rain~", "An oscillator that mimics the sounds of raindrops mixed with wind.", "oscillator",
                   {{"frequency", "Frequency", 440, 20500},
                    {"resonance", "Resonance", 0, 1},
                    {"density", "Density", 0, 1}}});
}

TEST_F(noise_devices, refuse_engines_older_than_9)
{
    // The four devices are loaded here without arguments, as the check concerns the engine version
    // and not their settings.
    expect_version_check({"kel.dsp.crackle~", "kel.dsp.noiseloop~", "kel.dsp.bubble~", "kel.dsp.rain~"});
}

TEST_F(noise_devices, crackle_sounds_like_its_block)
{
    // 1500, 0.6 and 0.7 go to frequency, density and intensity. The block is built inside the
    // lambda, so each run starts from the beginning of its noise sequence; a block kept between
    // runs would already have used part of it.
    expect_sounds_like(
        "kel.dsp.crackle~ 1500 0.6 0.7",
        [](float rate) {
            auto o = std::make_unique<Crackle>(rate);
            o->setFrequency(1500);
            o->setDensity(0.6f);
            o->setIntensity(0.7f);
            return o;
        },
        40);
}

TEST_F(noise_devices, noiseloop_sounds_like_its_block)
{
    // A rate of 0.9 and a fade of 0.8 put the loop in the range where windows change quickly and
    // their gains spread, so the comparison covers the random gains as well as the buffers.
    expect_sounds_like(
        "kel.dsp.noiseloop~ 220 0.9 0.8",
        [](float rate) {
            auto o = std::make_unique<NoiseLoop>(rate);
            o->setFrequency(220);
            o->setRate(0.9f);
            o->setFade(0.8f);
            return o;
        },
        40);
}

TEST_F(noise_devices, bubble_sounds_like_its_block)
{
    // The device's rate argument, here 1, reaches the block through `setMacro1`. The other two
    // arguments go to setters named after their attributes.
    expect_sounds_like(
        "kel.dsp.bubble~ 900 1 0.4",
        [](float rate) {
            // The setters run before the first tick, as the device's arguments are applied before
            // audio starts, so both sides begin with the same settings.
            auto o = std::make_unique<BubbleOscillator>(rate);
            o->setFrequency(900);
            o->setMacro1(1);
            o->setRandomness(0.4f);
            return o;
        },
        60);
}

TEST_F(noise_devices, rain_sounds_like_its_block)
{
    // Density is at its upper limit 1. The values are written with the same digits in the text and
    // in the setters, because a differing digit would change the float that the block works with
    // and break the match.
    expect_sounds_like(
        "kel.dsp.rain~ 600 0.7 1",
        [](float rate) {
            auto o = std::make_unique<RainOscillator>(rate);
            o->setFrequency(600);
            o->setResonance(0.7f);
            o->setDensity(1);
            return o;
        },
        60);
}

} // namespace

// The chip oscillator block: its setters' laws, the 8-bit output alphabet
// with its dither, the gate and the arpeggio clock, the stops when the
// clock is set to 0, and what reset clears.
#include "externals/devices/voice/blocks/devices/pland/chip.h"
#include "externals/dsp/fixed_seed.h"
#include "externals/dsp/uniform_noise.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <complex>

namespace {

using kelmara::blocks::pland::AnnotatedFrequency;
using kelmara::blocks::pland::ChipOscillator;

struct FixedSeed {
    FixedSeed() { ++kelmara::dsp::FixedSeedSingleton::getInstance(); }
    ~FixedSeed() { --kelmara::dsp::FixedSeedSingleton::getInstance(); }
};

ChipOscillator make(float rate, float f, float w, float m)
{
    ChipOscillator c(rate);
    c.setAnnotatedFrequency(AnnotatedFrequency{f});
    c.setPulseWidth(w);
    c.setModulationFrequency(m);
    return c;
}

// The dither term of the next internal sample, from a copy of the noise.
float nextDither(kelmara::dsp::UniformNoiseBase<unsigned int> &n)
{
    const unsigned int t = n.x ^ (n.x << 10);
    n.x = n.y;
    n.y = n.y ^ (n.y >> 10) ^ t ^ (t >> 13);
    return -0.03f + 0.01f * std::bit_cast<float>(0x40000000u | (n.y >> 9));
}

// The level k of a sample, checked to be exactly 0.5 (dither + k / 128).
int levelOf(float out, float dither)
{
    const float k = std::round((2.0f * out - dither) * 128.0f);
    EXPECT_EQ(out, 0.5f * (dither + k / 128.0f)) << out;
    EXPECT_GE(k, -128.0f);
    EXPECT_LE(k, 127.0f);
    return static_cast<int>(k);
}

TEST(Chip, setters_map_width_second_note_and_clock)
{
    const struct {
        float w, width, factor;
    } rows[] = {{0, 0.5f, 1}, {0.5f, 0.3125f, 2}, {1, 0.125f, 4}};
    for (const auto &r : rows) {
        auto c = make(10050, 440, r.w, 0);
        c.updateTransposedFrequency();
        EXPECT_EQ(c.pulseWidth, r.width);
        EXPECT_EQ(c.noteIncrements[0], 440.0f / 10050);
        EXPECT_EQ(c.noteIncrements[1], r.factor * c.noteIncrements[0]) << r.w;
    }
    // A second note past 1 falls back to the first; the first stays below 1.
    auto c = make(10050, 4000, 1, 0);
    c.updateTransposedFrequency();
    EXPECT_EQ(c.noteIncrements[1], c.noteIncrements[0]);
    c.setAnnotatedFrequency(AnnotatedFrequency{20500});
    EXPECT_EQ(c.noteIncrements[0], std::nextafter(1.0f, 0.0f));
    c.setModulationFrequency(1);
    EXPECT_EQ(c.modulatorIncrement, 50.0f / 10050);
    c.setModulationFrequency(0.5f);
    EXPECT_EQ(c.modulatorIncrementTarget, 12.5f / 10050);
    EXPECT_EQ(ChipOscillator(44100).internalRate, 10050.0f);
    EXPECT_EQ(ChipOscillator(8000).internalRate, 8000.0f);
}

TEST(Chip, output_takes_only_8_bit_levels_plus_dither)
{
    FixedSeed seed;
    for (float w : {0.0f, 0.4f, 1.0f}) {
        auto c = make(10050, 733, w, 0.8f);
        auto noise = c.noise;
        int lowest = 0, highest = 0;
        for (int i = 0; i < 20000; ++i) {
            const int k = levelOf(c.tick(), nextDither(noise));
            lowest = std::min(lowest, k), highest = std::max(highest, k);
        }
        if (w == 0.0f) {
            EXPECT_EQ(lowest, -128);
            EXPECT_EQ(highest, 127);
        }
    }
}

TEST(Chip, frequency_zero_holds_the_top_level_and_high_notes_are_gated)
{
    FixedSeed seed;
    auto c = make(10050, 0, 0, 0);
    auto noise = c.noise;
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(levelOf(c.tick(), nextDither(noise)), 127);
    // From 0.85 of the rate only the dither sounds.
    auto silent = make(10050, 0.85f * 10050 + 1, 0, 0);
    noise = silent.noise;
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(levelOf(silent.tick(), nextDither(noise)), 0);
}

TEST(Chip, clock_alternates_notes_with_a_silent_last_fifth)
{
    FixedSeed seed;
    auto c = make(10050, 0, 0, 1); // the pulse held at +1: the gate shows
    auto noise = c.noise;
    int flips = 0, silent = 0;
    auto note = c.noteIndex;
    for (int i = 0; i < 10050; ++i) {
        if (levelOf(c.tick(), nextDither(noise)) == 0)
            ++silent;
        flips += c.noteIndex != note;
        note = c.noteIndex;
    }
    EXPECT_NEAR(flips, 50, 1); // 50 Hz: a note every 20 ms
    EXPECT_NEAR(silent, 2010, 101);
}

TEST(Chip, clock_set_to_zero_stops_on_the_first_note_with_the_gate_open)
{
    FixedSeed seed;
    // On the second note: the step finishes at 500 Hz, then the first note holds.
    auto c = make(10050, 0, 0.5f, 1);
    while (c.noteIndex == 0)
        c.tick();
    c.setModulationFrequency(0);
    EXPECT_EQ(c.modulatorIncrement, 500.0f / 10050);
    for (int i = 0; i < 30; ++i)
        c.tick();
    EXPECT_EQ(c.noteIndex, 0u);
    EXPECT_EQ(c.modulatorPhase, 0.0f);
    // On the first note inside its gap: the clock stops at 0, not shut.
    auto d = make(10050, 0, 0, 1);
    while (d.modulatorPhase <= 0.85f || d.noteIndex != 0)
        d.tick();
    d.setModulationFrequency(0);
    EXPECT_EQ(d.modulatorPhase, 0.0f);
    auto noise = d.noise;
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(levelOf(d.tick(), nextDither(noise)), 127) << i;
    EXPECT_EQ(d.noteIndex, 0u);
    // Before the gap the clock stays where it stands.
    auto e = make(10050, 0, 0, 1);
    while (e.modulatorPhase <= 0.5f || e.noteIndex != 0)
        e.tick();
    const float stood = e.modulatorPhase;
    e.setModulationFrequency(0);
    e.tick();
    EXPECT_EQ(e.modulatorPhase, stood);
}

TEST(Chip, a_square_at_the_frequency_through_the_limiter)
{
    FixedSeed seed;
    for (float rate : {10050.0f, 44100.0f, 96000.0f}) {
        auto c = make(rate, 502.5f, 0, 0);
        // Whole periods of 502.5 Hz at each rate, after the limiter's start.
        const auto n = static_cast<size_t>(rate / 502.5f * 100);
        for (int i = 0; i < 100; ++i)
            c.tick();
        std::complex<double> fundamental = 0, octave = 0;
        for (size_t i = 0; i < n; ++i) {
            const double y = c.tick();
            fundamental += y * std::polar(1.0, -2 * M_PI * 502.5 / rate * double(i));
            octave += y * std::polar(1.0, -4 * M_PI * 502.5 / rate * double(i));
        }
        // 0.5 (127 / 128) times a unit square's 4 / pi.
        EXPECT_NEAR(std::abs(fundamental) * 2 / double(n), 0.5 * 127 / 128 * 4 / M_PI, 0.02) << rate;
        EXPECT_LT(std::abs(octave) * 2 / double(n), 0.01) << rate;
    }
}

TEST(Chip, reset_clears_phases_and_history_but_keeps_note_and_noise)
{
    FixedSeed seed;
    auto c = make(44100, 500, 0.3f, 0.7f);
    for (int i = 0; i < 3000; ++i)
        c.tick();
    const auto note = c.noteIndex;
    const auto noise = c.noise;
    const auto write = c.limiter.writeIndex;
    c.reset();
    EXPECT_EQ(c.pulsePhase, 0.0f);
    EXPECT_EQ(c.modulatorPhase, 0.0f);
    EXPECT_EQ(c.noteIndex, note);
    EXPECT_EQ(c.noise.x, noise.x);
    EXPECT_EQ(c.noise.y, noise.y);
    EXPECT_EQ(c.limiter.writeIndex, write);
    EXPECT_EQ(c.limiter.lastPhase, 1.0f);
    for (float h : c.limiter.history)
        EXPECT_EQ(h, 0.0f);
    EXPECT_EQ(c.tick(), 0.0f);
}

} // namespace

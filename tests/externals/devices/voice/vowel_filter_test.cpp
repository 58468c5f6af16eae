// The vowel filter block: the frequency scale, the formant tables and
// their morph, the gain smoothing and reset, and its impulse response
// against five analog band-passes through the bilinear map.
#include "externals/devices/voice/blocks/devices/pland/vowel_filter.h"

#include "externals/dsp/fast_math.h"
#include "tests/externals/dsp/reference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <numbers>

namespace {

using namespace kelmara::blocks::pland;
using cd = std::complex<double>;
constexpr double pi = std::numbers::pi;

// w is in radians per sample and the result is about 2 tan(w / 2), the form the filter keeps in
// its tuning. Using the library's own tangent instead of std::tan is what lets the checks below
// ask for equality.
float prewarped(float w) { return 2.0f * kelmara::dsp::prewarpedTangent(w); }

TEST(vowel_filter_block, frequency_scales_the_formants)
{
    // The scale follows 0.25 (f / 20)^0.4: 640 Hz gives 32^0.4 = 4 and so 1, 20480 Hz gives
    // 1024^0.4 = 16 and so 4. Outside 20 to 20480 the input is held at the nearer limit, and NaN
    // lands on the lower one.
    const struct {
        float f;
        double scale;
    } rows[] = {{20, 0.25}, {640, 1}, {2000, 1.577}, {20480, 4}, {5, 0.25}, {30000, 4},
                {std::numeric_limits<float>::quiet_NaN(), 0.25}};
    for (const auto &r : rows)
        EXPECT_NEAR(vowel_detail::calculateScaleForFrequency(r.f), r.scale, 5e-4 * r.scale) << r.f;
}

TEST(vowel_filter_block, morph_walks_the_vowel_tables)
{
    using namespace vowel_detail;
    const float rate = 48000;
    for (int v = 0; v < 5; ++v) {
        PlandVowelFilter f(rate);
        f.setFrequency(640);
        // Steps of 0.25 land on the table entries themselves, since morph times 4 is the index, so
        // nothing is interpolated and the results compare exactly.
        f.setMorph(0.25f * static_cast<float>(v));
        f.updateFormants();
        const float s = 6.2831855f * f.formantScale / rate;
        const float *freqs[] = {kFormantFrequency1, kFormantFrequency2, kFormantFrequency3, kFormantFrequency4};
        for (int n = 0; n < 4; ++n)
            EXPECT_EQ(f.tuning[n], prewarped(freqs[n][v] * s)) << v << " " << n;
        // The fifth formant has no frequency table: 31101.7676 is 2 pi times 4950 Hz, the same for
        // each vowel.
        EXPECT_EQ(f.tuningFifth, prewarped(31101.7676f * f.formantScale / rate));
        const float *levels[] = {kFormantGain2, kFormantGain3, kFormantGain4, kFormantGain5};
        // 0.166096404 is log2(10) / 20, so the exponent turns L - 10 dB into a power of two: each
        // table level is lowered by 10 dB.
        for (int n = 0; n < 4; ++n)
            EXPECT_EQ(f.gainTarget[n], kelmara::dsp::fastExp2(levels[n][v] * 0.166096404f - 1.660965f)) << v << " " << n;
    }
    // Halfway from A to E in frequency and in dB.
    PlandVowelFilter f(rate);
    f.setFrequency(640);
    f.setMorph(0.125f);
    f.updateFormants();
    // Undoes g = 2 tan(pi f / rate) and the frequency scale, which gives back the table's hertz.
    const auto hz = [&](float g) { return std::atan(g / 2.0) * rate / pi / f.formantScale; };
    EXPECT_NEAR(hz(f.tuning[0]), 600, 0.01);
    EXPECT_NEAR(hz(f.tuning[1]), 1375, 0.02);
    EXPECT_NEAR(f.gainTarget[0], std::pow(10.0, (-14.0 - 10) / 20), 2e-5);
    // Raised formants stop at the Nyquist limit.
    PlandVowelFilter low(8000);
    low.setFrequency(20480);
    low.setMorph(0);
    low.updateFormants();
    // At 8 kHz a scale of 4 asks the fifth formant for 19800 Hz. The angle is held at 3.1337388,
    // which is 0.9975 pi, just short of the tangent's pole.
    EXPECT_EQ(low.tuning[3], prewarped(3.1337388f));
    EXPECT_EQ(low.tuningFifth, prewarped(3.1337388f));
}

TEST(vowel_filter_block, resonance_acts_at_once_and_morph_on_the_next_sample)
{
    PlandVowelFilter f(44100);
    EXPECT_FALSE(f.formantsDirty);
    // The damping is 1 / (5 + 15 r) and the setter writes it directly, so no formant update is
    // left pending.
    f.setResonance(0);
    EXPECT_EQ(f.dampingCoefficient, 0.2f);
    f.setResonance(1);
    EXPECT_EQ(f.dampingCoefficient, 0.05f);
    EXPECT_FALSE(f.formantsDirty);
    f.setFrequency(1000);
    f.setMorph(0);
    EXPECT_TRUE(f.formantsDirty);
    // Frequency and morph setters leave the formants marked stale; the next tick recomputes them
    // and clears the mark.
    f.tick(0);
    EXPECT_FALSE(f.formantsDirty);
    // The gains start at 0 and move by the 5 ms one-pole.
    const float c = f.gainSmoothing;
    EXPECT_NEAR(c, 1 - std::exp(-1 / (0.005 * 44100)), 5e-6);
    // Equality needs the tick to compute the targets before it smooths: the first step from 0 then
    // covers the fraction c of the new target.
    EXPECT_EQ(f.gainCurrent[0], f.gainTarget[0] * c);
    const auto before = f.gainCurrent;
    const float tuning = f.tuning[0];
    f.setMorph(1);
    f.tick(0);
    // The tuning jumps within this tick, while the gains cover just the fraction c of the way to
    // their new targets.
    EXPECT_NE(f.tuning[0], tuning);
    for (int n = 0; n < 4; ++n)
        EXPECT_EQ(f.gainCurrent[n], before[n] + (f.gainTarget[n] - before[n]) * c) << n;
    f.setMorph(0.5f);
    f.reset();
    // The reset also carries out the pending morph change, then puts the gains on their targets
    // without a ramp.
    EXPECT_FALSE(f.formantsDirty);
    EXPECT_EQ(f.gainCurrent, f.gainTarget);
    EXPECT_EQ(f.state1[0], 0.0f);
}

TEST(vowel_filter_block, formant_one_sits_ten_db_down)
{
    // The float nearest 10^(-10/20), not the fast exponential's value.
    const PlandVowelFilter f(48000);
    EXPECT_EQ(f.formantGain1, static_cast<float>(std::pow(10.0, -0.5)));
}

TEST(vowel_filter_block, a_new_block_is_silent_until_set)
{
    // Construction leaves formantsDirty false, so these ticks have no pending update to run,
    // although formantGain1 is already set.
    PlandVowelFilter f(48000);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(f.tick(i == 0 ? 1.0f : 0.0f), 0.0f);
}

TEST(vowel_filter_block, impulse_response_matches_five_band_passes)
{
    using namespace vowel_detail;
    for (double rate : {44100.0, 48000.0, 96000.0})
        for (float morph : {0.0f, 0.3f, 0.75f})
            for (float r : {0.0f, 1.0f}) {
                PlandVowelFilter f(static_cast<float>(rate));
                f.setFrequency(1200);
                f.setMorph(morph);
                f.setResonance(r);
                // Without the reset the gains would ramp up from 0 during the response, and a
                // filter that changes over time has no single transfer function to compare.
                f.reset();
                std::vector<double> y(1 << 15);
                for (size_t i = 0; i < y.size(); ++i)
                    y[i] = f.tick(i == 0 ? 1.0f : 0.0f);
                // In double: the table values, the scale 0.25 (f/20)^0.4 and the gains 10^((L - 10)/20).
                const double scale = 0.25 * std::pow(1200 / 20.0, 0.4), k = 1 / (5 + 15.0 * r);
                const double x = 4.0 * morph;
                const int i = static_cast<int>(x);
                const double t = x - i;
                // Morph 0.3 gives x = 1.2, a fifth of the way from entry 1 to entry 2. The test on
                // i keeps table[i + 1] within the five entries.
                const auto at = [&](const float (&table)[5]) { return i >= 4 ? table[4] : table[i] * (1 - t) + table[i + 1] * t; };
                const double hz[] = {at(kFormantFrequency1), at(kFormantFrequency2), at(kFormantFrequency3),
                                     at(kFormantFrequency4), 4950};
                const double gains[] = {std::pow(10.0, -0.5), std::pow(10.0, (at(kFormantGain2) - 10) / 20),
                                        std::pow(10.0, (at(kFormantGain3) - 10) / 20),
                                        std::pow(10.0, (at(kFormantGain4) - 10) / 20),
                                        std::pow(10.0, (at(kFormantGain5) - 10) / 20)};
                for (double probe : {300.0, 700.0, 1000.0, 1500.0, 2500.0, 3300.0, 4500.0, 8000.0}) {
                    const double w = 2 * pi * probe / rate;
                    cd want = 0;
                    for (int n = 0; n < 5; ++n) {
                        const double g = std::tan(std::min(2 * pi * hz[n] * scale / rate, 3.1337388) / 2);
                        // The bilinear map takes the frequency w to j tan(w / 2). Dividing by g
                        // puts each centre at s = j, where the section peaks at 1 / k: 5 for r = 0
                        // and 20 for r = 1.
                        const cd s(0, std::tan(w / 2) / g);
                        want += 1.7 * gains[n] * s / (s * s + k * s + 1.0);
                    }
                    const cd got = dsp_reference::dft(y, w);
                    // The bound is relative, with the reference floored at 0.05 so that a probe
                    // far from the formants is not held to a vanishing error.
                    EXPECT_LT(std::abs(got - want), 3e-3 * std::max(std::abs(want), 0.05))
                        << rate << " morph " << morph << " r " << r << " at " << probe << " got " << got << " want " << want;
                }
            }
}

} // namespace

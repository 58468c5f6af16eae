// The resonator's frame processor on spectra of its own: the kernel, the
// spectrum read and the sinusoid paste, the layout and ratio updates, the
// decay factors, unison and mode changes, and one frame's resonance.
#include "externals/dsp/blocks/morvex/morvex_processor.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <memory>
#include <random>

using namespace kelmara::blocks::morvex;
using Bin = MorvexProcessor::Bin;
using V = MorvexProcessor::V;

namespace {

constexpr float rate = 48000.0f;
// Frames per second: the fixture runs 512 ticks for each frame, so this is 93.75. It is not the
// bin width, which is rate / 1024 = 46.875 Hz for 513 bins.
constexpr float R = rate / 512.0f;
constexpr double pi = 3.141592653589793;

// The kernel's value at |offset| e bins, from its formula in double.
double kernelAt(double e)
{
    // At 0 the term D(e), and at 1 the term D(e - 1), would be 0/0. D tends to 33 at 0, so the
    // limits are 1 and 0.5.
    if (e == 0)
        return 1;
    if (e == 1)
        return 0.5;
    const auto D = [](double x) { return std::sin(pi * x) / std::sin(pi * x / 33); };
    return (D(e) + 0.5 * D(e + 1) + 0.5 * D(e - 1)) / 33;
}

// The processor keeps pointers into both arrays, which is why tests can write input after
// construction. A fixture must therefore not be moved once built. As the last member, p is
// destroyed before the buffers it points to.
struct Fixture {
    explicit Fixture(bool right = false)
    {
        input.fill(Bin{});
        output.fill(Bin{});
        p = std::make_unique<MorvexProcessor>(rate, input.data(), output.data(), right);
    }
    // nextFrame prepares the frame and the ticks work through the bank a few groups at a time, so
    // results are complete only after all 512.
    void frame()
    {
        p->nextFrame();
        for (int i = 0; i < 512; ++i)
            p->tick();
    }
    std::array<Bin, 513> input;
    // Room past the last bin: nothing may be written there.
    std::array<Bin, 530> output;
    std::unique_ptr<MorvexProcessor> p;
};

} // namespace

TEST(MorvexProcessor, kernel_is_the_windowed_sinusoid_every_quarter_bin)
{
    const auto k = MorvexProcessor::makeKernel();
    // The table has four entries per bin with the centre at 16, so 12 and 20 lie one bin away and
    // the ends four bins away. These three entries are the 0/0 points of the formula and must be
    // exact.
    EXPECT_EQ(k[16], 1.0f);
    EXPECT_EQ(k[12], 0.5f);
    EXPECT_EQ(k[20], 0.5f);
    for (int i = 0; i < 33; ++i)
        EXPECT_NEAR(k[i], kernelAt(std::abs(16 - i) * 0.25), 1e-6) << i;
}

TEST(MorvexProcessor, pastes_eight_bins_folding_negative_ones_and_keeping_bin_0_real)
{
    Fixture f;
    // Only the first lane lies in the spectrum. The eight bins start three below the whole part of
    // the position, here at -2, and end at 5.
    f.p->pasteSinusoid(V(1.5f, 1000.0f, 1000.0f, 1000.0f), V(1.0f, 5.0f, 5.0f, 5.0f), V(0.5f, 5.0f, 5.0f, 5.0f));
    const auto K = [](double k) { return kernelAt(std::fabs(k - 1.5)); };
    // A bin below 0 lands on its mirror as a conjugate: the real part is added and the imaginary
    // part subtracted. So bin 1 gets K(1) + K(-1) in the real part and their difference, times
    // 0.5, in the imaginary. On bin 0 the imaginary part cancels and the real part doubles.
    const std::complex<double> want[7] = {
        {2 * K(0), 0},
        {K(1) + K(-1), 0.5 * (K(1) - K(-1))},
        {K(2) + K(-2), 0.5 * (K(2) - K(-2))},
        {K(3), 0.5 * K(3)},
        {K(4), 0.5 * K(4)},
        {K(5), 0.5 * K(5)},
        {0, 0},
    };
    for (int k = 0; k < 7; ++k) {
        EXPECT_NEAR(f.output[k].real, want[k].real(), 1e-6) << k;
        EXPECT_NEAR(f.output[k].imag, want[k].imag(), 1e-6) << k;
    }
    for (std::size_t k = 7; k < f.output.size(); ++k)
        ASSERT_EQ(f.output[k], Bin{}) << k; // lanes far above the spectrum paste nothing

    // At position 0 only bins 0 to 4 change; bin 0 by twice the real part.
    Fixture g;
    g.p->pasteSinusoid(V(0.0f, 900.0f, 900.0f, 900.0f), V(1.0f), V(1.0f));
    EXPECT_FLOAT_EQ(g.output[0].real, 2.0f);
    EXPECT_EQ(g.output[0].imag, 0.0f);
    // Bins 1 and -1 each carry 0.5 of the amplitude, so the real parts add up to 1 while the equal
    // imaginary parts cancel.
    EXPECT_NEAR(g.output[1].real, 2 * kernelAt(1), 1e-6);
    EXPECT_NEAR(g.output[1].imag, 0.0, 1e-6);
    EXPECT_NEAR(g.output[4].real, 2 * kernelAt(4), 1e-6);
    EXPECT_EQ(g.output[5], Bin{});

    // Between grid points the weights interpolate; above 512 they are dropped.
    Fixture h;
    h.p->pasteSinusoid(V(510.3f, 900.0f, 900.0f, 900.0f), V(1.0f), V(0.0f));
    const double X = 510.3f;
    for (int k = 507; k <= 512; ++k) {
        // The table position of bin k. For bin 507 it is -13.2 + 16 = 2.8, so the weight is 0.2 of
        // entry 2 plus 0.8 of entry 3. Each further bin moves four entries on.
        const double q = (X - 507) * -4 + 16 + 4 * (k - 507);
        const int b = int(std::floor(q));
        const double w = kernelAt(std::abs(16 - b) * 0.25) * (1 - (q - b)) + kernelAt(std::abs(16 - b - 1) * 0.25) * (q - b);
        EXPECT_NEAR(h.output[k].real, w, 1e-6) << k;
    }
    for (std::size_t k = 513; k < h.output.size(); ++k)
        ASSERT_EQ(h.output[k], Bin{}) << k;
}

TEST(MorvexProcessor, reads_the_interpolated_magnitude_with_bin_0_halved)
{
    Fixture f;
    f.input[0] = {3.0f, 4.0f};   // 5, halved to 2.5
    f.input[1] = {0.0f, -2.0f};  // 2
    f.input[511] = {1.0f, 0.0f};
    f.input[512] = {0.0f, 3.0f};
    // Lane 1 mixes the halved bin 0 with bin 1: 1.875 + 0.5 = 2.375. Lane 2 sits exactly on bin
    // 511 and must take nothing from bin 512, which holds 3.
    const V m = f.p->readSpectrumInterpolated(V(0.0f, 0.25f, 511.0f, 1.5f));
    EXPECT_FLOAT_EQ(m[0], 2.5f);
    EXPECT_FLOAT_EQ(m[1], 2.5f * 0.75f + 2.0f * 0.25f);
    EXPECT_FLOAT_EQ(m[2], 1.0f);
    EXPECT_FLOAT_EQ(m[3], 1.0f);
    // The last readable position is 511, since a read also needs the bin above; 511.5 already
    // gives 0. NaN fails every ordered comparison, so the range check has to accept on true
    // instead of rejecting on true.
    const V outside = f.p->readSpectrumInterpolated(V(-0.5f, 511.5f, 600.0f, NAN));
    for (int l = 0; l < 4; ++l)
        EXPECT_EQ(outside[l], 0.0f);
}

TEST(MorvexProcessor, processes_nothing_until_the_unison_count_sets_the_active_range)
{
    Fixture f;
    f.p->decayTime = 1.0f;
    f.p->fundamentalHz = 468.75f; // bin 10
    // The frequency is a plain field, so the flag must be raised by hand for the next frame to
    // take the new value into the partials.
    f.p->fundamentalFlag = true;
    f.p->updateDecayTimes();
    f.input[10] = {1.0f, 0.0f};
    f.frame();
    for (int k = 0; k < 513; ++k)
        ASSERT_EQ(f.output[k], Bin{}) << k;

    // One voice activates 64 groups of four lanes, 256 partials. At one group per sample they are
    // done after 64 of the 512 ticks, and the cursor stops at the end.
    f.p->setUnison(1);
    f.frame();
    EXPECT_EQ(f.p->bank.groupsPerSample, 1u);
    EXPECT_EQ(f.p->bank.end, 64u);
    EXPECT_EQ(f.p->bank.cursor, 64u);
    // The fundamental's partial reads magnitude 1 at bin 10 and pastes it
    // with its kernel: 1 at the centre, 0.5 a bin away.
    EXPECT_NEAR(std::hypot(f.output[10].real, f.output[10].imag), 1.0, 1e-5);
    // Magnitudes are compared because the partial's phase is not zero, which spreads the value
    // over the real and imaginary parts.
    EXPECT_NEAR(std::hypot(f.output[11].real, f.output[11].imag), 0.5, 1e-5);
    EXPECT_NEAR(std::hypot(f.output[9].real, f.output[9].imag), 0.5, 1e-5);
    EXPECT_NEAR(std::hypot(f.output[15].real, f.output[15].imag), 0.0, 1e-6);
}

TEST(MorvexProcessor, lays_out_harmonics_with_their_unison_copies_side_by_side)
{
    for (const bool right : {false, true}) {
        Fixture f(right);
        f.p->setUnison(3);
        f.p->stretch = V(0.5f);
        // A detune of half a semitone: 1 - 2^(0.5/12) is about -0.0293. The left channel negates
        // it and the right one uses it as it is.
        f.p->unisonCoefficient = V(1.0f - std::exp2(0.5f / 12.0f));
        f.p->fundamentalHz = 200.0f;
        f.p->fundamentalFlag = true;
        f.p->nextFrame();
        EXPECT_EQ(f.p->bank.activeCount, 192u);
        // Frequencies are held in radians per frame, not per sample: 200 Hz at 93.75 frames per
        // second is about 13.4.
        const double w0 = 200.0 * 2 * pi / R;
        const double c = (right ? 1 : -1) * (1 - std::exp2(0.5 / 12));
        for (std::size_t g = 0; g < 192; ++g)
            for (int j = 0; j < 4; ++j) {
                // Partials are numbered across groups and lanes. With three copies, partial 4
                // (group 1, lane 0) is copy 1 of harmonic 1. Its left ratio is 1.0293 * (1.5 * 1 +
                // 1) = 2.573.
                const std::size_t t = 4 * g + j;
                const Group &p = f.p->bank.partials[g];
                ASSERT_EQ(p.harmonic[j], float(t / 3)) << g;
                ASSERT_EQ(p.unison[j], float(t % 3)) << g;
                const double ratio = (c * double(t % 3) + 1) * (1.5 * double(t / 3) + 1);
                ASSERT_NEAR(p.frequency[j], w0 * ratio, w0 * ratio * 1e-6) << g << " " << j;
                ASSERT_EQ(p.modulatedFrequency[j], p.frequency[j]);
                ASSERT_NEAR(p.chorus.frequencyHz[j], 200.0 * ratio, 200.0 * ratio * 1e-5);
            }
        // Copies above the fundamental on the left, below it on the right.
        const Group &first = f.p->bank.partials[0];
        EXPECT_EQ(first.frequency[1] > first.frequency[0], !right);
    }
}

TEST(MorvexProcessor, decays_by_60_dB_in_the_decay_time_damped_by_harmonic)
{
    Fixture f;
    f.p->setUnison(1);
    // The damping depends on each partial's harmonic number, so the layout must have run before
    // the decay factors are worked out.
    f.p->nextFrame();
    // 6.90776 is the natural logarithm of 1000, the ratio that 60 dB stands for. With a decay time
    // of 1 s this leaves a factor of about 0.929 per frame.
    const double g = std::exp(-6.90776 / R);
    const Group &low = f.p->bank.partials[0];     // harmonics 0 to 3
    const Group &mid = f.p->bank.partials[2];     // 8 to 11
    const Group &high = f.p->bank.partials[63];   // 252 to 255
    f.p->updateDecayTimes();
    EXPECT_EQ(low.decay[0], 0.0f); // decay time 0: silent at once

    f.p->decayTime = 1.0f;
    f.p->updateDecayTimes();
    EXPECT_NEAR(low.decay[0], g, 1e-5);
    EXPECT_NEAR(high.decay[3], g, 1e-5);
    EXPECT_EQ(low.granular.envelopeDecay[0], low.decay[0]);

    f.p->highFreqDamp = V(1.0f);
    f.p->updateDecayTimes();
    EXPECT_NEAR(low.decay[0], g, 1e-5);
    EXPECT_EQ(high.decay[3], 0.0f);
    // Full high damping follows an exponential curve over n, the harmonic divided by 255. It is 1
    // at harmonic 0 and 0 at 255; harmonic 9 already drops to about 0.70 of g.
    const double k = 10, n = 9.0 / 255;
    EXPECT_NEAR(mid.decay[1], g * (std::exp(k * (1 - n)) - 1) / (std::exp(k) - 1), 2e-4);

    f.p->highFreqDamp = V(0.25f);
    f.p->updateDecayTimes();
    EXPECT_NEAR(mid.decay[1], g * (1 - 0.5 * n), 1e-5);

    // High damping goes back to 0 first, so that the factors below show the low damping alone: 0.8
    // at harmonic 0, 0.82 at harmonic 1 and none left at harmonic 10.
    f.p->highFreqDamp = V(0.0f);
    f.p->lowFreqDamp = V(1.0f);
    f.p->updateDecayTimes();
    EXPECT_NEAR(low.decay[0], 0.8 * g, 1e-5);
    EXPECT_NEAR(low.decay[1], 0.82 * g, 1e-5);
    EXPECT_NEAR(mid.decay[2], g, 1e-5); // harmonic 10
}

TEST(MorvexProcessor, with_no_modulation_and_one_voice_every_channel_starts_from_the_same_phases)
{
    Fixture left(false), right(true);
    left.p->setModMode(ModulationModes::None);
    right.p->setModMode(ModulationModes::None);
    // The first phase drawn after the seed sequence of 5031937.
    std::uint32_t w[8];
    std::seed_seq s{5031937u};
    s.generate(w, w + 8);
    Group::Noise n;
    n.x = kelmara::dsp::Vec<unsigned int, 4>(w[0], w[1], w[2], w[3]);
    n.y = kelmara::dsp::Vec<unsigned int, 4>(w[4], w[5], w[6], w[7]);
    // Maps uniform values from 0..1 to phases from -pi to pi.
    const V phase = (Group::uniform(n) * 2.0f - 1.0f) * 3.14159265f;
    for (int l = 0; l < 4; ++l) {
        EXPECT_EQ(left.p->bank.partials[0].phase[l], phase[l]);
        EXPECT_EQ(right.p->bank.partials[0].phase[l], phase[l]);
    }
    // Group 300 lies far beyond the 64 groups one voice uses, so the phases must be set for
    // inactive groups as well.
    EXPECT_EQ(left.p->bank.partials[300].phase[2], right.p->bank.partials[300].phase[2]);

    // Chorus starts the left channel at a quarter cycle, the right at 0.
    left.p->setModMode(ModulationModes::Chorus);
    right.p->setModMode(ModulationModes::Chorus);
    EXPECT_EQ(left.p->bank.partials[7].chorus.phase[1], 0.25f);
    EXPECT_EQ(right.p->bank.partials[7].chorus.phase[1], 0.0f);
}

TEST(MorvexProcessor, mono_poly_mode_sets_the_active_range_and_the_voices_release_for_ever_in_mode_0)
{
    Fixture f;
    f.p->decayTime = 0.5f;
    f.p->setMonoPolyMode(MonoPolyModes::Mono);
    EXPECT_EQ(f.p->bank.activeCount, 64u);
    EXPECT_TRUE(f.p->bank.countChanged);
    EXPECT_TRUE(f.p->fundamentalFlag && f.p->layoutFlag && f.p->voiceAssignmentFlag && f.p->ratioFlag);
    // The mode only takes effect on the voices when the decay times are updated, hence a call
    // after each change. In Mono the release time is the largest float; in Poly it is the decay
    // time.
    f.p->updateDecayTimes();
    EXPECT_EQ(f.p->poly.voices[3].releaseTime, std::numeric_limits<float>::max());
    f.p->setMonoPolyMode(MonoPolyModes::Poly);
    f.p->updateDecayTimes();
    EXPECT_EQ(f.p->poly.voices[3].releaseTime, 0.5f);
    // Eight copies of 64 groups are 512, which at one group per sample just fills the 512 ticks of
    // a frame.
    f.p->setUnison(8);
    EXPECT_EQ(f.p->bank.activeCount, 512u);
    f.frame();
    EXPECT_EQ(f.p->bank.groupsPerSample, 1u);
    EXPECT_EQ(f.p->bank.cursor, 512u);
}

TEST(MorvexProcessor, a_partial_whose_shifted_bin_leaves_the_spectrum_only_decays)
{
    Fixture f;
    f.p->setUnison(1);
    f.p->decayTime = 1.0f;
    f.p->updateDecayTimes();
    f.p->fundamentalHz = 468.75f;
    f.p->fundamentalFlag = true;
    f.input[10] = {1.0f, 0.0f};
    f.frame();
    const float before = f.p->bank.partials[0].amplitude[0];
    EXPECT_NEAR(before, 1.0f, 1e-6);
    // A read ratio that sends the fundamental's bin below 0.
    f.p->readRatio = V(-1.0f);
    f.frame();
    EXPECT_NEAR(f.p->bank.partials[0].amplitude[0], before * f.p->bank.partials[0].decay[0], 1e-6);
}

TEST(MorvexProcessor, reseeds_from_the_bank_seed_once_modulated_or_in_unison)
{
    Fixture f;
    ASSERT_EQ(f.p->bank.seed, 42u); // the fixed-seed switch is on
    std::uint32_t w[8];
    std::seed_seq s{42u};
    s.generate(w, w + 8);
    Group::Noise n;
    n.x = kelmara::dsp::Vec<unsigned int, 4>(w[0], w[1], w[2], w[3]);
    n.y = kelmara::dsp::Vec<unsigned int, 4>(w[4], w[5], w[6], w[7]);
    const V phase = (Group::uniform(n) * 2.0f - 1.0f) * 3.14159265f;
    // Modulation alone is enough to switch from the fixed seed to the bank's own, even with a
    // single voice, and here the phases are drawn anew.
    f.p->setModMode(ModulationModes::Granular);
    EXPECT_EQ(f.p->bank.partials[0].phase[1], phase[1]);
    // Two voices reseed without new phases.
    f.p->setModMode(ModulationModes::None);
    // Taken after the return to None, because that change may itself set the phases. Only the
    // effect of setUnison is then compared.
    const float before = f.p->bank.partials[0].phase[0];
    f.p->setUnison(2);
    EXPECT_EQ(f.p->bank.partials[0].phase[0], before);
    // The raw seed words stand in the noise state, which shows that it was reseeded although the
    // phases were left alone.
    EXPECT_EQ(f.p->bank.noise.x[2], w[2]);
    EXPECT_EQ(f.p->bank.noise.y[3], w[7]);
}

TEST(MorvexProcessor, in_note_driven_mode_a_voice_gives_the_fundamental_of_its_groups)
{
    Fixture f;
    f.p->pitchMode = PitchModes::Midi;
    f.p->setMonoPolyMode(MonoPolyModes::Mono);
    // This frame uses up the flags that the mode change raised, so the note below starts from a
    // settled bank.
    f.p->nextFrame();
    EXPECT_FALSE(f.p->fundamentalFlag);
    // Note 69 is 440 Hz. The note raises the assignment flag, and the partials change only when
    // the next frame acts on it.
    f.p->poly.noteOn({69, 1.0f, 5});
    EXPECT_TRUE(f.p->voiceAssignmentFlag);
    f.p->nextFrame();
    // The voice ticked: 440 Hz for every group of slot 0, harmonics above it.
    const double w0 = 440.0 * 2 * pi / R;
    // Harmonics count from 0 and, without stretch, the ratio is the harmonic plus one. Lane 3 of
    // group 0 is therefore 4 * w0, and the last lane of group 63, harmonic 255, is 256 * w0.
    EXPECT_NEAR(f.p->bank.partials[0].fundamental[0], w0, w0 * 2e-5);
    EXPECT_NEAR(f.p->bank.partials[0].frequency[3], 4 * w0, 4 * w0 * 2e-5);
    EXPECT_NEAR(f.p->bank.partials[63].frequency[3], 256 * w0, 256 * w0 * 2e-5);
    EXPECT_TRUE(f.p->bank.partials[0].active);
}

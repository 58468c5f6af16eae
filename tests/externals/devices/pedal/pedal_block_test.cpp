// The pedal block in-process: its parameter mappings in single precision,
// every coefficient derived again from its formula, the tone stack's
// frequency response by a DFT of its impulse response, and the block's
// behaviour (type switching, mix, sub boost, DC-free and bounded output).
#include "externals/devices/pedal/blocks/devices/pedal/pedal.h"
#include "externals/dsp/debugging/failed_assertion.h"

#include "tests/externals/dsp/reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace {

using namespace kelmara::blocks::pedal;
using Pair = Pedal::Pair;
constexpr double kPi = std::numbers::pi;

// k is an angular frequency divided by the sample rate. q stays below pi * pi / 4, about 2.47, so
// the divisor 4 - q can't reach 0. At k = 0 the result is 0; at k = pi / 2, q is about 1.234 and
// the result about 1.784.
double refM(double k)
{
    const double s = k * k, p = 1 / (s + kPi * kPi / 4), q = s * p * kPi * kPi / 4;
    return 4 * q / (4 - q);
}
double refG(double k) { return std::sqrt(refM(k)); }
// The expected high gain of a filter whose low gain is 1. The result is g at k = 0 and nears 1 as
// k grows. With g = 1, a is 1 and the result is 1 for any k, a quick check after a change.
double refZ(double k, double g)
{
    const double a = (g * g * kPi * kPi / 4 + k * k) / (k * k + kPi * kPi / 4);
    return std::sqrt((a - 1) * refM(k) / 4 + a);
}
// The mirror of refZ: 1 at k = 0, nearing g as k grows. Here g is the filter's low gain, as the
// calls below pair them: 0 with the high-passes, 0.5 with the second fuzz filter.
double refY(double k, double g)
{
    const double b = (g * g * k * k + kPi * kPi / 4) / (k * k + kPi * kPi / 4);
    return std::sqrt((b - g * g) * refM(k) / 4 + b);
}
// w0 is in radians per second and must not be 0, since theta divides. For w0 far below fs both
// brackets are close to 1 and the result is close to 2 * fs: at w0 = 607.9 and fs = 44100, theta
// is about 0.0138 and the result just under 88200. The limit on theta keeps it below pi however
// high w0 is.
double refK(double w0, double fs)
{
    const double theta = std::min(w0 / fs, 3.1337386719558187), h = theta / 2;
    return 2 * w0 * (1 + h * h * (-0.429867256894 + 0.009981877999 * h * h)) /
           (theta * (0.999999492001 - 0.096524608111 * h * h));
}

// The tolerance scales with the expected value, so an expected 0 demands an exact 0.
void expectRelative(double actual, double expected, const char *what, double tolerance = 1e-12)
{
    EXPECT_NEAR(actual, expected, tolerance * std::fabs(expected)) << what;
}

// The amplitude of one frequency in x, past its first skip samples.
double level(const std::vector<double> &x, double hz, double fs, std::size_t skip)
{
    // skip must be less than the length of x, or there is no tail to measure. Scaling by 2 over
    // the length gives the true amplitude when the tail holds a whole number of cycles, so callers
    // choose their lengths for that: 4800 samples of 1000 Hz at 48000 are 100 cycles.
    const std::vector<double> tail(x.begin() + static_cast<long>(skip), x.end());
    return 2 * std::abs(dsp_reference::dft(tail, 2 * kPi * hz / fs)) / static_cast<double>(tail.size());
}

// Left channel of the block's output for a sine (and a DC offset).
std::vector<double> run(Pedal &p, double hz, double amplitude, double fs, std::size_t n, double offset = 0.0)
{
    std::vector<double> out(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double x = offset + amplitude * std::sin(2 * kPi * hz * static_cast<double>(i) / fs);
        // The second lane gets the negated signal, so the two lanes have different points to
        // solve. The pedal keeps its state between calls, while the sine starts again at phase 0.
        out[i] = p.tickInternal(Sample(x, -x))[0];
    }
    return out;
}

TEST(pedal_block, gain_sets_the_drives_and_the_fuzz_pot_in_single_precision)
{
    // Below a gain of 0.5 the pot falls with slope 1.8, above it rises with slope 0.2. A gain of
    // 0.25 gives 0.8 + 0.05 - 0.4 = 0.45. The ends come out as 0 and 1 and are clamped to 0.01 and
    // 0.99.
    const struct {
        float gain;
        float pot;
    } rows[] = {{0.0f, 0.01f}, {0.5f, 0.9f}, {1.0f, 0.99f}, {0.25f, 0.45f}, {0.49f, 0.882f}, {0.75f, 0.95f},
                {0.05f, 0.09f}};
    for (const auto &r : rows) {
        Pedal p(44100.0f);
        p.setGain(r.gain);
        EXPECT_EQ(p.overdrive().drive, static_cast<double>(r.gain));
        EXPECT_EQ(p.distortion().drive, static_cast<double>(r.gain));
        const float m = r.gain < 0.5f ? 0.5f - r.gain : 0.0f;
        // Computed in float and widened only for the comparison. The same formula in double would
        // differ in the last bits and fail the exact check; the table checks the formula itself,
        // within 1e-6.
        const float pot = std::clamp(0.8f + 0.2f * r.gain - 1.6f * m, 0.01f, 0.99f);
        EXPECT_EQ(p.fuzz().pot, static_cast<double>(pot)) << r.gain;
        EXPECT_NEAR(p.fuzz().pot, r.pot, 1e-6) << r.gain;
    }
}

TEST(pedal_block, band_controls_map_to_slider_positions_and_admittances)
{
    // The slope is 0.8 up to 0.5 on either side of 0 and 0.2 beyond. For 0.25 the position is
    // 0.125 * 1.2 + 0.5 + 0.05 = 0.7; for 0.75 it is 0.3 + 0.5 + 0.15 = 0.95.
    const struct {
        float x;
        double position;
    } rows[] = {{-1.0f, 0.001}, {0.0f, 0.5}, {1.0f, 0.999}, {-0.5f, 0.1}, {0.5f, 0.9},
                {0.25f, 0.7}, {-0.75f, 0.05}, {0.75f, 0.95}, {2.0f, 0.999}};
    for (const auto &r : rows) {
        Pedal p(48000.0f);
        p.setBass(r.x);
        // The mapping is symmetric about 0.5, so the negated control must land at 1 minus the
        // row's position. It also shows that the bands don't share a value.
        p.setMid(-r.x);
        p.setTreble(r.x);
        const PedalToneStack &t = p.toneStack();
        const float x = r.x;
        const float position = std::clamp(std::clamp(0.5f * x, -0.25f, 0.25f) * 1.2f + 0.5f + 0.2f * x, 0.001f, 0.999f);
        EXPECT_EQ(t.bass.position, static_cast<double>(position)) << x;
        EXPECT_EQ(t.treble.position, static_cast<double>(position)) << x;
        EXPECT_NEAR(t.bass.position, r.position, 1e-6) << x;
        EXPECT_NEAR(t.mid.position, 1.0 - r.position, 1e-6) << x;
        const double p2 = t.bass.position;
        // Keeping the position between 0.001 and 0.999 keeps p2 - p2 * p2 away from 0. At 0.5 the
        // divisor is 0.25 * 25000 = 6250 and the admittance 1.6; at 0.999 it is about 400.
        EXPECT_DOUBLE_EQ(t.bass.admittance, 10000.0 / ((p2 - p2 * p2) * 25000.0)) << x;
    }
    Pedal p(48000.0f);
    EXPECT_EQ(p.toneStack().bass.admittance, 1.6);
    EXPECT_EQ(p.toneStack().mid.position, 0.5);
}

void expectCoefficients(const Pedal &p, double fs)
{
    SCOPED_TRACE(fs);
    // The low gains are plain constants and must match exactly. The other two go through square
    // roots and divisions, so they get a relative tolerance.
    const auto onePole = [](const OnePole &f, double g, double low, double high, const char *what) {
        expectRelative(f.g, g, what);
        EXPECT_EQ(f.lowGain, low) << what;
        expectRelative(f.highGain, high, what);
    };
    const double hp = 2 * kPi * 5 / fs;
    onePole(p.inputHighPass(), refG(hp), 0, refY(hp, 0), "input high-pass");
    onePole(p.secondHighPass(), refG(hp), 0, refY(hp, 0), "second high-pass");
    for (const auto &[f, hz, what] : {std::tuple{&p.overdriveFilter(), 1000.0, "overdrive"},
                                      std::tuple{&p.distortionFilter(), 6000.0, "distortion"},
                                      std::tuple{&p.fuzzFilter1(), 15000.0, "fuzz 1"}}) {
        const double k = 2 * kPi * hz / fs;
        onePole(*f, refG(k), 1, refZ(k, 0), what);
    }
    // These two constants stand where the others have 2 * kPi * hz, so they are angular
    // frequencies already and must not be multiplied by 2 pi again.
    const double k2 = 2665.7297628950196 / fs, ks = 1271.6272980219007 / fs;
    onePole(p.fuzzFilter2(), refG(k2), 0.5, refY(k2, 0.5), "fuzz 2");
    // Both gains are one less than those of a shelf with a low gain of 2.5, because the filter
    // supplies just what is added to the signal: 2.5 - 1 = 1.5 at the bottom, and close to 0 at
    // the top.
    onePole(p.subFilter(), refG(ks), 1.5, refY(ks, 2.5) - 1, "sub");

    const PedalToneStack &t = p.toneStack();
    // The factor that makes the admittances plain numbers, the same 10000 as in the band controls'
    // admittance. The elements only fit together if they share it.
    const double o = 10000;
    const double kb = refK(607.9055436800645, fs), yb = 3.3e-7 * kb * o / (1 + 8.91e-4 * kb);
    expectRelative(t.bass1.y, yb, "bass 1");
    expectRelative(t.bass1.c1, -yb, "bass 1 c1");
    expectRelative(t.bass1.c2, (1 - 8.91e-4 * kb) / (1 + 8.91e-4 * kb), "bass 1 c2");
    // The signs differ between the two bass elements: c1 is minus y in the first and plus y in the
    // second, and c2 is exactly -1 here.
    expectRelative(t.bass2.y, o / (8.2 * kb), "bass 2");
    expectRelative(t.bass2.c1, o / (8.2 * kb), "bass 2 c1");
    EXPECT_EQ(t.bass2.c2, -1.0);
    // The gain passed to refZ is 1 + 10000 / 2200, about 5.545. y and c1 differ only in sign.
    const double kt = 20661.157024793392 / fs, z = refZ(kt, 1 + o / 2200), r = refG(kt);
    expectRelative(t.trebleElement.y, (2 * z - 2) / (r + 2), "treble", 1e-9);
    expectRelative(t.trebleElement.c1, (2 - 2 * z) / (r + 2), "treble c1", 1e-9);
    expectRelative(t.trebleElement.c2, (r - 2) / (r + 2), "treble c2", 1e-9);
}

void expectMidElements(const PedalToneStack &t, double inductance, double fs)
{
    // f0 is the resonance of the inductance with 2.7e-8 farads: 3.3 gives about 533 Hz, 0.72 about
    // 1141 Hz and 0.22 about 2065 Hz. These are the nominal frequencies of the mid band test
    // further down.
    const double o = 10000, f0 = 1 / (2 * kPi * std::sqrt(2.7e-8 * inductance));
    const double km = refK(2 * kPi * f0, fs), y = 2.7e-8 * km * o / (1 + 1.512e-4 * km);
    expectRelative(t.mid1.y, y, "mid 1");
    expectRelative(t.mid1.c1, -y, "mid 1 c1");
    expectRelative(t.mid1.c2, (1 - 1.512e-4 * km) / (1 + 1.512e-4 * km), "mid 1 c2", 1e-11);
    expectRelative(t.mid2.y, o / (km * inductance), "mid 2");
    EXPECT_EQ(t.mid2.c2, -1.0);
}

TEST(pedal_block, coefficients_follow_their_formulas_at_the_stored_rate)
{
    for (float fs : {44100.0f, 48000.0f}) {
        Pedal p(fs);
        expectCoefficients(p, fs);
        expectMidElements(p.toneStack(), 0.72, fs);
    }
    // A new rate recomputes them all, the circuits' too.
    Pedal p(44100.0f);
    // The change goes through a pedal already set up at 44100, so a coefficient left over from the
    // old rate would show.
    p.setSampleRate(96000.0f);
    EXPECT_EQ(p.sampleRate(), 96000.0f);
    expectCoefficients(p, 96000.0);
    expectMidElements(p.toneStack(), 0.72, 96000.0);
    // Circuits set to 96000 on their own serve as the reference. The same computation runs in
    // both, so the results must be equal to the bit.
    PedalOverdrive o;
    o.setSampleRate(96000.0);
    EXPECT_EQ(p.overdrive().cg, o.cg);
    EXPECT_EQ(p.distortion().cd, PedalDistortion(96000.0f).cd);
    PedalFuzz z;
    z.setSampleRate(96000.0);
    EXPECT_EQ(p.fuzz().ci, z.ci);
}

TEST(pedal_block, the_mid_frequency_takes_0_to_2_and_keeps_the_band_sources)
{
    Pedal p(48000.0f);
    // The mid control is turned up and a signal played so that the band's elements hold something.
    // The assertion on h below makes sure of it; otherwise "sources kept" would compare 0 with 0.
    p.setMid(1.0f);
    for (int i = 0; i < 100; ++i)
        p.tick(Pair(0.3f * std::sin(0.1f * i), 0.0f));
    const PedalToneStack before = p.toneStack();
    ASSERT_NE(before.mid1.h[0], 0.0);
    // Values outside 0 to 2 are ignored, not clamped: 3 leaves the selection at 1 rather than
    // moving it to 2.
    for (int n : {3, -1, 1, 1000, std::numeric_limits<int>::min()}) {
        p.setMidFrequency(n);
        EXPECT_EQ(p.toneStack().midFrequency, 1) << n;
        EXPECT_EQ(p.toneStack().mid1.y, before.mid1.y) << n;
        EXPECT_EQ(p.toneStack().mid2.y, before.mid2.y) << n;
    }
    // The order 0, 2, 1 makes each call a real change, since the selection starts at 1. No sample
    // is played in between, so h must keep its values while the coefficients move.
    for (const auto &[n, inductance] : {std::pair{0, 3.3}, std::pair{2, 0.22}, std::pair{1, 0.72}}) {
        p.setMidFrequency(n);
        EXPECT_EQ(p.toneStack().midFrequency, n);
        expectMidElements(p.toneStack(), inductance, 48000.0);
        EXPECT_EQ(p.toneStack().mid1.h[0], before.mid1.h[0]) << "sources kept";
        EXPECT_EQ(p.toneStack().mid2.h[0], before.mid2.h[0]);
    }
}

// |H| of the tone stack at hz, from 8192 samples of its impulse response.
double toneResponse(const std::vector<double> &h, double hz, double fs) { return std::abs(dsp_reference::dft(h, 2 * kPi * hz / fs)); }

// The stack is taken by value, so the caller's copy stays at rest and can be measured again with
// other settings. It must be at rest when passed in, or old state would mix into the response.
std::vector<double> impulseResponse(PedalToneStack t)
{
    std::vector<double> h(8192);
    for (std::size_t n = 0; n < h.size(); ++n)
        h[n] = t.process(Sample(n == 0 ? 1.0 : 0.0))[0];
    return h;
}

TEST(pedal_tone_stack, the_mid_band_peaks_near_its_selected_frequency)
{
    const double nominal[] = {533.0, 1141.0, 2065.0};
    for (double fs : {44100.0, 48000.0}) {
        double previous = 0;
        for (int selection = 0; selection < 3; ++selection) {
            SCOPED_TRACE(testing::Message() << fs << " " << selection);
            PedalToneStack t;
            // The selection is set before the rate because setSampleRate computes the mid elements
            // from it.
            t.midFrequency = selection;
            t.setSampleRate(fs);
            t.mid.set(1.0f);
            const auto boost = impulseResponse(t);
            t.mid.set(-1.0f);
            const auto cut = impulseResponse(t);
            double peak = 0, peakHz = 0;
            // Steps of half a percent, about 800 over the range, place the peak far more finely
            // than the 12 percent allowed below.
            for (double hz = 150; hz < 8000; hz *= 1.005) {
                const double m = toneResponse(boost, hz, fs);
                if (m > peak)
                    peak = m, peakHz = hz;
            }
            EXPECT_NEAR(peakHz / nominal[selection], 1.0, 0.12) << peakHz;
            // Holds trivially for the first selection, where previous is 0. After that it keeps
            // the peaks apart, even if each lay within its own tolerance.
            EXPECT_GT(peakHz, previous * 1.5);
            previous = peakHz;
            EXPECT_GT(peak, 2.0);
            // Cut: a dip where the boost peaks; both far from it, about flat.
            EXPECT_LT(toneResponse(cut, peakHz, fs), 0.5);
            EXPECT_NEAR(toneResponse(boost, 40.0, fs), 1.0, 0.05);
            EXPECT_NEAR(toneResponse(cut, 40.0, fs), 1.0, 0.05);
        }
    }
}

TEST(pedal_tone_stack, is_flat_with_every_band_at_0_and_tilts_with_bass_and_treble)
{
    for (double fs : {44100.0, 48000.0}) {
        PedalToneStack t;
        t.setSampleRate(fs);
        const auto flat = impulseResponse(t);
        for (double hz : {30.0, 100.0, 500.0, 1000.0, 3000.0, 8000.0, 15000.0})
            EXPECT_NEAR(toneResponse(flat, hz, fs), 1.0, 1e-6) << hz;
        // t is still at rest here, since impulseResponse worked on a copy, so both variants start
        // clean.
        PedalToneStack b = t, tr = t;
        b.bass.set(1.0f);
        tr.treble.set(1.0f);
        const auto bass = impulseResponse(b), treble = impulseResponse(tr);
        EXPECT_GT(toneResponse(bass, 80.0, fs), 1.5);
        EXPECT_NEAR(toneResponse(bass, 10000.0, fs), 1.0, 0.1);
        EXPECT_GT(toneResponse(treble, 8000.0, fs), 1.5);
        EXPECT_NEAR(toneResponse(treble, 60.0, fs), 1.0, 0.1);
    }
}

TEST(pedal_block, mix_0_returns_the_input_bit_for_bit)
{
    for (int type : {0, 1, 2}) {
        Pedal p(44100.0f);
        p.setType(type);
        // Full gain makes the wet signal differ strongly from the input, so a trace of it in the
        // output would show.
        p.setGain(1.0f);
        p.setDryWet(0.0f);
        for (int i = 0; i < 2000; ++i) {
            // The right channel goes well beyond 1, which shows that the dry path is not clamped,
            // and the small drift on the left varies the low bits. The first sample must match
            // too, so the mix applies at once.
            const Pair x(0.7f * std::sin(0.03f * i) + 1e-7f * i, -3.1f * std::cos(0.011f * i));
            const Pair y = p.tick(x);
            ASSERT_EQ(y.left, x.left) << type << " " << i;
            ASSERT_EQ(y.right, x.right) << type << " " << i;
        }
    }
}

TEST(pedal_block, a_type_change_starts_the_new_circuit_from_rest)
{
    Pedal p(48000.0f);
    EXPECT_EQ(p.type(), 0);
    p.setGain(0.8f);
    // Starting from type 0, each entry is a real change. 2 comes twice, so the fuzz is also
    // entered with state left from its earlier use.
    for (int type : {1, 2, 0, 2}) {
        for (int i = 0; i < 500; ++i)
            p.tickInternal(Sample(0.5 * std::sin(0.05 * i)));
        p.setType(type);
        EXPECT_EQ(p.type(), type);
        // The states are read straight after setType, before a tick could change them.
        EXPECT_EQ(p.inputHighPass().state[0], 0.0);
        EXPECT_EQ(p.secondHighPass().state[0], 0.0);
        EXPECT_EQ(p.subFilter().state[0], 0.0);
        EXPECT_EQ(p.toneStack().bass1.h[0], 0.0);
        EXPECT_EQ(p.toneStack().trebleElement.h[1], 0.0);
        switch (type) {
        case 0:
            EXPECT_EQ(p.overdrive().vC[0], 0.0);
            EXPECT_EQ(p.overdrive().sf[0], 0.0);
            EXPECT_EQ(p.overdriveFilter().state[0], 0.0);
            break;
        case 1:
            EXPECT_EQ(p.distortion().vD[0], 0.0);
            EXPECT_EQ(p.distortion().so[1], 0.0);
            EXPECT_EQ(p.distortionFilter().state[0], 0.0);
            break;
        case 2: {
            EXPECT_EQ(p.fuzzFilter1().state[0], 0.0);
            EXPECT_EQ(p.fuzzFilter2().state[0], 0.0);
            // Re-biased: the same point as a fresh fuzz finds.
            PedalFuzz z;
            z.setSampleRate(48000.0);
            z.pot = p.fuzz().pot;
            z.bias();
            EXPECT_EQ(p.fuzz().vq[0], z.vq[0]);
            EXPECT_EQ(p.fuzz().j[3][1], z.j[3][1]);
            break;
        }
        }
    }
    // The same type again changes nothing.
    p.tickInternal(Sample(0.5));
    // Taken after a non-zero sample, so a needless clearing would show in the comparison.
    const double state = p.inputHighPass().state[0];
    p.setType(2);
    EXPECT_EQ(p.inputHighPass().state[0], state);
}

TEST(pedal_block, reset_and_a_new_rate_clear_like_a_type_change)
{
    Pedal p(44100.0f);
    p.setType(2);
    for (int i = 0; i < 500; ++i)
        p.tickInternal(Sample(0.5 * std::sin(0.05 * i)));
    p.reset();
    EXPECT_EQ(p.inputHighPass().state[0], 0.0);
    EXPECT_EQ(p.toneStack().mid2.h[0], 0.0);
    // Input 0 stays at 0 out of the fuzz's rest.
    for (int i = 0; i < 4410; ++i)
        ASSERT_NEAR(p.tickInternal(Sample(0.0))[0], 0.0, 1e-4) << i;
    // The stretch of silence has brought the block back near rest, so it is played again before
    // the new rate is set.
    for (int i = 0; i < 500; ++i)
        p.tickInternal(Sample(0.5 * std::sin(0.05 * i)));
    p.setSampleRate(48000.0f);
    EXPECT_EQ(p.secondHighPass().state[0], 0.0);
    EXPECT_EQ(p.fuzzFilter2().state[0], 0.0);
    // A new rate clears the states but keeps the selected circuit.
    EXPECT_EQ(p.type(), 2);
    for (int i = 0; i < 4800; ++i)
        ASSERT_NEAR(p.tickInternal(Sample(0.0))[0], 0.0, 1e-4) << i;
}

TEST(pedal_block, gain_raises_the_level_of_every_circuit)
{
    const double fs = 48000.0;
    for (int type : {0, 1, 2}) {
        std::vector<double> levels;
        for (float gain : {0.0f, 0.5f, 1.0f}) {
            Pedal p(static_cast<float>(fs));
            p.setType(type);
            p.setGain(gain);
            // Half of the 9600 samples are skipped as settling; the other 4800 hold 100 whole
            // cycles. A new pedal for each gain keeps one run's state out of the next.
            levels.push_back(level(run(p, 1000.0, 0.05, fs, 9600), 1000.0, fs, 4800));
        }
        EXPECT_GT(levels[1], levels[0] * 1.2) << type;
        EXPECT_GT(levels[2], levels[1]) << type;
    }
}

TEST(pedal_block, the_output_is_free_of_dc_and_bounded)
{
    const double fs = 44100.0;
    for (int type : {0, 1, 2}) {
        for (float gain : {0.0f, 1.0f}) {
            Pedal p(static_cast<float>(fs));
            p.setType(type);
            p.setGain(gain);
            p.setBass(1.0f);
            p.setTreble(1.0f);
            p.setMid(1.0f);
            p.enableSub(true);
            // Four seconds, with the mean taken over the last. That second holds exactly 200
            // cycles, so the sine and its harmonics average to 0 and what remains is DC, despite
            // the input's offset of 0.5.
            const auto out = run(p, 200.0, 2.0, fs, 4 * 44100, 0.5);
            double mean = 0, peak = 0;
            for (std::size_t i = 3 * 44100; i < out.size(); ++i) {
                mean += out[i];
                peak = std::max(peak, std::fabs(out[i]));
            }
            mean /= 44100;
            // Also catches a NaN sample, which std::max would leave out of peak but which turns
            // mean into NaN and fails the comparison.
            EXPECT_LT(std::fabs(mean), 0.01 * peak + 1e-6) << type << " " << gain;
            EXPECT_LT(peak, 20.0) << type << " " << gain;
            EXPECT_TRUE(std::isfinite(peak));
        }
    }
}

TEST(pedal_block, the_sub_adds_a_low_boost_only)
{
    const double fs = 48000.0;
    for (int type : {0, 1, 2}) {
        double low[2], high[2];
        for (bool on : {false, true}) {
            Pedal p(static_cast<float>(fs));
            p.setType(type);
            p.enableSub(on);
            // on serves as the index: 0 without the boost, 1 with it. The 24000 samples measured
            // hold 30 cycles of 60 Hz. The high tone gets its own pedal so that it starts from
            // rest.
            low[on] = level(run(p, 60.0, 0.02, fs, 48000), 60.0, fs, 24000);
            Pedal q(static_cast<float>(fs));
            q.setType(type);
            q.enableSub(on);
            high[on] = level(run(q, 6000.0, 0.02, fs, 9600), 6000.0, fs, 4800);
        }
        // The added 1.5 gives 2.5 at the very bottom; asking for 1.8 leaves room for 60 Hz lying
        // above that.
        EXPECT_GT(low[1], 1.8 * low[0]) << type;
        EXPECT_NEAR(high[1] / high[0], 1.0, 0.05) << type;
    }
}

TEST(pedal_block, not_a_number_stays_in_its_channel_until_reset)
{
    for (int type : {0, 1, 2}) {
        Pedal p(44100.0f), fresh(44100.0f);
        p.setType(type);
        fresh.setType(type);
        // Both pedals get the same 0 on the right, so from here on their right channels have had
        // the same input.
        p.tick(Pair(std::numeric_limits<float>::quiet_NaN(), 0.0f));
        fresh.tick(Pair(0.0f, 0.0f));
        for (int i = 0; i < 100; ++i) {
            const Pair x(0.1f * std::sin(0.1f * i), 0.2f * std::sin(0.07f * i));
            const Pair y = p.tick(x);
            // Near, not equal: the lanes' solves stop together, so the
            // unsettled lane gives the other more steps.
            ASSERT_NEAR(y.right, fresh.tick(x).right, 1e-4) << type << " the other channel goes on";
            ASSERT_TRUE(std::isfinite(y.left)) << "clamped, never infinite";
        }
        // The NaN is still in the filter's state although the output was finite, so new input
        // alone does not clear it; reset does.
        EXPECT_TRUE(std::isnan(p.inputHighPass().state[0])) << type;
        p.reset();
        // Exact equality is possible again: after reset neither lane is unsettled, so both pedals
        // take the same steps. Type and parameters must match, as reset leaves them alone.
        Pedal again(44100.0f);
        again.setType(type);
        for (int i = 0; i < 100; ++i) {
            const Pair x(0.1f * std::sin(0.1f * i), 0.2f * std::sin(0.07f * i));
            const Pair y = p.tick(x), z = again.tick(x);
            ASSERT_EQ(y.left, z.left) << type << " " << i;
            ASSERT_EQ(y.right, z.right) << type << " " << i;
        }
    }
}

TEST(pedal_block_death, a_type_outside_the_three_circuits_stops_the_process)
{
    // The statement runs in a child process, which must die with this text on its error output.
    // The pattern ends at the colon, so whatever follows it there may change.
    EXPECT_DEATH(
        {
            Pedal p(44100.0f);
            p.setType(3);
        },
        "ASSERT 'false': expression failed in file 'kelmara/blocks/devices/pedal/Pedal:");
}

} // namespace

// The parts of the multi-stage distortion block on their own: the stage
// filter's responses against the bilinear transforms of its prototypes,
// the shapers against their formulas and the two circuit models against
// their own equations, and the modulation sources.
#include "externals/devices/grull/blocks/devices/grull/grull_filter.h"
#include "externals/devices/grull/blocks/devices/grull/grull_modulation.h"
#include "externals/devices/grull/blocks/devices/grull/grull_stage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <vector>

namespace {

using namespace kelmara::blocks::grull;
using cd = std::complex<double>;

// Expected numbers below depend on this rate: 1000 Hz gives a comb delay of 24 samples, and kRate
// / 4 gives a phase step of 0.25.
constexpr float kRate = 48000.0f;

// Feeds one unit sample and then zeros, reading lane 0. The filter is advanced n samples and not
// reset here, so callers pass a freshly built one; leftover state would add to the response.
std::vector<double> impulse_response(GrullFilter &f, std::size_t n)
{
    std::vector<double> h(n);
    for (std::size_t i = 0; i < n; ++i)
        h[i] = f.tick(Vec4(i == 0 ? 1.0f : 0.0f))[0];
    return h;
}

// Evaluates the transform at one angular frequency w, in radians per sample. The sum stops at the
// end of h, so the response has to have died away by then for the result to stand for the whole
// filter.
cd dft(const std::vector<double> &h, double w)
{
    cd sum = 0.0;
    for (std::size_t n = 0; n < h.size(); ++n)
        sum += h[n] * std::exp(cd(0.0, -w * static_cast<double>(n)));
    return sum;
}

// H(s) of the normalised prototypes at s = c (1 - z^-1) / (1 + z^-1), c = 2/g.
struct Prototype {
    // k is the damping, peak a linear gain rather than decibels, and wl, wb and wh weight the
    // three numerator terms that the morph mixes.
    double k, peak, wl, wb, wh;
    cd operator()(FilterType t, cd s) const
    {
        // The resonance sits at s = j, where s * s + 1 vanishes and the denominator is k * s
        // alone. This is why the notch is zero there and the lowpass has magnitude 1 / k.
        const cd den = s * s + k * s + 1.0;
        switch (t) {
        case FilterType::Lowpass: return 1.0 / den;
        case FilterType::Bandpass: return s / den;
        case FilterType::Highpass: return s * s / den;
        case FilterType::Notch: return (s * s + 1.0) / den;
        case FilterType::Peak: {
            // Dividing the damping by the root of the gain changes the width with the gain. At s =
            // j the fraction becomes 1 and the response is exactly peak; with peak = 1 the second
            // term drops out at every frequency.
            const double kp = k / std::sqrt(peak);
            return 1.0 + (peak - 1.0) * kp * s / (s * s + kp * s + 1.0);
        }
        // Among the rows that use this struct, Morph alone gets here. Comb and Resampling have no
        // prototype of this form and must not be passed in.
        default: return (wl + wb * s + wh * s * s) / den;
        }
    }
};

TEST(GrullFilter, state_variable_types_follow_the_bilinear_transform_of_their_prototypes)
{
    const struct {
        FilterType type;
        float frequency, resonance, morph, peakDb;
    } rows[] = {
        {FilterType::Lowpass, 1000.0f, 0.1f, 0.0f, 0.0f},  {FilterType::Lowpass, 5000.0f, 0.8f, 0.0f, 0.0f},
        {FilterType::Bandpass, 1000.0f, 0.5f, 0.0f, 0.0f}, {FilterType::Highpass, 3000.0f, 0.1f, 0.0f, 0.0f},
        {FilterType::Notch, 2000.0f, 0.3f, 0.0f, 0.0f},    {FilterType::Peak, 1500.0f, 0.6f, 0.0f, 9.0f},
        {FilterType::Peak, 1500.0f, 0.2f, 0.0f, -12.0f},   {FilterType::Morph, 1200.0f, 0.4f, 0.1f, 0.0f},
        {FilterType::Morph, 1200.0f, 0.4f, 0.4f, 0.0f},    {FilterType::Morph, 1200.0f, 0.4f, 0.9f, 0.0f},
    };
    for (const auto &r : rows) {
        // A new filter for each row keeps the tail of one response out of the next.
        GrullFilter f(kRate);
        f.setType(r.type);
        f.setFrequency(r.frequency);
        f.setResonance(r.resonance);
        f.setMorph(r.morph);
        // 9 dB becomes about 2.82 and -12 dB about 0.25, so both a boost and a cut are covered.
        const double peak = std::pow(10.0, r.peakDb / 20.0);
        f.setPeakGain(static_cast<float>(peak));
        const auto h = impulse_response(f, 8192);
        // The three morphing rows fall in different segments. m = 0.1 gives wl = 0.6 and wh = 0; m
        // = 0.4 gives wl = 0 and wh = 0.6; m = 0.9 gives wl = 1 and wh = 0.4.
        const double m = r.morph, wl = std::clamp(std::fabs(4 * m - 1.5) - 0.5, 0.0, 1.0),
                     wh = std::clamp(1.5 - std::fabs(4 * m - 2.5), 0.0, 1.0);
        // The bandpass weight keeps the sum of squares at one: 0.6 leaves 0.8. At m = 0.9 the
        // other two add up to 1.4, so the max with 0 is needed to keep the root real and the
        // weight becomes 0. Resonance 0.5 gives a damping of 1 / 1.5.
        const Prototype p{1.0 / (2.0 * r.resonance + 0.5), peak, wl, std::sqrt(std::max(0.0, 1 - (wl + wh) * (wl + wh))),
                          wh};
        // On the unit circle (1 - z^-1) / (1 + z^-1) equals j tan(w / 2), so this factor places
        // the set frequency exactly at s = j in spite of the warping of the transform.
        const double c = 1.0 / std::tan(M_PI * r.frequency / kRate);
        for (const double hz : {50.0, 300.0, 1000.0, 1500.0, 4000.0, 12000.0, 20000.0}) {
            const double w = 2.0 * M_PI * hz / kRate;
            const cd z1 = std::exp(cd(0.0, -w));
            const cd want = p(r.type, c * (1.0 - z1) / (1.0 + z1));
            // The error is absolute while the wanted response is below 1 and relative above it, so
            // that deep stopband values don't demand an impossible relative precision.
            EXPECT_LT(std::abs(dft(h, w) - want), 2e-3 * std::max(1.0, std::abs(want)))
                << static_cast<int>(r.type) << " at " << r.frequency << ", " << hz << " Hz";
        }
    }
}

TEST(GrullFilter, morph_points_are_the_plain_types_and_peak_one_is_the_identity)
{
    // With the weight formulas of the previous test, 0.25 gives the weights 0, 1, 0 and 0.75 gives
    // 1, 0, 1, which is s * s + 1, the notch. The positions 0 and 1 both give the lowpass, so the
    // morph closes into a circle.
    const struct {
        float morph;
        FilterType same;
    } rows[] = {{0.0f, FilterType::Lowpass}, {0.25f, FilterType::Bandpass}, {0.5f, FilterType::Highpass},
                {0.75f, FilterType::Notch}, {1.0f, FilterType::Lowpass}};
    for (const auto &r : rows) {
        GrullFilter a(kRate), b(kRate);
        a.setType(FilterType::Morph);
        b.setType(r.same);
        for (GrullFilter *f : {&a, &b}) {
            f->setFrequency(900.0f);
            f->setResonance(0.3f);
            f->setMorph(r.morph);
        }
        // The input starts from rest, so the comparison covers the transient as well as the
        // settled sine.
        for (int n = 0; n < 500; ++n) {
            const Vec4 x(std::sin(0.05f * static_cast<float>(n)));
            ASSERT_NEAR(a.tick(x)[0], b.tick(x)[0], 1e-5) << r.morph << " " << n;
        }
    }
    // No peak gain is set here, so this also checks that a new filter starts with a gain of one.
    GrullFilter peak(kRate);
    peak.setType(FilterType::Peak);
    peak.setFrequency(700.0f);
    for (int n = 0; n < 200; ++n) {
        const float x = std::cos(0.3f * static_cast<float>(n));
        ASSERT_NEAR(peak.tick(Vec4(x))[0], x, 1e-6) << n;
    }
}

TEST(GrullFilter, notch_silences_its_centre_and_the_parameter_mappings_hold)
{
    GrullFilter f(kRate);
    f.setType(FilterType::Notch);
    f.setFrequency(1000.0f);
    f.setResonance(0.5f);
    double tail = 0.0;
    for (int n = 0; n < 48000; ++n) {
        const float y = f.tick(Vec4(std::sin(2.0f * float(M_PI) * 1000.0f * static_cast<float>(n) / kRate)))[0];
        // The first 40000 samples are skipped because the onset of the sine rings through the
        // notch before the cancellation settles.
        if (n > 40000)
            tail = std::max(tail, std::fabs(static_cast<double>(y)));
    }
    EXPECT_LT(tail, 2e-3);
    // The three values follow from resonance 0.5: damping 1 / (2 * 0.5 + 0.5), comb gain 0.1 + 0.9
    // * 0.5 = 0.55, and a normaliser of one over one plus that gain.
    EXPECT_NEAR(f.damping(), 1.0 / 1.5, 1e-7);
    EXPECT_NEAR(f.combGain(), 0.55, 1e-7);
    EXPECT_NEAR(f.combNormaliser(), 1.0 / 1.55, 1e-7);
    EXPECT_NEAR(f.coefficient(), 2.0 * std::tan(M_PI * 1000.0 / kRate), 1e-6);
    // The comb delay is half a period: 48000 / (2 * 1000) = 24 samples.
    EXPECT_EQ(f.combDelay(), 24.0);
    EXPECT_EQ(f.combSlots(), 2403u);
    // At the sampling rate itself the phase step would be 1 and the half period 0.5 samples. Both
    // are held at limits, 0.99 and 1.
    f.setFrequency(kRate);
    EXPECT_FLOAT_EQ(f.resamplingIncrement(), 0.99f);
    EXPECT_EQ(f.combDelay(), 1.0);
}

TEST(GrullFilter, comb_is_one_plus_its_gain_at_the_delay_and_holds_x_times_the_normaliser_until_filled)
{
    for (const float r : {0.0f, 0.5f, 1.0f}) {
        GrullFilter f(kRate);
        f.setType(FilterType::Comb);
        f.setFrequency(1000.0f); // D = 24
        f.setResonance(r);
        // The response has no feedback, so it ends soon after the delay of 24 samples and 256
        // samples contain all of it.
        const auto h = impulse_response(f, 256);
        // The normaliser brings the largest possible gain, 1 + gc, back to 1. With r = 1 the gain
        // gc is 1 and 1000 Hz, where 24 samples are half a turn, cancels completely, while 2000 Hz
        // passes at 1.
        const double gc = 0.1 + 0.9 * r, nc = 1.0 / (1.0 + gc);
        EXPECT_NEAR(h[0], nc, 1e-7);
        for (const double hz : {500.0, 1000.0, 2000.0, 3000.0, 7777.0}) {
            const double w = 2.0 * M_PI * hz / kRate;
            EXPECT_NEAR(std::abs(dft(h, w)), std::abs(1.0 + gc * std::exp(cd(0.0, -w * 24.0))) * nc, 1e-6) << hz;
        }
    }
    // After a reset only x times the normaliser, however full it was.
    GrullFilter f(kRate);
    f.setType(FilterType::Comb);
    // The fractional delay makes the read fall between two slots, so either neighbour could bring
    // back an old sample.
    f.setFrequency(1100.0f); // D = 21.8
    f.setResonance(0.7f);
    for (int n = 0; n < 500; ++n)
        f.tick(Vec4(1.0f));
    f.reset();
    // Fifty samples take the read past the delay of 21.8, the stretch where the earlier ones would
    // reappear. The comparison is exact because zero input over cleared state has nothing to
    // round.
    for (int n = 0; n < 50; ++n)
        ASSERT_EQ(f.tick(Vec4(0.0f))[0], 0.0f) << "a stale sample returned after a reset, at " << n;
}

TEST(GrullFilter, resampler_holds_each_new_value_for_one_period_and_a_type_change_keeps_the_core)
{
    GrullFilter f(kRate);
    f.setType(FilterType::Resampling);
    EXPECT_EQ(f.tick(Vec4(5.0f))[0], 0.0f) << "no frequency set: holds 0";
    GrullFilter r(kRate);
    r.setType(FilterType::Resampling);
    r.setFrequency(kRate / 4.0f);
    std::vector<float> out;
    for (int n = 0; n < 16; ++n)
        out.push_back(r.tick(Vec4(static_cast<float>(n)))[0]);
    // The step of 0.25 wraps every fourth sample, and the integer division finds the input held: n
    // = 6 gives 6 / 4 * 4 = 4.
    for (int n = 0; n < 16; ++n)
        EXPECT_EQ(out[static_cast<std::size_t>(n)], static_cast<float>(n / 4 * 4)) << n;

    // A wrap part-way through a sample weights the two inputs around it.
    GrullFilter w(kRate);
    w.setType(FilterType::Resampling);
    w.setFrequency(0.3f * kRate);
    const float in[] = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f};
    std::vector<float> held;
    for (const float x : in)
        held.push_back(w.tick(Vec4(x))[0]);
    // Phases 0, 0.3, 0.6, 0.9, 0.2: the wrap is seen at the fifth sample.
    EXPECT_EQ(held[3], 0.0f);
    // The phase left after the wrap, 0.2, weights the previous input and the remaining 0.8 the
    // current one, which gives 4.8. It is then held, since the next phase is 0.5.
    EXPECT_NEAR(held[4], 0.2f * 4.0f + 0.8f * 5.0f, 1e-5);
    EXPECT_EQ(held[5], held[4]);

    GrullFilter a(kRate), b(kRate);
    for (GrullFilter *x : {&a, &b})
        x->setFrequency(500.0f);
    for (int n = 0; n < 100; ++n) {
        a.tick(Vec4(1.0f));
        b.tick(Vec4(1.0f));
    }
    // One sample of 3 goes through a as a comb, and b never sees it. The exact match afterwards
    // needs the state-variable core to be neither advanced by the comb nor cleared by the type
    // change. It also relies on b, whose type is never set, starting as a lowpass.
    a.setType(FilterType::Comb);
    a.tick(Vec4(3.0f));
    a.setType(FilterType::Lowpass);
    EXPECT_EQ(a.tick(Vec4(1.0f))[0], b.tick(Vec4(1.0f))[0]);
}

// ---------------------------------------------------------------- shapers

double tanh_of(double u) { return std::tanh(u); }

TEST(GrullShaper, curves_follow_their_formulas)
{
    const double pi = M_PI;
    // Each curve takes u alone and is compared with tickShapers, which leaves out the DC blocker
    // that tick adds.
    const struct {
        ShaperType type;
        float amount;
        std::function<double(double)> curve;
        double tolerance;
    } rows[] = {
        {ShaperType::SoftSine, 0.0f, [&](double u) { return std::sin(pi / 2 * std::clamp(u, -1.0, 1.0)); }, 2e-6},
        {ShaperType::HardClip, 0.0f, [](double u) { return std::clamp(u, -1.0, 1.0); }, 0.0},
        {ShaperType::HalfWaveRectifier, 0.0f, [](double u) { return u > 0 ? tanh_of(u) : 0.0; }, 4e-6},
        {ShaperType::FullWaveRectifier, 0.0f, [](double u) { return tanh_of(std::fabs(u)); }, 4e-6},
        {ShaperType::Polynomial, 0.0f,
         [](double u) {
             u = std::clamp(u, -1000.0, 1000.0);
             // The coefficients are indexed by power and evaluated from the highest down. c[0] = 0
             // gives silence for silence, and c[9] = 1 against the ninth power in the denominator
             // makes the ends approach 1 and -1. At u = 1 the value is about 6133 / 7001 = 0.876.
             const double c[10] = {0, 13984, 21.941, -9338.5, -7.6385, 1545.7, -1.1192, -72.292, 0.08, 1};
             double p = 0;
             for (int i = 9; i >= 0; --i)
                 p = p * u + c[i];
             return p / (std::pow(std::fabs(u), 9) + 7000);
         },
         1e-5},
        {ShaperType::Fractal, 0.5f,
         [&](double u) {
             // These two constants go with the amount of 0.5 in this row; another amount would
             // need its own pair.
             const double m = 0.4, k = 4.9;
             const auto f = [&](double x) { return std::sin(pi * x / 2); };
             // Dividing by the sum at u = 1 makes the curve pass through 1 there, and through -1
             // at -1 because every term is odd.
             const double n = f(1) + m * f(k) + m * m * f(k * k) + m * m * m * f(k * k * k);
             u = std::clamp(u, -1.0, 1.0);
             return (f(u) + m * f(k * u) + m * m * f(k * k * u) + m * m * m * f(k * k * k * u)) / n;
         },
         2e-5},
        {ShaperType::FoldTri, 0.0f,
         [](double u) {
             // A triangle of period 4 that equals u between -1 and 1 and folds back beyond. u = 2
             // gives t = 0.75, a distance of 0.25 to the nearest integer, and so 0.
             const double t = 0.25 * u + 0.25;
             return 4 * std::fabs(t - std::round(t)) - 1;
         },
         1e-5},
    };
    for (const auto &r : rows) {
        GrullShaper s(kRate);
        s.setType(r.type);
        s.setAmount(r.amount);
        // One shaper runs through the whole sweep, about -7 to 7, so a curve that kept memory
        // between samples would fail.
        for (int k = -600; k <= 600; ++k) {
            const float u = static_cast<float>(k) * 0.0117f;
            const double want = r.curve(u);
            // The hard clip has a tolerance of 0 and must match exactly.
            ASSERT_NEAR(s.tickShapers(Vec4(u))[0], want, r.tolerance * std::max(1.0, std::fabs(want)))
                << static_cast<int>(r.type) << " at " << u;
        }
    }
    GrullShaper fold(kRate);
    fold.setType(ShaperType::FoldTri);
    // Exact points of the fold: the top at 1, the falling zero at 2 and the bottoms at 3 and -1.
    const float at[] = {1.0f, 2.0f, 3.0f, -1.0f}, want[] = {1.0f, 0.0f, -1.0f, -1.0f};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(fold.tickShapers(Vec4(at[i]))[0], want[i]) << at[i];
    GrullShaper poly(kRate);
    poly.setType(ShaperType::Polynomial);
    EXPECT_EQ(poly.tickShapers(Vec4(0.0f))[0], 0.0f);
    EXPECT_NEAR(poly.tickShapers(Vec4(1000.0f))[0], 1.0, 1e-3);
    EXPECT_NEAR(poly.tickShapers(Vec4(-1000.0f))[0], -1.0, 1e-3);
}

TEST(GrullShaper, every_type_stays_within_its_bound_and_gives_silence_for_silence)
{
    // Some bounds are above 1 on purpose: the polynomial and the fractal overshoot, noise is added
    // on top of the signal, and the tube has a scale of its own.
    const struct {
        ShaperType type;
        float bound;
    } rows[] = {{ShaperType::SoftSine, 1.0f},          {ShaperType::HardClip, 1.0f},
                {ShaperType::BitCrusher, 1.0f},        {ShaperType::DiodeClipper, 0.762583f},
                {ShaperType::TubePreamp, 6.0f},        {ShaperType::HalfWaveRectifier, 1.0f},
                {ShaperType::FullWaveRectifier, 1.0f}, {ShaperType::Polynomial, 1.08f},
                {ShaperType::Fractal, 1.19f},          {ShaperType::FoldTri, 1.0f},
                {ShaperType::NoiseInject, 1.2f},       {ShaperType::Shards, 1.0f}};
    for (const auto &r : rows) {
        for (const float amount : {0.0f, 0.5f, 1.0f}) {
            GrullShaper s(kRate);
            s.setType(r.type);
            s.setAmount(amount);
            // A tolerance of 0 demands true silence. The tube is excused because its output at
            // rest comes from an iterative solution of the operating point.
            EXPECT_NEAR(s.tickShapers(Vec4(0.0f))[0], 0.0f, r.type == ShaperType::TubePreamp ? 1e-2f : 0.0f)
                << static_cast<int>(r.type);
            for (int n = 0; n < 4000; ++n) {
                // The slow second sine raises the drive gradually, to about 14 near n = 3665, so
                // the shapers with memory meet small and large inputs in one run.
                const float u = 40.0f * std::sin(0.003f * static_cast<float>(n)) * std::sin(0.0001f * static_cast<float>(n));
                // The lanes get different signals, including both signs at once, so a result taken
                // from the wrong lane or a one-sided limit can show.
                const Vec4 v = s.tickShapers(Vec4(u, -u, 0.5f * u, 0.0f));
                for (int lane = 0; lane < 4; ++lane)
                    ASSERT_LE(std::fabs(v[lane]), r.bound + 1e-5f) << static_cast<int>(r.type) << " " << amount << " " << u;
            }
        }
    }
}

TEST(GrullShaper, the_bit_crusher_quantises_to_its_depth_and_to_three_values_at_amount_one)
{
    GrullShaper s(kRate);
    s.setType(ShaperType::BitCrusher);
    // 511.5 is 1023 / 2, so the steps are 2 / 1023 wide and the offset of 1 / 1023 is half a step.
    // No step of that grid falls on zero.
    EXPECT_EQ(s.crusherScale(), 511.5f);
    EXPECT_FLOAT_EQ(s.crusherOffset(), 1.0f / 1023.0f);
    EXPECT_NEAR(s.crusherA(), std::pow(87.6, 0.2), 1e-4);
    for (int k = -300; k <= 300; ++k) {
        const float v = s.tickShapers(Vec4(static_cast<float>(k) * 0.0041f))[0];
        const double steps = (v - s.crusherOffset()) * s.crusherScale();
        // Undoing offset and scale has to give a whole number. Zero is accepted separately, being
        // half a step away from the grid.
        ASSERT_TRUE(v == 0.0f || std::fabs(steps - std::round(steps)) < 1e-3) << k << " " << v;
    }
    s.setAmount(1.0f);
    // A scale of 0.5 means steps 2 wide, which leaves -1 and 1 on the grid and zero as the third
    // value.
    EXPECT_NEAR(s.crusherScale(), 0.5, 1e-6);
    EXPECT_NEAR(s.crusherA(), std::pow(87.6, 0.8), 0.01);
    for (int k = -300; k <= 300; ++k) {
        const float v = s.tickShapers(Vec4(static_cast<float>(k) * 0.0041f))[0];
        ASSERT_TRUE(v == -1.0f || v == 0.0f || v == 1.0f) << k << " " << v;
    }
    EXPECT_EQ(s.tickShapers(Vec4(1.0f))[0], 1.0f);
    EXPECT_EQ(s.tickShapers(Vec4(-3.0f))[0], -1.0f);
}

TEST(GrullShaper, pre_and_post_gains_interpolate_decibels_per_type)
{
    // Decibels at amount 0 and at amount 1. Soft sine at 0.3 gives -2.32 * 0.7 + 36 * 0.3 = 9.18
    // dB before the curve.
    const struct {
        ShaperType type;
        double pre0, pre1, post0, post1;
    } rows[] = {{ShaperType::SoftSine, -2.32, 36, 0, -6},  {ShaperType::HardClip, 0, 36, 0, -6},
                {ShaperType::BitCrusher, 0, 3, 0, -1},     {ShaperType::DiodeClipper, 0, 36, 3, -1},
                {ShaperType::TubePreamp, 0, 42, 0, -12},   {ShaperType::HalfWaveRectifier, 0, 36, 5, -1},
                {ShaperType::FullWaveRectifier, 0, 30, 1, 0}, {ShaperType::Polynomial, -6, 30, 0, -6},
                {ShaperType::Fractal, 0, 1, 0, -1},        {ShaperType::FoldTri, 0, 32, 0, -5},
                {ShaperType::NoiseInject, 6, 40, 0, -6},   {ShaperType::Shards, 0, 9, 0, 3}};
    for (const auto &r : rows) {
        for (const double a : {0.0, 0.3, 0.9, 1.0}) {
            const auto [pre, post] = detail::computeShaperPreAndPostGain(r.type, static_cast<float>(a));
            // The tube follows a bent path with the same ends: an amount of 0.3 counts as 0.45 -
            // 0.045 = 0.405.
            const double t = r.type == ShaperType::TubePreamp ? 1.5 * a - 0.5 * a * a : a;
            double wantPost = std::pow(10.0, (r.post0 * (1 - t) + r.post1 * t) / 20);
            // Above 0.85 the crusher's output gain falls by a further linear factor, 0.85 at
            // amount 0.9 and 0.55 at amount 1.
            if (r.type == ShaperType::BitCrusher && a > 0.85)
                wantPost *= 1 - 3 * (a - 0.85);
            EXPECT_NEAR(pre, std::pow(10.0, (r.pre0 * (1 - t) + r.pre1 * t) / 20), 2e-4 * pre)
                << static_cast<int>(r.type) << " " << a;
            EXPECT_NEAR(post, wantPost, 2e-4 * std::max(post, 0.01f)) << static_cast<int>(r.type) << " " << a;
        }
    }
}

TEST(GrullShaper, the_diode_solution_satisfies_its_equation_within_its_limits)
{
    GrullShaper s(kRate);
    s.setType(ShaperType::DiodeClipper);
    // b comes from the trapezoidal rule for the capacitor: 2 * 1000 * 3.3e-8 * 48000 + 1 = 4.168.
    const double r = 1000, c = 3.3e-8, is = 1e-15, vt = 0.025, b = 2 * r * c * kRate + 1;
    for (int n = 0; n < 2000; ++n) {
        const float u = 3.0f * std::sin(0.013f * static_cast<float>(n));
        // The state has to be read before the tick, which replaces it; the equation holds for the
        // state that the solver started from.
        const double w = u + s.diodeState();
        const float v = s.tickShapers(Vec4(u))[0];
        ASSERT_LE(std::fabs(v), 0.762583f);
        ASSERT_LE(s.diodeUpdates(), 10);
        // Near the limit the sinh is so steep that the residual says little. At 0.7 it already
        // changes by about 58 per unit of v, so an error of 1e-5 in v moves the residual by 6e-4.
        if (std::fabs(v) < 0.7f) {
            const double residual = w - b * v - 2 * is * r * std::sinh(v / vt);
            ASSERT_LT(std::fabs(residual), 2e-4 * b) << n;
        }
    }
}

TEST(GrullTubePreAmp, solutions_satisfy_the_triode_equations)
{
    const auto softplus = [](double z) { return std::log1p(std::exp(z)); };
    // Puts a solution back into the circuit. Grid and cathode currents follow from the voltages,
    // the two by two matrix k, stored row by row, turns them into voltage drops, and the returned
    // differences are zero for an exact solution.
    const auto residuals = [&](double p0, double p1, const std::array<float, 4> &k, double vg, double vp) {
        const double ik = 7.03947386e-4 * softplus(3.04 * (vg + vp / 100.8));
        const double ig = 4.35971233e-5 * softplus(13.9 * vg);
        const double i0 = -ig, i1 = ig - ik;
        return std::pair{p0 + k[0] * i0 + k[1] * i1 - vg, p1 + k[2] * i0 + k[3] * i1 - vp};
    };
    GrullTubePreAmp tube(kRate);
    // The operating point with the capacitors open.
    const auto &dc = tube.last();
    // At rest the grid is driven by 0 and the plate by 300, through the matrix that holds without
    // the capacitors; the later solves use tube.matrix() instead.
    const auto [d0, d1] = residuals(0, 300, {66370.41f, 2700.0f, 2700.0f, 102700.0f}, dc.vg[0], dc.vp[0]);
    EXPECT_LT(std::fabs(d0), 0.02);
    EXPECT_LT(std::fabs(d1), 0.02);
    EXPECT_GT(dc.vp[0], 50.0f);
    EXPECT_LT(dc.vg[0], 0.0f);
    EXPECT_EQ(tube.state0(), tube.dcState0());
    // The range runs from a strongly negative grid to one that draws heavy current, each solved
    // from the operating point as the first guess.
    for (const double p0 : {-40.0, -2.0, 0.0, 1.5, 30.0}) {
        const auto s = GrullTubePreAmp::solveNonlinearity(Vec4(static_cast<float>(p0)), Vec4(180.0f), tube.matrix(),
                                                          dc.vg, dc.vp, 0.001f, 10);
        // The count may exceed the limit of 10 passed in by one.
        EXPECT_LE(s.updates, 11);
        const auto [r0, r1] = residuals(p0, 180, tube.matrix(), s.vg[0], s.vp[0]);
        EXPECT_LT(std::fabs(r0), 0.05) << p0;
        EXPECT_LT(std::fabs(r1), 0.05) << p0;
    }
    // A sample of silence keeps the operating point; clearing returns to it.
    GrullShaper shaper(kRate);
    shaper.setType(ShaperType::TubePreamp);
    EXPECT_NEAR(shaper.tickShapers(Vec4(0.0f))[0], 0.0f, 1e-2);
    // Drives the states away from rest, as clearing an undisturbed tube would prove nothing. The
    // comparisons after it are exact.
    for (int n = 0; n < 500; ++n)
        shaper.tickShapers(Vec4(10.0f * std::sin(0.01f * static_cast<float>(n))));
    shaper.clear();
    EXPECT_EQ(shaper.tube().state0(), shaper.tube().dcState0());
    EXPECT_EQ(shaper.tube().state1(), shaper.tube().dcState1());
}

TEST(GrullShaper, shards_at_amount_zero_use_only_the_first_four_entries)
{
    GrullShaper s(kRate);
    s.setType(ShaperType::Shards);
    EXPECT_EQ(s.shardsInterval(), 24);
    for (int n = 0; n < 300; ++n) {
        const float u = 2.0f * std::sin(0.07f * static_cast<float>(n));
        // Taken before the tick, so that the expected value uses the entries that this sample
        // reads even if the tick renews some.
        const auto table = s.shardsTable();
        // The same approximation as in the shaper is needed here: with std::tanh, a value near a
        // rounding edge could select a different entry.
        const float t = kelmara::dsp::fastTanh(u);
        // Maps -1 to 1 onto the indices 0 to 3; t = 0 gives 1.5, which rounds to 2.
        const long j = std::lround(3.0 * (0.5 * t + 0.5));
        const Vec4 v = s.tickShapers(Vec4(u));
        for (int lane = 0; lane < 4; ++lane)
            ASSERT_NEAR(v[lane], std::clamp(t * (1.0f + 0.1f * table[static_cast<std::size_t>(j)][lane]), -1.0f, 1.0f),
                        1e-6)
                << n;
    }
}

TEST(GrullShaper, bias_gate_fades_the_bias_and_the_dc_blocker_leaves_silence_silent)
{
    GrullShaper s(kRate);
    s.setBias(0.5f);
    // The amount reduces the bias: half of it remains at amount 0 and 0.15 of it at amount 1.
    EXPECT_FLOAT_EQ(s.effectiveBias(), 0.25f);
    s.setAmount(1.0f);
    EXPECT_FLOAT_EQ(s.effectiveBias(), 0.075f);
    s.setAmount(0.0f);
    EXPECT_EQ(s.biasFactor(), 1.0f);
    for (int n = 0; n < 48000; ++n)
        s.tick(Vec4(0.0f));
    EXPECT_NEAR(s.biasFactor(), std::exp(-4.0), 2e-3) << "250 ms time constant after 1 ms";
    for (const ShaperType t : {ShaperType::SoftSine, ShaperType::DiodeClipper, ShaperType::NoiseInject,
                               ShaperType::TubePreamp, ShaperType::Shards}) {
        GrullShaper q(kRate);
        q.setType(t);
        float last = 1.0f;
        // Two seconds of silence through the full tick. The tube's small offset at rest, allowed
        // above, has to be removed by the DC blocker.
        for (int n = 0; n < 96000; ++n)
            last = q.tick(Vec4(0.0f))[0];
        EXPECT_LT(std::fabs(last), 1e-4) << static_cast<int>(t);
    }
    // Clearing closes the gate to 0, whereas a new shaper starts with it open at 1. The small
    // input that follows is enough to open it again.
    s.clear();
    EXPECT_EQ(s.biasFactor(), 0.0f);
    for (int n = 0; n < 2400; ++n)
        s.tick(Vec4(0.01f));
    EXPECT_NEAR(s.biasFactor(), 1.0 - std::exp(-1.0), 0.01) << "50 ms to 1 - 1/e";
}

TEST(GrullShaper, the_dc_blocker_is_a_20_hz_high_pass_after_the_curve)
{
    GrullShaper s(kRate);
    // An input of 0.5 passes the hard clip unchanged at amount 0, so the output shows the blocker
    // alone.
    s.setType(ShaperType::HardClip);
    const double g = 2.0 * std::tan(M_PI * 20.0 / kRate), b0 = 2.0 / (g + 2.0), a1 = (g - 2.0) / (g + 2.0);
    // Both memories start at zero, so the constant input acts as a step: the first output is about
    // 0.4993 and then decays towards 0.
    double w1 = 0.0, y1 = 0.0;
    for (int n = 0; n < 2000; ++n) {
        const double w = 0.5;
        const double y = b0 * (w - w1) - a1 * y1;
        w1 = w, y1 = y;
        ASSERT_NEAR(s.tick(Vec4(0.5f))[0], y, 1e-5) << n;
    }
}

TEST(GrullStage, latency_table_and_copies)
{
    EXPECT_EQ(grullStageLatencyInSamples(), (std::array<int, 3>{0, 5, 7}));
    const GrullStage one(kRate);
    const GrullStage copy(one);
    // A copy has to bring room for the largest latency in the table, 7 samples, though its delay
    // line is empty.
    EXPECT_GE(copy.latency.reserved(), 7u);
    EXPECT_EQ(copy.latency.length(), 0u);
    for (std::size_t i = 0; i < 256; ++i)
        for (int lane = 0; lane < 4; ++lane)
            ASSERT_EQ(copy.shaper.shardsTable()[i][lane], one.shaper.shardsTable()[i][lane]);
    GrullStage off(kRate);
    // A disabled stage gives silence, while an enabled one with both parts off passes its input
    // through, undelayed on the very first sample.
    off.enabled = false;
    EXPECT_EQ(off.tick(Vec4(0.5f))[0], 0.0f);
    GrullStage through(kRate);
    through.shaperEnabled = through.filterEnabled = false;
    through.updateLatencyCompensation();
    EXPECT_EQ(through.tick(Vec4(0.5f))[0], 0.5f);
}

// ---------------------------------------------------------------- sources

TEST(GrullLfo, waveforms_start_at_phase_zero)
{
    // A quarter of the sampling rate gives the phases 0, 0.25, 0.5, 0.75 and 0 again, each read
    // before it advances. The ramps run from 0 to 1, the other shapes from -1 to 1.
    const struct {
        LfoWaveform w;
        float morph;
        std::vector<float> out;
    } rows[] = {{LfoWaveform::Triangle, 0.0f, {0, 1, 0, -1, 0}},
                {LfoWaveform::Triangle, 1.0f, {0, 0.5f, 0, -0.5f, 0}},
                {LfoWaveform::Triangle, -1.0f, {0, 0.5f, 0, -0.5f, 0}},
                {LfoWaveform::Square, 0.0f, {1, 1, -1, -1, 1}},
                {LfoWaveform::RampUp, 0.0f, {0, 0.25f, 0.5f, 0.75f, 0}},
                {LfoWaveform::RampDown, 0.0f, {1, 0.75f, 0.5f, 0.25f, 1}},
                {LfoWaveform::Sine, 0.0f, {0, 1, 0, -1, 0}}};
    for (const auto &r : rows) {
        GrullLfo l(kRate);
        l.setWaveform(r.w);
        l.setMorph(r.morph);
        l.setRate(kRate / 4.0f);
        for (std::size_t i = 0; i < r.out.size(); ++i)
            EXPECT_NEAR(l.tick(), r.out[i], 1e-5) << static_cast<int>(r.w) << " " << r.morph << " " << i;
    }
    GrullLfo fast(kRate);
    fast.setRate(kRate);
    EXPECT_FLOAT_EQ(fast.increment(), 0.99f);
    EXPECT_EQ(fast.smoothing(), 1.0f);
    fast.setSmoothingAmount(0.5f);
    // The constant is the logarithm of 1000: the smoother falls to a thousandth within amount /
    // rate seconds. Here that is half a sample, so the coefficient is almost 1.
    EXPECT_NEAR(fast.smoothing(), 1.0 - std::exp(-6.9077554 / (0.5 / kRate * kRate)), 1e-4);
}

TEST(GrullNoise, brown_is_bounded_and_rate_free_and_reset_keeps_the_sequence)
{
    GrullNoise a(kRate);
    a.setType(NoiseType::Brown);
    // Copied after the type is set, so both carry the same generator state and can differ through
    // the rate alone.
    GrullNoise b = a;
    a.setRate(0.01f);
    b.setRate(10.0f);
    for (int n = 0; n < 20000; ++n) {
        const float x = a.tick();
        ASSERT_EQ(x, b.tick());
        ASSERT_LT(std::fabs(x), 1.0f);
    }
    for (const NoiseType t : {NoiseType::Simplex, NoiseType::Wander, NoiseType::SampleAndHold}) {
        GrullNoise n(kRate);
        n.setType(t);
        n.setRate(200.0f);
        n.setSmoothingAmount(0.3f);
        for (int i = 0; i < 1000; ++i)
            n.tick();
        // The copy runs on without the reset, so equality shows that a reset does not restart or
        // disturb the sequence. The ticks before it move the source away from its starting state.
        GrullNoise copy = n;
        n.reset();
        for (int i = 0; i < 3000; ++i) {
            const float x = n.tick();
            ASSERT_EQ(x, copy.tick()) << static_cast<int>(t) << " " << i;
            ASSERT_LE(std::fabs(x), 1.0f);
        }
    }
    GrullNoise hold(kRate);
    hold.setType(NoiseType::SampleAndHold);
    hold.setRate(kRate / 8.0f); // a new value every 4 samples
    std::vector<float> out;
    for (int i = 0; i < 12; ++i)
        out.push_back(hold.tick());
    // The first change falls between the third and fourth samples, and the new value is still held
    // at the fifth.
    EXPECT_EQ(out[3], out[4]);
    EXPECT_NE(out[3], out[2]);
}

TEST(GrullEnvelopeFollower, gates_below_its_threshold_and_follows_above)
{
    GrullEnvelopeFollower e(kRate);
    EXPECT_EQ(e.attack(), 1.0f);
    e.setThreshold(0.5f);
    e.setReleaseTime(0.01f);
    // Starts at 1 so that the check below passes only if the follower itself comes down to zero.
    float out = 1.0f;
    for (int n = 0; n < 48000; ++n)
        out = e.tick(Vec4(0.4f * std::sin(2.0f * float(M_PI) * 1000.0f * static_cast<float>(n) / kRate)));
    EXPECT_LT(out, 1e-6f);
    float peak = 0.0f;
    for (int n = 0; n < 4800; ++n)
        peak = std::max(peak, e.tick(Vec4(0.9f * std::sin(2.0f * float(M_PI) * 1000.0f * static_cast<float>(n) / kRate))));
    EXPECT_GT(peak, 0.5f);
    // A gain of 100 would take 0.9 far beyond 1, so the output has to be limited after the gain.
    e.setGain(100.0f);
    EXPECT_LE(e.tick(Vec4(0.9f)), 1.0f);
    e.setFilterFrequency(50.0f);
    e.setFilterWidth(9.0f);
    // The band edges are kept as 2 tan(pi f / rate). The wide band around 50 Hz stops at 10 Hz
    // below, and the one around 18000 Hz stops at 18000 Hz above.
    EXPECT_NEAR(e.band().low[0], 2.0 * std::tan(M_PI * 10.0 / kRate), 1e-6);
    e.setFilterFrequency(18000.0f);
    EXPECT_NEAR(e.band().high[0], 2.0 * std::tan(M_PI * 18000.0 / kRate), 1e-4);
}

} // namespace

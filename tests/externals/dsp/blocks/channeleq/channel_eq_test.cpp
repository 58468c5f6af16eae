// The channel EQ: its impulse responses against the analog prototypes of
// its sections taken through the bilinear map with the prewarped corners,
// the moving shelf and low-pass corners, the lanes and reset.
#include "externals/dsp/blocks/channeleq/channel_eq.h"

#include "tests/externals/dsp/reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace {

using namespace kelmara::blocks::channeleq;
using cd = std::complex<double>;
constexpr double pi = std::numbers::pi;

// Gains are in dB and midfreq in Hz; the defaults are a flat EQ with the high-pass off. The rows
// below fill the fields by position and leave the rest at these defaults.
struct settings {
    bool highpass = false;
    double low = 0, mid = 0, midfreq = 1500, high = 0, gain = 0;
};

void apply(ChannelEq &eq, const settings &s)
{
    eq.setHighpass(s.highpass);
    eq.setLowGain(s.low);
    eq.setMidGain(s.mid);
    eq.setMidFrequency(static_cast<float>(s.midfreq));
    eq.setHighGain(static_cast<float>(s.high));
    eq.setGain(static_cast<float>(s.gain));
}

// The prewarped coefficient 2 tan(w / 2) as written, rational tangent and
// limit on w included: near Nyquist the fit leaves tan itself.
double T(double w)
{
    // x is half the limited angle. At a quarter of the rate w = pi / 2, x = 0.7854, and the fit
    // gives 2.0000, as 2 tan(pi / 4) should.
    const double x = std::min(w, 3.1337388) / 2, x2 = x * x;
    return 2 * x * (0.99999946 - 0.0965246111 * x2) / (1 + x2 * (-0.429867268 + 0.0099818781 * x2));
}
double amp(double db) { return std::pow(10.0, db / 20); }

// A state-variable section's response: s normalised by its prewarped corner.
cd section(double w, double G, double k, double wl, double wb, double wh)
{
    // G already holds twice the tangent, hence G / 2. At the corner s = j, and there the
    // denominator is just k j.
    const cd s(0, std::tan(w / 2) / (G / 2));
    return (wl + wb * s + wh * s * s) / (s * s + k * s + 1.0);
}

// The whole chain's response at w, from the formulas in double.
cd prototype(const settings &st, double rate, double w)
{
    // The sections run in series, so their responses multiply and the output gain is one more
    // factor.
    cd h = amp(st.gain);
    if (st.highpass) {
        // The high-pass is a single pole at 80 Hz, so it is down by 3 dB at its corner.
        const double K = T(2 * pi * 80 / rate);
        const cd s(0, std::tan(w / 2) / (K / 2));
        h *= s / (s + 1.0);
    }
    const double k = 1.6492962;
    // The corner law uses the gain held to 0.18..5.6, while the shelf's own weights use the unheld
    // gain. In hertz the law gives 201 at 0.18, 185.87 at 1 and 101 at 5.6.
    const double a = amp(st.low), held = std::clamp(a, 0.18, 5.6);
    // Weights a, k sqrt(a), 1 give the gain a at DC and 1 at the top. The poles sit at the corner
    // divided by a^0.25 and the zeros at the corner times a^0.25, so the corner itself is where
    // half the dB are reached.
    h *= section(w, T((held * -115.925926 + 1283.78699) / rate) / std::pow(a, 0.25), k, a, k * std::sqrt(a), 1);
    const double m = amp(st.mid);
    // At the centre s = j leaves 2 sqrt(m) / (2 / sqrt(m)) = m. At 0 dB both middle terms are 2,
    // so numerator and denominator cancel.
    h *= section(w, T(2 * pi * st.midfreq / rate), 2 / std::sqrt(m), 1, 2 * std::sqrt(m), 1);
    const double hi = amp(st.high);
    // The mirror image of the low shelf: the gain is now on the s^2 term, so the poles move up by
    // hi^0.25 to keep 2900 Hz in the middle.
    h *= section(w, T(2 * pi * 2900 / rate) * std::pow(hi, 0.25), k, 1, k * std::sqrt(hi), hi);
    // Cutting the highs also lowers the last low-pass, from 22000 Hz at gain 1 to 8730 Hz at 0.18.
    // A boost leaves it at 22000 Hz.
    const double cut = std::max(std::min(hi, 1.0), 0.18);
    h *= section(w, T((cut * 101680.328 + 36549.75) / rate), 1.4925373, 1, 0, 0);
    return h;
}

std::vector<double> impulse_response(ChannelEq &eq, size_t n)
{
    std::vector<double> y(n);
    // The impulse goes into lane 0 and is read back there. The EQ must be at rest, or the old
    // state's ringing would be added to the response.
    for (size_t i = 0; i < n; ++i)
        y[i] = eq.tick(Frame(i == 0 ? 1.0f : 0.0f, 0.0f, 0.0f, 0.0f))[0];
    return y;
}

TEST(channel_eq_block, impulse_responses_match_the_prototypes)
{
    // The shelf rows at -15 and 15 dB are gains of 0.178 and 5.62, just outside the held range, so
    // both ends of the corner laws are reached.
    const settings rows[] = {
        {},
        {true},
        {false, -15},
        {true, 15},
        {false, 0, 12, 120},
        {false, 0, -12, 7500},
        {false, 0, 6, 1000, -15},
        {false, 0, 0, 1500, 15, -12},
        {true, -7, 4, 3000, -6, 12},
        {false, 3.5, -3, 400, 9, 0},
    };
    const double freqs[] = {25, 80, 200, 700, 1500, 2900, 6000, 11000, 17000, 21000};
    for (double rate : {44100.0, 48000.0, 96000.0}) {
        for (const auto &st : rows) {
            // A new EQ for each row starts from rest with no filter state left from the previous
            // settings.
            ChannelEq eq(static_cast<float>(rate));
            apply(eq, st);
            const auto y = impulse_response(eq, 1 << 15);
            for (double f : freqs) {
                const double w = 2 * pi * f / rate;
                const cd want = prototype(st, rate, w), got = dsp_reference::dft(y, w);
                EXPECT_LT(std::abs(got - want), 2e-4 * std::max(1.0, std::abs(want)))
                    << rate << " Hz " << f << " low " << st.low << " mid " << st.mid << "@" << st.midfreq << " high "
                    << st.high << " hp " << st.highpass << " got " << got << " want " << want;
            }
        }
    }
}

TEST(channel_eq_block, flat_bands_pass_their_input)
{
    ChannelEq eq(48000.0f);
    apply(eq, {});
    EXPECT_FALSE(eq.highpassOn());
    // The array holds copies, so ticking them one at a time leaves the EQ's own state alone. The
    // low-pass is left out because it is not flat even at 0 dB.
    BandFilter bands[] = {eq.lowShelf(), eq.midPeak(), eq.highShelf()};
    for (BandFilter &b : bands)
        for (int i = 0; i < 2000; ++i) {
            const float x = std::sin(0.37f * static_cast<float>(i)) + 0.2f;
            EXPECT_NEAR(b.tick(Frame(x))[0], x, 2e-6) << i;
        }
}

// The corner of a section from its coefficient: G = 2 tan(pi f / rate).
double corner(float G, double rate) { return std::atan(G / 2.0) * rate / pi; }

TEST(channel_eq_block, shelf_and_lowpass_corners_move_with_the_gains)
{
    const double rate = 48000;
    ChannelEq eq(static_cast<float>(rate));
    EXPECT_FALSE(eq.highpassOn());
    EXPECT_NEAR(corner(eq.lowShelf().G[0], rate), 185.87, 0.01);
    EXPECT_NEAR(corner(eq.lowpass().G[0], rate), 22000, 2);
    const struct {
        double db, low_corner;
    } low[] = {{-15, 201.0}, {15, 101.0}, {0, 185.87}, {20, 101.0}};
    for (const auto &r : low) {
        eq.setLowGain(r.db);
        const double a = static_cast<double>(eq.lowShelf().low[0]);
        EXPECT_NEAR(a, amp(r.db), 2e-5 * amp(r.db));
        // The stored G has been divided by a^0.25; multiplying it back gives the corner of the
        // law. At 20 dB the gain 10 is held at 5.6, hence 101 Hz again.
        EXPECT_NEAR(corner(eq.lowShelf().G[0] * static_cast<float>(std::pow(a, 0.25)), rate), r.low_corner, 0.05)
            << r.db;
    }
    const struct {
        double db, cutoff;
    } high[] = {{-15, 8730.0}, {-20, 8730.0}, {0, 22000.0}, {6, 22000.0}, {15, 22000.0}};
    for (const auto &r : high) {
        eq.setHighGain(static_cast<float>(r.db));
        EXPECT_NEAR(corner(eq.lowpass().G[0], rate), r.cutoff, 2) << r.db;
    }
    // At 44.1 kHz 22 kHz is past the limit and held there.
    ChannelEq low_rate(44100.0f);
    // 22000 of 22050 Hz is 0.9977 of Nyquist, above the limit of 0.9975.
    EXPECT_EQ(low_rate.lowpass().G[0], 2.0f * kelmara::dsp::prewarpedTangent(3.1337388f));
}

TEST(channel_eq_block, mid_gain_and_frequency_keep_each_other)
{
    const double rate = 96000;
    ChannelEq eq(static_cast<float>(rate));
    eq.setMidGain(6);
    eq.setMidFrequency(400);
    EXPECT_NEAR(corner(eq.midPeak().G[0], rate), 400, 0.01);
    EXPECT_NEAR(eq.midPeak().band[0], 2 * std::sqrt(amp(6)), 1e-4);
    // Each mid setter must reuse the value stored by the other: the gain change here may not move
    // 400 Hz, and the frequency change after it may not restore the old damping.
    eq.setMidGain(-6);
    EXPECT_NEAR(corner(eq.midPeak().G[0], rate), 400, 0.01);
    eq.setMidFrequency(5000);
    EXPECT_NEAR(eq.midPeak().k[0], 2 / std::sqrt(amp(-6)), 1e-4);
}

TEST(channel_eq_block, gains_convert_in_two_precisions)
{
    ChannelEq eq(48000.0f);
    for (double db : {-12.0, -3.3, 0.0, 5.5, 12.0}) {
        eq.setGain(static_cast<float>(db));
        // The output and high gains go through the float exponential, the low gain through a
        // double conversion narrowed at the end. The results are compared bit for bit, so moving a
        // gain to the other path can break this.
        EXPECT_EQ(eq.outputGain(), kelmara::dsp::fastExp2(static_cast<float>(db) * 0.1660964f)) << db;
        eq.setLowGain(db);
        EXPECT_EQ(eq.lowShelf().low[0], static_cast<float>(kelmara::dsp::fastDbToAmp(db))) << db;
        eq.setHighGain(static_cast<float>(db));
        EXPECT_EQ(eq.highShelf().high[0], kelmara::dsp::fastExp2(static_cast<float>(db) * 0.1660964f)) << db;
    }
    eq.setGain(0.0f);
    EXPECT_EQ(eq.outputGain(), 1.0f);
}

TEST(channel_eq_block, both_channels_ride_one_vector)
{
    ChannelEq eq(44100.0f);
    apply(eq, {true, 6, -4, 800, 3, 2});
    for (int i = 0; i < 4000; ++i) {
        const float x = std::sin(0.11f * static_cast<float>(i)) * (i % 7 == 0 ? 1.0f : 0.3f);
        const Frame y = eq.tick(Frame(x, -0.5f * x, 0.0f, 0.0f));
        // Scaling by -0.5 is exact in binary floating point, so a linear filter gives exactly
        // scaled output. A factor such as 0.3 would round differently in the two lanes.
        ASSERT_EQ(y[1], -0.5f * y[0]) << i;
        ASSERT_EQ(y[2], 0.0f) << i;
        ASSERT_EQ(y[3], 0.0f) << i;
    }
}

TEST(channel_eq_block, reset_restarts_every_filter_from_rest)
{
    ChannelEq eq(48000.0f);
    apply(eq, {true, 9, 5, 2000, -9, 0});
    for (int i = 0; i < 500; ++i)
        eq.tick(Frame(std::sin(0.2f * static_cast<float>(i)), 0.5f, 0.0f, 0.0f));
    eq.reset();
    for (int i = 0; i < 100; ++i) {
        // Exact zeros show that no filter keeps a remainder of the 500 frames before.
        const Frame y = eq.tick(Frame(0.0f));
        ASSERT_EQ(y[0], 0.0f) << i;
        ASSERT_EQ(y[1], 0.0f) << i;
    }
    // From rest it answers as a fresh block with the same settings.
    ChannelEq fresh(48000.0f);
    apply(fresh, {true, 9, 5, 2000, -9, 0});
    for (int i = 0; i < 200; ++i) {
        const Frame x(std::cos(0.3f * static_cast<float>(i)), 0.0f, 0.0f, 0.0f);
        // No setter has run on eq since its reset, so equal output also shows that the reset keeps
        // the coefficients.
        ASSERT_EQ(eq.tick(x)[0], fresh.tick(x)[0]) << i;
    }
}

TEST(channel_eq_block, a_vanishing_shelf_gain_gives_silence_not_nan)
{
    // Far below the device's range the gain is 0: the square roots are
    // guarded to 0 and the shelf passes nothing.
    ChannelEq eq(48000.0f);
    eq.setHighGain(-800.0f);
    EXPECT_EQ(eq.highShelf().band[0], 0.0f);
    // As G goes to 0 the normalised s in section() grows without bound, which leaves just the high
    // weight, and that is the gain 0.
    EXPECT_EQ(eq.highShelf().G[0], 0.0f);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(eq.tick(Frame(std::sin(0.3f * static_cast<float>(i)), 0.0f, 0.0f, 0.0f))[0], 0.0f) << i;
}

} // namespace

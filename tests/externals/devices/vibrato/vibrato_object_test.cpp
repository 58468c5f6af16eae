// The vibrato device as a bundle loaded by name: its parameters, ports,
// arguments and reference page; its sound at each rate against the chorus
// block run here in the vibrato mode; and what is heard measured on its
// own: the modulation from the instantaneous frequency of a sine through
// it (the phase of the analytic signal, by a forward and an inverse FFT),
// the gain against the decibel law.
#include "externals/devices/effects/chorus_fixture.h"

#include "support/console_capture.h"
#include "zov/outlet.h"

#include <complex>
#include <numbers>

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kRates[] = {44100.0, 48000.0};

using settings = zov_test::chorus_settings;

// In place, radix 2; the inverse is scaled by 1/n.
void fft(std::vector<std::complex<double>> &a, bool inverse)
{
    // The length must be a power of two, since both the reordering and the halving of blocks rely
    // on it.
    const size_t n = a.size();
    // Puts the values in bit-reversed order, with j counting from the top bit down. For n = 8, i =
    // 1, 2, 3, 4 meet j = 4, 2, 6, 1. Swapping only when i < j exchanges each pair once; without
    // that test the second visit would undo the first.
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j |= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const double angle = (inverse ? kTwoPi : -kTwoPi) / static_cast<double>(len);
        for (size_t start = 0; start < n; start += len)
            for (size_t k = 0; k < len / 2; ++k) {
                // Each factor is computed from its own angle rather than by repeated
                // multiplication, so rounding errors do not build up over long blocks.
                const std::complex<double> w = std::polar(1.0, angle * static_cast<double>(k));
                const std::complex<double> u = a[start + k], v = a[start + k + len / 2] * w;
                a[start + k] = u + v;
                a[start + k + len / 2] = u - v;
            }
    }
    if (inverse)
        for (auto &v : a)
            v /= static_cast<double>(n);
}

// Instantaneous frequency in Hz of a signal of power-of-two length: the
// phase steps of its analytic signal (negative frequencies removed).
std::vector<double> instantaneous_frequency(const std::vector<double> &x, double sr)
{
    const size_t n = x.size();
    std::vector<std::complex<double>> a(x.begin(), x.end());
    fft(a, false);
    // Doubling the positive half makes up for the negative half removed below. The constant term
    // and the one at n / 2 have no partner and stay as they are.
    for (size_t k = 1; k < n / 2; ++k)
        a[k] *= 2.0;
    for (size_t k = n / 2 + 1; k < n; ++k)
        a[k] = 0.0;
    fft(a, true);
    std::vector<double> f(n - 1);
    // The product's angle is the phase step between neighbours, already within half a turn, so no
    // unwrapping is needed. A 1 kHz tone at 48 kHz steps by 1/48 of a turn, which gives 1000 Hz.
    // There is one value fewer than samples.
    for (size_t i = 0; i + 1 < n; ++i)
        f[i] = std::arg(a[i + 1] * std::conj(a[i])) * sr / kTwoPi;
    return f;
}

// The middle three quarters, less its mean: clear of the line filling up
// and of the transform's wrap-around at the ends.
std::vector<double> deviation(const std::vector<double> &f, size_t length)
{
    // An eighth in, plus length, must not pass the end. For 65536 samples the stretch starts at
    // 8191 and can take the 49152 values used at most. Subtracting the mean removes the carrier
    // and leaves the modulation.
    const size_t from = f.size() / 8;
    std::vector<double> d(f.begin() + static_cast<long>(from), f.begin() + static_cast<long>(from + length));
    double mean = 0;
    for (double v : d)
        mean += v;
    mean /= static_cast<double>(d.size());
    for (double &v : d)
        v -= mean;
    return d;
}

// The rate of a modulation from its upward zero crossings, each armed by a
// dip well below zero so that ripple near zero counts once.
double modulation_rate(const std::vector<double> &d, double sr)
{
    double peak = 0;
    for (double v : d)
        peak = std::max(peak, std::fabs(v));
    std::vector<double> crossings;
    bool armed = false;
    for (size_t i = 1; i < d.size(); ++i) {
        if (d[i] < -0.2 * peak)
            armed = true;
        if (armed && d[i - 1] < 0 && d[i] >= 0) {
            // Places the crossing between two samples by a straight line: from -1 to 3 it lies a
            // quarter of the way along. Rounding to whole samples would blur the rate.
            crossings.push_back(static_cast<double>(i - 1) + d[i - 1] / (d[i - 1] - d[i]));
            armed = false;
        }
    }
    // One crossing spans no period. The 0 returned then fails the caller's check instead of
    // dividing by zero.
    if (crossings.size() < 2)
        return 0;
    // The crossings enclose one period fewer than their number.
    return static_cast<double>(crossings.size() - 1) * sr / (crossings.back() - crossings.front());
}

// The phase in cycles of the component at hz of a stretch of whole periods.
double phase_at(const std::vector<double> &d, double hz, double sr)
{
    // Correlates with a single frequency. Over whole periods the other harmonics cancel; a partial
    // period would leak into the result and shift the phase. The result lies within half a cycle
    // either side of 0.
    std::complex<double> c = 0;
    for (size_t i = 0; i < d.size(); ++i)
        c += d[i] * std::polar(1.0, -kTwoPi * hz * static_cast<double>(i) / sr);
    return std::arg(c) / kTwoPi;
}

// Measures the shape of a wave whatever its size: 1 for a square, about 1.111 for a sine. It needs
// some nonzero sample, as silence would give 0 / 0.
double rms_over_mean_magnitude(const std::vector<double> &d)
{
    double sq = 0, abs = 0;
    for (double v : d) {
        sq += v * v;
        abs += std::fabs(v);
    }
    const double n = static_cast<double>(d.size());
    return std::sqrt(sq / n) / (abs / n);
}

// Both channels carry the same tone, so any difference between the outputs comes from the device.
std::vector<std::vector<double>> sine_pair(size_t n, double hz, double sr)
{
    std::vector<std::vector<double>> x(2, std::vector<double>(n));
    for (size_t i = 0; i < n; ++i)
        x[0][i] = x[1][i] = 0.5 * std::sin(kTwoPi * hz * static_cast<double>(i) / sr);
    return x;
}

class vibrato_device : public zov_test::chorus_devices {
protected:
    t_object *made(const settings &s) { return chorus_devices::made("kel.dsp.vibrato~", s); }
    // The driving signal goes to the rate inlet unless another is named: 2 is rate, 3 is amount
    // and 4 is feedback. An empty one leaves the inlets to the attributes.
    std::vector<std::vector<double>> play(double rate, const settings &s, const std::vector<std::vector<double>> &x,
                                          const std::vector<double> &driving = {}, long inlet = 2)
    {
        return chorus_devices::play("kel.dsp.vibrato~", rate, s, x, driving, inlet);
    }
    static void configure(Chorus &c, const settings &s) { chorus_devices::configure(c, ChorusModes::Vibrato, s); }
    static std::vector<std::vector<double>> expected(double rate, const settings &s,
                                                     const std::vector<std::vector<double>> &x)
    {
        return chorus_devices::expected(ChorusModes::Vibrato, rate, s, x);
    }

    // The modulation deviation of each channel for a 1 kHz sine in.
    std::vector<std::vector<double>> deviations(double rate, const settings &s, size_t length,
                                                const std::vector<double> &driving = {})
    {
        // 65536 is a power of two, as the transform requires.
        const auto y = play(rate, s, sine_pair(65536, 1000, rate), driving);
        return {deviation(instantaneous_frequency(y[0], rate), length),
                deviation(instantaneous_frequency(y[1], rate), length)};
    }
};

TEST_F(vibrato_device, has_its_parameters_ports_and_reference_page)
{
    t_object *device = object_of(box("kel.dsp.vibrato~"));
    ASSERT_NE(device, nullptr);
    expect_attributes(device, {{"mix", "Dry/wet", 1},
                               {"rate", "Modulation rate", 0.9},
                               {"mod", "Modulation amount", 0.5},
                               {"feedback", "Feedback", 0},
                               {"shaping", "LFO shaping", 0},
                               {"offset", "Vibrato offset", 0},
                               {"invert", "Invert feedback polarity", 0},
                               {"width", "Stereo width", 0.5},
                               {"warmth", "Warmth", 0},
                               {"gain", "Gain", 0}});
    for (const char *name : {"mix", "rate", "mod", "feedback", "shaping", "offset", "invert", "width", "warmth", "gain"})
        EXPECT_EQ(zov_test::class_meta(device, name, "category"), "(none)") << name;
    // Each row gives the value set and the value expected back, at one end of the range or the
    // other.
    expect_clamps(device, {{"rate", 20, 15}, {"rate", 0, 0.1}, {"mod", 2, 1}, {"mod", -1, 0}, {"feedback", -1, 0},
                           {"shaping", 1.5, 1}, {"offset", -0.2, 0}, {"offset", 4, 1}, {"width", 3, 1},
                           {"warmth", 2, 1}, {"gain", 10, 6}, {"gain", -100, -70.6}, {"mix", -0.5, 0}});
    EXPECT_EQ(inlet_count(device), 5);
    const char *inlets[] = {"left channel", "right channel", "Modulation rate", "Modulation amount", "Feedback"};
    for (long i = 0; i < 5; ++i)
        EXPECT_EQ(assist(device, 1, i), inlets[i]);
    EXPECT_EQ(outlet_count(device), 2);
    EXPECT_EQ(assist(device, 2, 0), "left channel");
    EXPECT_EQ(assist(device, 2, 1), "right channel");
    EXPECT_EQ(refpage_name(device), "kel.dsp.vibrato~");
    EXPECT_NE(object_getmethod(device, gensym("reset")), nullptr);
    const std::string page = reference_page("kel.dsp.vibrato~");
    EXPECT_NE(page.find("<metadata name='tag'>effect</metadata>"), std::string::npos) << page;
    for (const char *text : {"Sets the LFO shaping, morphing from sine to triangle.",
                             "Sets the phase offset between the left and right modulators.", "Sets the gain in dB."})
        EXPECT_NE(page.find(text), std::string::npos) << text;
    const size_t rate = page.find("<objarg name='rate'"), mod = page.find("<objarg name='mod'"),
                 feedback = page.find("<objarg name='feedback'");
    // Only feedback needs its own check. A missing entry gives npos, the largest value, so a
    // missing rate or mod already fails one of the comparisons below, while a missing feedback
    // would pass them.
    ASSERT_NE(feedback, std::string::npos) << page;
    EXPECT_LT(rate, mod);
    EXPECT_LT(mod, feedback);
    EXPECT_EQ(page.find("<objarg name='offset'"), std::string::npos);
}

TEST_F(vibrato_device, takes_rate_mod_and_feedback_by_position_and_any_attribute_by_name)
{
    // Only three values are taken by position, so the 9 must land nowhere; mix and warmth are read
    // back to show that they keep their defaults.
    t_object *device = object_of(box("kel.dsp.vibrato~ 3 0.2 0.4 9 @offset 0.3 @gain -6 @invert 1 @shaping 0.7"));
    ASSERT_NE(device, nullptr);
    const std::pair<const char *, double> want[] = {{"rate", 3},     {"mod", 0.2},  {"feedback", 0.4}, {"offset", 0.3},
                                                    {"gain", -6},    {"invert", 1}, {"shaping", 0.7},  {"mix", 1},
                                                    {"warmth", 0}};
    for (const auto &[name, v] : want)
        EXPECT_EQ(object_attr_getfloat(device, gensym(name)), v) << name;
}

TEST_F(vibrato_device, sounds_like_the_block_in_vibrato_mode_at_each_rate)
{
    // The first row is the defaults. The later ones move the other settings too, out to the ends
    // of the rate range at 15 and 0.1 and down to the lowest gain.
    const settings rows[] = {{},
                             {0.3, 4, 0.8, 0.6, true, 0.4, 0.9, 0.3, -3, 0.5},
                             {0, 15, 1, 1, false, 1, 0, 1, 6, 1},
                             {0.6, 0.1, 0.2, 0, true, 0.8, 1, 0.6, -70.6, 0.25}};
    const auto x = stereo_signal(1280, 0.6);
    for (double rate : kRates)
        for (const auto &s : rows)
            expect_same(play(rate, s, x), expected(rate, s, x), "vibrato at " + std::to_string(rate));
}

// The mode has no dry/wet, feedback or width stage: whatever those are set
// to, the output is the one delayed voice (so mix 0 is the vibrato, not the
// dry input). The others are heard.
TEST_F(vibrato_device, mix_feedback_invert_and_width_leave_the_sound_as_it_is)
{
    const auto x = stereo_signal(1280, 0.6);
    const auto plain = play(48000, {}, x);
    // Each row departs from the defaults in one respect. Invert is paired with feedback, because
    // the polarity of a feedback of 0 could not show in any case.
    const struct {
        const char *what;
        settings s;
        bool heard;
    } rows[] = {
        {"mix 0", {.mix = 0}, false},
        {"mix 0.5", {.mix = 0.5}, false},
        {"feedback 1", {.feedback = 1}, false},
        {"feedback and invert", {.feedback = 0.7, .invert = true}, false},
        {"width 0", {.width = 0}, false},
        {"width 1", {.width = 1}, false},
        {"rate", {.rate = 3}, true},
        {"mod", {.mod = 0.8}, true},
        {"shaping", {.shaping = 0.7}, true},
        {"offset", {.offset = 0.6}, true},
        {"warmth", {.warmth = 0.5}, true},
        {"gain", {.gain = -6}, true},
    };
    for (const auto &r : rows) {
        const auto y = play(48000, r.s, x);
        if (!r.heard)
            expect_same(y, plain, r.what);
        else
            EXPECT_NE(y, plain) << r.what;
    }
}

TEST_F(vibrato_device, a_rate_signal_is_held_at_15_and_heard_as_that)
{
    for (double rate : kRates) {
        const auto x = stereo_signal(640, 0.5);
        settings fast;
        fast.rate = 15;
        // The rate attribute stays at its default here, so a match with the block at 15 shows that
        // the signal takes over from it and is limited.
        expect_same(play(rate, {}, x, std::vector<double>(640, 20.0)), expected(rate, fast, x), "rate signal");
        settings shallow;
        shallow.mod = 0.05;
        // This measures the rate from the sound itself, without the block as reference, so a wrong
        // rate shared by device and block would still be caught.
        const auto d = deviations(rate, shallow, 49152, std::vector<double>(65536, 20.0));
        EXPECT_NEAR(modulation_rate(d[0], rate), 15.0, 0.05) << rate;
        EXPECT_NEAR(modulation_rate(d[1], rate), 15.0, 0.05) << rate;
    }
}

TEST_F(vibrato_device, the_rate_attribute_is_the_rate_heard)
{
    for (double rate : kRates)
        for (double hz : {2.5, 6.0, 11.0}) {
            settings s;
            s.rate = hz;
            s.mod = 0.1;
            // At 2.5 Hz and 48 kHz the stretch holds about 2.56 periods, just enough for the two
            // crossings that modulation_rate needs.
            const auto d = deviations(rate, s, 49152);
            EXPECT_NEAR(modulation_rate(d[0], rate), hz, hz * 0.003) << rate << " " << hz;
        }
}

// At amount 0 the voice reads one frame back, exactly.
TEST_F(vibrato_device, a_negative_mod_signal_acts_as_0)
{
    const auto x = stereo_signal(640, 0.5);
    // Inlet 3 overrides the default amount of 0.5. The comparison starts at frame 1, as frame 0
    // has no input before it, and casts to float because the samples pass through single
    // precision.
    const auto y = play(44100, {}, x, std::vector<double>(640, -1.0), 3);
    for (size_t ch = 0; ch < 2; ++ch)
        for (size_t i = 1; i < x[0].size(); ++i)
            ASSERT_EQ(y[ch][i], static_cast<double>(static_cast<float>(x[ch][i - 1]))) << ch << " " << i;
}

TEST_F(vibrato_device, a_feedback_signal_changes_nothing)
{
    const auto x = stereo_signal(640, 0.5);
    expect_same(play(48000, {}, x, std::vector<double>(640, 1.0), 4), play(48000, {}, x), "feedback signal");
}

TEST_F(vibrato_device, the_offset_puts_the_right_lfo_half_of_it_ahead)
{
    // 5 Hz: whole periods of 8820 and 9600 frames in the stretch measured.
    for (double rate : kRates)
        for (double offset : {0.0, 0.5, 1.0}) {
            settings s;
            s.rate = 5;
            s.mod = 0.1;
            s.offset = offset;
            const size_t period = static_cast<size_t>(rate / 5);
            // The integer division cuts the stretch to five whole periods, 44100 or 48000 frames,
            // as phase_at needs. Both channels start at the same frame, so its position drops out
            // of the difference.
            const auto d = deviations(rate, s, 49152 / period * period);
            double lead = phase_at(d[1], 5, rate) - phase_at(d[0], 5, rate) - 0.5 * offset;
            // Phases wrap, so a lead of half a cycle may be read as -0.5. Taking off the nearest
            // whole number turns the -1 left in that case into 0.
            lead -= std::round(lead);
            EXPECT_NEAR(lead, 0.0, 0.002) << rate << " " << offset;
        }
}

// The offset ramps over 5 ms to its new value; the LFO runs on.
TEST_F(vibrato_device, a_new_offset_moves_there_without_restarting_the_lfo)
{
    zovaudio_stop();
    open(48000, 64);
    settings s;
    s.rate = 7;
    t_object *b = made(s);
    zovaudio_start();
    // Long enough a start that the line is full when the offset moves.
    const size_t start = 64 * 40, n = 64 * 10;
    const auto x = stereo_signal(start + n, 0.6);
    const auto part = [&x](size_t from, size_t count) {
        return std::vector<std::vector<double>>{
            std::vector<double>(x[0].begin() + static_cast<long>(from), x[0].begin() + static_cast<long>(from + count)),
            std::vector<double>(x[1].begin() + static_cast<long>(from), x[1].begin() + static_cast<long>(from + count))};
    };
    // Forty vectors are 2560 frames. The offset is changed between the two renders, so its ramp
    // begins exactly at frame start.
    render(40, part(0, start));
    object_attr_setfloat(object_of(b), gensym("offset"), 0.8);
    const auto after = render(10, part(start, n));
    object_free(b);

    const auto unchanged = expected(48000, s, x);
    s.offset = 0.8;
    // This reference has the new offset from its first frame. The device can match it after the
    // ramp only if its LFO kept running; a restart would leave it at another phase.
    const auto target = expected(48000, s, x);
    for (size_t i = 0; i < n; ++i)
        ASSERT_EQ(after[0][i], unchanged[0][start + i]) << "left " << i;
    // 240 frames of ramp: on the way, then there.
    EXPECT_NE(after[1][100], unchanged[1][start + 100]);
    // Frame 100 is about 42 % of the way along the ramp, so it must match neither the old offset
    // nor the new one.
    EXPECT_NE(after[1][100], target[1][start + 100]);
    // Starts at the first vector boundary after the 240 frames of ramp.
    for (size_t i = 256; i < n; ++i)
        ASSERT_EQ(after[1][i], target[1][start + i]) << "right " << i;
}

TEST_F(vibrato_device, shaping_turns_the_sine_lfo_into_a_triangle)
{
    // The frequency follows the delay's slope: a cosine for the sine LFO,
    // a square for the triangle.
    settings s;
    s.rate = 5;
    s.mod = 0.1;
    // 48000 frames are five whole periods at 5 Hz, so no part of the cycle weighs more than
    // another in the shape measure.
    const auto sine = deviations(48000, s, 48000);
    s.shaping = 1;
    const auto triangle = deviations(48000, s, 48000);
    // A cosine gives pi / (2 * sqrt 2), about 1.111, and an ideal square gives 1. The limit of
    // 1.03 leaves room for the square's edges, which are not instant.
    EXPECT_NEAR(rms_over_mean_magnitude(sine[0]), std::numbers::pi / (2 * std::numbers::sqrt2), 0.005);
    EXPECT_LT(rms_over_mean_magnitude(triangle[0]), 1.03);
}

TEST_F(vibrato_device, gain_follows_the_decibel_law_to_its_ends)
{
    const auto x = stereo_signal(1280, 0.6);
    const auto unity = play(48000, {}, x);
    for (double db : {-70.6, -6.0, 6.0}) {
        settings s;
        s.gain = db;
        const auto y = play(48000, s, x);
        const double want = std::pow(10.0, db / 20.0);
        for (size_t ch = 0; ch < 2; ++ch)
            for (size_t i = 0; i < y[ch].size(); ++i) {
                // Near zero the quotient is dominated by rounding, and the silent start would
                // divide by zero.
                if (std::fabs(unity[ch][i]) <= 0.01)
                    continue;
                // The tolerance scales with the gain, so the factor of about 0.0003 at -70.6 dB is
                // held as tightly as the one of about 2 at 6 dB.
                ASSERT_NEAR(y[ch][i] / unity[ch][i], want, want * 2e-5) << db << " " << i;
            }
    }
}

TEST_F(vibrato_device, a_new_rate_rebuilds_the_block_in_vibrato_mode_with_the_values)
{
    zovaudio_stop();
    open(44100, 64);
    const settings s{0.4, 3, 0.7, 0.5, true, 0.6, 0.2, 0.4, -2, 0.7};
    t_object *b = made(s);
    zovaudio_start();
    const auto x = stereo_signal(640, 0.5);
    expect_same(render(10, x), expected(44100, s, x), "first rate");
    zovaudio_stop();
    open(48000, 64);
    zovaudio_start();
    // The same object plays on at the new rate with no attribute set again. The reference starts
    // from empty memory, so a match also means that nothing of the first run is carried over.
    expect_same(render(10, x), expected(48000, s, x), "second rate");
    object_free(b);
}

TEST_F(vibrato_device, reset_clears_the_memory_at_the_next_vector)
{
    expect_reset_at_the_next_vector("kel.dsp.vibrato~", ChorusModes::Vibrato);
}

TEST_F(vibrato_device, bad_input_is_refused_or_clamped)
{
    expect_refused_before_zov_9("kel.dsp.vibrato~");
    // Invert starts at 1 so that the fall to 0 below can be seen: a symbol that is no number sets
    // it to 0 and does not leave it as it was.
    t_object *device = object_of(box("kel.dsp.vibrato~ @invert 1"));
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(object_attr_getlong(device, gensym("invert")), 1);
    // Has to exist before the bad value is set, or the message would not be captured.
    zov_test::console_capture console;
    object_attr_setsym(device, gensym("invert"), gensym("loud"));
    EXPECT_EQ(object_attr_getlong(device, gensym("invert")), 0);
    const auto texts = console.texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "loud: bad number"), texts.end());
}

} // namespace

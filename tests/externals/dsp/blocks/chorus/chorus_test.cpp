// The chorus block: construction, the mode presets, the delay laws read
// back from the echoes of an impulse, feedback, the mix, width and warmth
// stages, the modulator's shapes and reset.
#include "externals/dsp/blocks/chorus/chorus.h"

#include "externals/dsp/fast_math.h"
#include "externals/dsp/waveshaping/sine_saturator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

using namespace kelmara::blocks::chorus;

struct rendered {
    std::vector<float> left, right;
};

// Ticks once per input frame and starts from whatever state c has, so successive calls continue
// one signal.
rendered run(Chorus &c, const std::vector<Pair> &in)
{
    rendered r;
    for (const Pair &x : in) {
        const Pair y = c.tick(x);
        r.left.push_back(y.left);
        r.right.push_back(y.right);
    }
    return r;
}

// n must be at least 1, since the first frame is written unconditionally.
std::vector<Pair> impulse(size_t n, Pair first = Pair(1.0f))
{
    std::vector<Pair> x(n);
    x[0] = first;
    return x;
}

// Frames holding more than a tenth of the impulse, in order.
std::vector<size_t> echoes(const std::vector<float> &y)
{
    // A delay between two frames spreads an echo over its neighbours; keeping local peaks reduces
    // it to the nearest frame. The comparisons admit ties, so two equal neighbours would both be
    // listed.
    std::vector<size_t> at;
    for (size_t i = 0; i < y.size(); ++i)
        if (std::fabs(y[i]) > 0.1f && (i == 0 || std::fabs(y[i]) >= std::fabs(y[i - 1])) &&
            (i + 1 == y.size() || std::fabs(y[i]) >= std::fabs(y[i + 1])))
            at.push_back(i);
    return at;
}

TEST(chorus_block, is_built_with_its_line_and_coefficients)
{
    // The line holds 50 ms, rounded down to whole frames: 22050 Hz gives 1102.5 and so 1102.
    const struct {
        float rate;
        std::uint64_t frames;
    } rows[] = {{44100.0f, 2205}, {48000.0f, 2400}, {96000.0f, 4800}, {22050.0f, 1102}};
    for (const auto &r : rows) {
        const Chorus c(r.rate);
        EXPECT_EQ(c.delayLength(), r.frames) << r.rate;
        EXPECT_EQ(c.dcBlockState().left, 0.039108567f);
        EXPECT_EQ(c.dcBlockState().right, 0.039108567f);
        // Both coefficients are stored as 2 tan(pi f / rate), here for a 5 Hz corner.
        const double dc = 2 * std::tan(std::numbers::pi * 5 / r.rate);
        EXPECT_NEAR(c.dcBlockCoeff().left, dc, 1e-6 * dc) << r.rate;
        const double lp = 2 * std::tan(std::min(2 * std::numbers::pi * 6757 / r.rate, 3.1337388) / 2);
        EXPECT_NEAR(c.lowpassCoeff().right, lp, 2e-6 * lp) << r.rate;
        EXPECT_EQ(c.dryGain(), 0.0f);
        EXPECT_EQ(c.wetGain(), 1.0f);
        EXPECT_EQ(c.parameters().mNumVoices, 1u);
    }
    // Above 0.9975 pi the 6757 Hz coefficient is held.
    const Chorus low(8000.0f);
    EXPECT_EQ(low.lowpassCoeff().left, 2.0f * kelmara::dsp::prewarpedTangent(3.1337388f));
    // The DC blocker starts at the saturator's output for silence.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(kelmara::dsp::sineSaturate(0.0f)), 0x3D20304Eu);
}

TEST(chorus_block, a_new_block_delays_by_one_frame)
{
    // Before a mode is set the block runs one voice with no modulation, and the shortest delay it
    // can read is one frame.
    Chorus c(48000.0f);
    const auto y = run(c, impulse(8, Pair{1.0f, -0.5f}));
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(y.left[i], i == 1 ? 1.0f : 0.0f) << i;
        EXPECT_EQ(y.right[i], i == 1 ? -0.5f : 0.0f) << i;
    }
}

TEST(chorus_block, modes_install_their_presets)
{
    Chorus c(48000.0f);
    // All three slots are compared, so the entries of inactive voices must be cleared by the
    // preset too.
    const auto expect_pairs = [](const std::array<Pair, 3> &got, const std::array<Pair, 3> &want, const char *what) {
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(got[i].left, want[i].left) << what << " " << i;
            EXPECT_EQ(got[i].right, want[i].right) << what << " " << i;
        }
    };
    c.setMode(ChorusModes::Classic);
    auto p = c.parameters();
    EXPECT_EQ(p.mNumVoices, 2u);
    expect_pairs(p.mPhaseOffsets, {Pair{0, 0.25f}, Pair{0.25f, 0}, Pair{}}, "classic offsets");
    // Voice 0 alone feeds back in this mode. The output gains add up to 1 per lane, so voices that
    // coincide give the input at full level.
    expect_pairs(p.mFeedbackGains, {Pair(1.0f), Pair{}, Pair{}}, "classic feedback");
    expect_pairs(p.mOutputGains, {Pair(0.5f), Pair(0.5f), Pair{}}, "classic output");
    EXPECT_FALSE(p.mSumToMono);
    EXPECT_TRUE(p.mApplyWidth && p.mApplyDryWet);
    EXPECT_FALSE(p.mApplyLfoShaping);

    c.setMode(ChorusModes::Ensemble);
    p = c.parameters();
    EXPECT_EQ(p.mNumVoices, 3u);
    expect_pairs(p.mPhaseOffsets, {Pair{}, Pair(0.3333f), Pair(0.6666f)}, "ensemble offsets");
    expect_pairs(p.mFeedbackGains, {Pair(1.0f), Pair{}, Pair{}}, "ensemble feedback");
    // Voice 0 goes left, voice 1 right and voice 2 to both, which again makes 1 per lane.
    expect_pairs(p.mOutputGains, {Pair{0.5f, 0}, Pair{0, 0.5f}, Pair(0.5f)}, "ensemble output");
    EXPECT_TRUE(p.mSumToMono && p.mApplyWidth && p.mApplyDryWet);
    EXPECT_FALSE(p.mApplyLfoShaping);

    c.setMode(ChorusModes::Vibrato);
    p = c.parameters();
    EXPECT_EQ(p.mNumVoices, 1u);
    // The right lane's 0.5 is the vibrato offset at its default, scaled by half; setVibratoOffset
    // changes it.
    expect_pairs(p.mPhaseOffsets, {Pair{0, 0.5f}, Pair{}, Pair{}}, "vibrato offsets");
    expect_pairs(p.mFeedbackGains, {Pair{}, Pair{}, Pair{}}, "vibrato feedback");
    expect_pairs(p.mOutputGains, {Pair(1.0f), Pair{}, Pair{}}, "vibrato output");
    EXPECT_FALSE(p.mSumToMono || p.mApplyWidth || p.mApplyDryWet);
    EXPECT_TRUE(p.mApplyLfoShaping);
    EXPECT_EQ(c.mode(), ChorusModes::Vibrato);

    // A value outside the three modes above is accepted and gives one voice whose delay law
    // returns 0.
    c.setMode(static_cast<ChorusModes>(7));
    EXPECT_EQ(c.parameters().mNumVoices, 1u);
    EXPECT_EQ(c.parameters().mDelayTimeScaling(Pair(1.0f), 1.0f, 0).left, 0.0f);
}

TEST(chorus_block, set_mode_restarts_only_the_active_voices)
{
    Chorus c(48000.0f);
    c.setMode(ChorusModes::Ensemble);
    for (size_t i = 0; i < 3; ++i)
        c.modulator(i).setFrequency(100.0f);
    // 37 frames at 100 Hz move each phase to about 0.077, so a restart can be told from a phase
    // that was never moved.
    run(c, impulse(37));
    const Pair third = c.modulator(2).phase();
    EXPECT_GT(third.left, 0.0f);
    // Classic uses voices 0 and 1, so these two phases go back to 0 and take the new offsets.
    c.setMode(ChorusModes::Classic);
    EXPECT_EQ(c.modulator(0).phase().left, 0.0f);
    EXPECT_EQ(c.modulator(1).phase().right, 0.0f);
    EXPECT_EQ(c.modulator(1).phaseOffset().left, 0.25f);
    // Voice 2 is inactive: its phase and offset stay, and it no longer moves.
    EXPECT_EQ(c.modulator(2).phase().left, third.left);
    EXPECT_EQ(c.modulator(2).phaseOffset().left, 0.6666f);
    run(c, impulse(10));
    EXPECT_EQ(c.modulator(2).phase().left, third.left);

    // Shaping reaches voice 0 in the vibrato mode only, with its offset scaled.
    c.setLfoShaping(0.7f);
    EXPECT_EQ(c.modulator(0).shaping(), 0.0f);
    c.setVibratoOffset(0.5f);
    EXPECT_EQ(c.modulator(0).phaseOffset().right, 0.25f);
    c.setMode(ChorusModes::Vibrato);
    EXPECT_EQ(c.modulator(0).shaping(), 0.7f);
    EXPECT_EQ(c.modulator(0).phaseOffset().right, 0.25f);
    // With the vibrato mode active the new offset takes effect at once: 1.0 becomes half a cycle
    // in the right lane.
    c.setVibratoOffset(1.0f);
    EXPECT_EQ(c.modulator(0).phaseOffset().right, 0.5f);
    EXPECT_EQ(c.modulator(1).shaping(), 0.0f);
}

TEST(chorus_block, set_mode_keeps_the_memory)
{
    Chorus c(48000.0f);
    c.setMode(ChorusModes::Classic);
    c.tick(Pair(1.0f));
    // Setting even the same mode again runs the whole preset. The impulse written before it must
    // still come out one frame later.
    c.setMode(ChorusModes::Classic);
    EXPECT_EQ(c.tick(Pair(0.0f)).left, 1.0f);
}

// The ensemble law is 13.6 ms plus up to 3.33 ms of the LFO. A third of a cycle gives 16.48 ms,
// two thirds 10.72 ms. The offsets are widened from float so that they equal the preset's values.
const double kEnsembleHigh = 0.0136 + 0.00333 * std::sin(2 * std::numbers::pi * double(0.3333f));
const double kEnsembleLow = 0.0136 + 0.00333 * std::sin(2 * std::numbers::pi * double(0.6666f));

// A standing LFO (no frequency) holds each voice's delay at the law's value
// for its phase offset: the echoes of an impulse sit there.
TEST(chorus_block, voices_read_at_the_delay_laws)
{
    // For the vibrato the delay is amount times 43.61 ms times (LFO + 1) / 2. An offset of 0.5
    // puts the right lane a quarter cycle ahead, at the sine's peak and the full 43.61 ms, while
    // the left lane at phase 0 gets half of it.
    const struct {
        ChorusModes mode;
        float rate, amount, vibrato;
        std::vector<double> left, right; // delays in seconds
    } rows[] = {
        // voice 0 (0, 0.25): 5 ms and 10 ms; voice 1 (0.25, 0): 10 ms and 7.5 ms
        {ChorusModes::Classic, 48000.0f, 1.0f, 0, {0.005, 0.01}, {0.0075, 0.01}},
        {ChorusModes::Classic, 96000.0f, 0.5f, 0, {0.0025, 0.005}, {0.00375, 0.005}},
        // every voice at 13.6 ms without modulation
        {ChorusModes::Ensemble, 44100.0f, 0.0f, 0, {0.0136}, {0.0136}},
        // voices a third apart: voice 0 left, voice 1 right, voice 2 both
        {ChorusModes::Ensemble, 48000.0f, 1.0f, 0, {0.0136, kEnsembleLow}, {kEnsembleHigh, kEnsembleLow}},
        {ChorusModes::Vibrato, 48000.0f, 1.0f, 0.5f, {0.04361 * 0.5}, {0.04361}},
        {ChorusModes::Vibrato, 44100.0f, 0.5f, 0.0f, {0.04361 * 0.25}, {0.04361 * 0.25}},
    };
    for (const auto &r : rows) {
        Chorus c(r.rate);
        c.setVibratoOffset(r.vibrato);
        c.setMode(r.mode);
        c.setAmount(r.amount);
        c.setGain(1.0f);
        // 50 ms of output is enough to contain the longest delay in the rows, 43.61 ms.
        const auto y = run(c, impulse(static_cast<size_t>(0.05 * r.rate)));
        const auto expect_at = [&](const std::vector<float> &out, const std::vector<double> &times, const char *lane) {
            std::vector<size_t> want;
            for (double t : times)
                want.push_back(static_cast<size_t>(std::lround(t * r.rate)));
            // Voices that land on the same frame make one echo, so duplicates are dropped. The
            // order must be ascending too, as echoes() lists the frames in time order.
            std::sort(want.begin(), want.end());
            want.erase(std::unique(want.begin(), want.end()), want.end());
            EXPECT_EQ(echoes(out), want) << static_cast<int>(r.mode) << " " << r.rate << " " << lane;
        };
        expect_at(y.left, r.left, "left");
        expect_at(y.right, r.right, "right");
    }
}

// A ramp read back through the moving voice gives its delay at each frame:
// the vibrato law on the shaped LFO, the right channel ahead by half the
// vibrato offset.
TEST(chorus_block, vibrato_delay_follows_the_shaped_lfo)
{
    const float rate = 48000.0f, hz = 7.0f;
    for (float shaping : {0.0f, 1.0f, 0.5f}) {
        Chorus c(rate);
        c.setVibratoOffset(0.5f);
        c.setLfoShaping(shaping);
        c.setMode(ChorusModes::Vibrato);
        c.setAmount(0.8f);
        c.modulator(0).setFrequency(hz);
        // Input frame i holds 0.001 i, so an output divided by 0.001 names the input frame it came
        // from, and the distance to the present frame is the delay. 12000 frames are 1.75 cycles
        // at 7 Hz, which takes the phase through its wrap.
        std::vector<Pair> x(12000);
        for (size_t i = 0; i < x.size(); ++i)
            x[i] = Pair(0.001f * static_cast<float>(i));
        const auto y = run(c, x);
        // This modulator is not ticked; it serves as a function from phase to LFO value with the
        // same shaping.
        Modulator shape(rate);
        shape.setShaping(shaping);
        // The phase accumulates in floats, as the block's does.
        float phase = 0;
        for (size_t i = 0; i < x.size(); ++i) {
            // The longest delay here is 0.8 * 43.61 ms, about 1675 frames. Before that many have
            // been written the voice may read the silent start of the line instead of the ramp.
            if (i > 2200) {
                // A vibrato offset of 0.5 is a quarter cycle; subtracting the floor brings the
                // phase back below 1.
                const float ahead = phase + 0.25f;
                const Pair m = shape.applyShapingToPhase(Pair{phase, ahead - std::floor(ahead)});
                const double left = 0.8 * 0.04361 * (m.left + 1) / 2 * rate;
                const double right = 0.8 * 0.04361 * (m.right + 1) / 2 * rate;
                // Near the LFO's lowest point the law goes to 0, but the voice stays one frame
                // behind, hence the maximum with 1.
                ASSERT_NEAR(static_cast<double>(i) - y.left[i] / 0.001, std::max(left, 1.0), 0.05) << shaping << " " << i;
                ASSERT_NEAR(static_cast<double>(i) - y.right[i] / 0.001, std::max(right, 1.0), 0.05) << shaping << " " << i;
            }
            phase += hz / rate;
            if (phase >= 1.0f)
                phase -= 1.0f;
        }
    }
}

TEST(chorus_block, delays_are_held_between_one_frame_and_the_line)
{
    // No amount: one frame back.
    Chorus c(48000.0f);
    c.setMode(ChorusModes::Classic);
    c.setWidth(1.0f);
    // Both voices are held at the same single frame, and their halves add up to the full impulse.
    auto y = run(c, impulse(6));
    EXPECT_EQ(y.left[1], 1.0f);
    EXPECT_EQ(echoes(y.left), std::vector<size_t>{1});
    // At 200 Hz the line is 10 frames: 43.61 ms (8.7 frames) is held at 8.
    Chorus low(200.0f);
    // The right lane needs this quarter cycle to stand at the LFO's peak and ask for the whole
    // 43.61 ms.
    low.setVibratoOffset(0.5f);
    low.setMode(ChorusModes::Vibrato);
    low.setAmount(1.0f);
    y = run(low, impulse(10));
    // The hold is two frames short of the 10-frame line. Being a whole number of frames, it
    // returns the impulse without interpolation.
    EXPECT_EQ(y.right[8], 1.0f);
    EXPECT_EQ(echoes(y.right), std::vector<size_t>{8});
}

TEST(chorus_block, fractional_delays_interpolate_a_ramp_exactly)
{
    // 13.6 ms at 48 kHz is 652.8 frames; Catmull-Rom reproduces a straight line.
    Chorus c(48000.0f);
    c.setMode(ChorusModes::Ensemble);
    std::vector<Pair> x(900);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = Pair(0.001f * static_cast<float>(i));
    const auto y = run(c, x);
    // By frame 700 all the points the interpolation reads lie on the ramp; earlier ones would mix
    // in the silence before it.
    for (size_t i = 700; i < x.size(); ++i) {
        EXPECT_NEAR(y.left[i], 0.001 * (static_cast<double>(i) - 652.8), 2e-5) << i;
        // Both input lanes carry the same ramp, so the mono sum changes nothing and the lanes
        // should agree more closely than either agrees with the exact line.
        EXPECT_NEAR(y.right[i], y.left[i], 1e-6) << i;
    }
}

TEST(chorus_block, feedback_comes_from_the_last_taps_through_the_clipper)
{
    for (bool invert : {false, true}) {
        Chorus c(48000.0f);
        c.setMode(ChorusModes::Classic);
        c.setFeedback(0.5f);
        c.setInvertFeedback(invert);
        EXPECT_TRUE(c.clipsFeedback());
        EXPECT_EQ(c.feedbackGain().left, invert ? -0.5f : 0.5f);
        // The feedback taken is the previous tick's tap. The impulse is heard at frame 1, that tap
        // is written during frame 2 and heard at frame 3, so the loop is one frame longer than the
        // delay and frame 2 stays silent.
        const auto y = run(c, impulse(6));
        EXPECT_EQ(y.left[1], 1.0f);
        EXPECT_EQ(y.left[2], 0.0f);
        EXPECT_FLOAT_EQ(y.left[3], (invert ? -0.5f : 0.5f) * Chorus::clipFeedback(Pair(1.0f)).left);
    }
    Chorus c(48000.0f);
    c.setFeedback(1.0f);
    c.setInvertFeedback(true);
    // The sign is part of the stored gain. Clipping depends on the gain being non-zero, so
    // inverted feedback is clipped as well and zero feedback switches the clipper off.
    EXPECT_EQ(c.feedbackGain().right, -1.0f);
    EXPECT_TRUE(c.clipsFeedback());
    c.setFeedback(0.0f);
    EXPECT_FALSE(c.clipsFeedback());
}

TEST(chorus_block, the_feedback_clipper_never_makes_a_lane_louder)
{
    EXPECT_EQ(Chorus::clipFeedback(Pair(0.0f)).left, 0.0f);
    EXPECT_EQ(Chorus::clipFeedback(Pair(0.0f)).right, 0.0f);
    for (float x = -4.0f; x <= 4.0f; x += 0.01f) {
        // The right lane gets a different level and sign, so a clipper that mixed up its lanes
        // would fail.
        const Pair y = Chorus::clipFeedback(Pair{x, -0.5f * x});
        EXPECT_LE(std::fabs(y.left), std::fabs(x)) << x;
        EXPECT_LE(std::fabs(y.right), std::fabs(0.5f * x)) << x;
        // tanh(tanh(v)) about the bias, rescaled: close to x while small.
        const double v = x * 0.5287 + 0.0025;
        // Subtracting the curve's value at the bias makes silence map to 0, and dividing by 0.5287
        // undoes the input scaling.
        const double want = (std::tanh(std::tanh(v)) - std::tanh(std::tanh(0.0025))) / 0.5287;
        // The clamp gives the reference the same bound that the two checks above demand of the
        // output.
        EXPECT_NEAR(y.left, std::clamp(want, -std::fabs(double(x)), std::fabs(double(x))), 2e-5) << x;
    }
}

TEST(chorus_block, the_mix_is_equal_power)
{
    // The squares of each dry and wet pair add up to 1 within rounding: at 0.25, 0.9480 + 0.0520.
    // The curve is not the usual quarter sine, which would give 0.924 for dry there.
    const struct {
        float x, dry, wet;
    } rows[] = {{0.0f, 1.0f, 0.0f}, {0.5f, 0.7071078f, 0.7071078f}, {0.25f, 0.9736569f, 0.2280133f},
                {1.0f, 0.0f, 1.0f}};
    Chorus c(48000.0f);
    for (const auto &r : rows) {
        c.setDryWet(r.x);
        EXPECT_NEAR(c.dryGain(), r.dry, 1e-6 * r.dry + 1e-7) << r.x;
        EXPECT_NEAR(c.wetGain(), r.wet, 1e-6 * r.wet + 1e-7) << r.x;
    }
    c.setDryWet(0.0f);
    // The ends must be exact, so that a fully dry mix contains no trace of the voices.
    EXPECT_EQ(c.dryGain(), 1.0f);
    EXPECT_EQ(c.wetGain(), 0.0f);
    // Dry is the input as received, before the ensemble's mono sum.
    c.setMode(ChorusModes::Ensemble);
    // The lanes of this input cancel in a mono sum, so a dry signal taken after the sum would be 0
    // in both.
    const Pair y = c.tick(Pair{1.0f, -1.0f});
    EXPECT_EQ(y.left, 1.0f);
    EXPECT_EQ(y.right, -1.0f);
}

TEST(chorus_block, width_scales_the_side_signal)
{
    // A left-only impulse has mid 0.5 and side 0.5. Width multiplies the side: at 0.5 the left
    // lane gets 0.5 + 0.25 and the right lane 0.5 - 0.25.
    const struct {
        float width, left, right;
    } rows[] = {{1.0f, 1.0f, 0.0f}, {0.0f, 0.5f, 0.5f}, {0.5f, 0.75f, 0.25f}};
    for (const auto &r : rows) {
        Chorus c(48000.0f);
        c.setMode(ChorusModes::Classic);
        c.setWidth(r.width);
        c.tick(Pair{1.0f, 0.0f});
        const Pair y = c.tick(Pair(0.0f));
        EXPECT_EQ(y.left, r.left) << r.width;
        EXPECT_EQ(y.right, r.right) << r.width;
    }
}

TEST(chorus_block, warmth_settles_at_zero_for_silence_and_blocks_dc)
{
    Chorus c(48000.0f);
    c.setMode(ChorusModes::Classic);
    c.setWarmth(1.0f);
    // The saturator gives about 0.0391 for silence. The zeros are exact from the first frame
    // because the DC blocker starts settled on that value; starting from 0 it would let through a
    // decaying step.
    for (int i = 0; i < 4800; ++i) {
        const Pair y = c.tick(Pair(0.0f));
        ASSERT_EQ(y.left, 0.0f) << i;
        ASSERT_EQ(y.right, 0.0f) << i;
    }
    // Half a second is many time constants of a 5 Hz high-pass, so the constant input has died
    // away by the check.
    for (int i = 0; i < 24000; ++i)
        c.tick(Pair(0.1f));
    EXPECT_LT(std::fabs(c.tick(Pair(0.1f)).left), 1e-3f);
    // Warmth 0 leaves the voices alone.
    Chorus clean(48000.0f);
    clean.setMode(ChorusModes::Classic);
    clean.setWarmth(0.0f);
    clean.tick(Pair{0.3f, 0.0f});
    EXPECT_EQ(clean.tick(Pair(0.0f)).left, 0.3f);
}

// The warmth chain in double through other filter forms: the 6757 Hz
// Butterworth low-pass and the 5 Hz high-pass as direct-form bilinear
// sections (the high-pass starting settled at the saturator's rest), the
// saturator with std::sin, and the crossfade with the clean signal.
TEST(chorus_block, warmth_is_lowpass_saturator_and_dc_blocker)
{
    const double rate = 44100, warmth = 0.6;
    // Gives tan(w / 2) without the factor 2, through a rational fit; std::tan would differ most
    // near the limit on w.
    const auto tangent = [](double w) {
        const double x = std::min(w, 3.1337388) / 2, x2 = x * x;
        return x * (0.99999946 - 0.09652461 * x2) / (1 - 0.42986727 * x2 + 0.009981878 * x2 * x2);
    };
    const double K = tangent(2 * std::numbers::pi * 6757 / rate), D = tangent(2 * std::numbers::pi * 5 / rate);
    // The recursive coefficients are divided by a0 here and the forward gain on the next line, so
    // the recursion below needs no further division.
    const double a0 = 1 + std::sqrt(2.0) * K + K * K, a1 = (2 * K * K - 2) / a0, a2 = (1 - std::sqrt(2.0) * K + K * K) / a0;
    const double b0 = K * K / a0;
    // This is the saturator's value for input 0, where the clamped argument is 0.1. It must be the
    // high-pass's previous input, or the reference would begin with a step that the block does not
    // have.
    const double rest = 0.25 * std::sin(0.05 * std::numbers::pi);
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0, q1 = rest, h1 = 0;
    Chorus c(static_cast<float>(rate));
    c.setMode(ChorusModes::Classic);
    c.setWarmth(static_cast<float>(warmth));
    double e = 0;
    for (int i = 0; i < 4000; ++i) {
        // The offset added after frame 2000 gives the DC blocker something to remove, and the
        // level is high enough to drive the saturator into its clamp.
        const float in = 0.3f * std::sin(0.07f * static_cast<float>(i)) + (i > 2000 ? 0.2f : 0.0f);
        const Pair y = c.tick(Pair(in));
        // The voices give the input one frame late.
        const double lp = b0 * (e + 2 * x1 + x2) - a1 * y1 - a2 * y2;
        // The order matters: the older sample is overwritten from the newer one before the newer
        // one is replaced.
        x2 = x1, x1 = e, y2 = y1, y1 = lp;
        const double q = 0.25 * std::sin(std::numbers::pi / 2 * std::clamp(4 * lp + 0.1, -1.0, 1.0));
        // One step of the bilinear high-pass: the change of the saturator's output, plus the
        // previous result weighted by (1 - D) / (1 + D).
        const double hp = ((q - q1) - (D - 1) * h1) / (1 + D);
        q1 = q, h1 = hp;
        ASSERT_NEAR(y.left, (1 - warmth) * e + warmth * hp, 2e-5) << i;
        // The clean signal reaches the reference one frame late, so this input is stored after the
        // comparison.
        e = in;
    }
}

TEST(chorus_block, vibrato_is_the_delayed_voice_times_the_gain)
{
    Chorus c(48000.0f);
    c.setMode(ChorusModes::Vibrato);
    // Neither a fully dry mix nor full feedback may show in the result: this mode skips the mix
    // and its feedback gains are 0.
    c.setDryWet(0.0f);
    c.setFeedback(1.0f);
    c.setGain(0.5f);
    c.setAmount(0.0f);
    const auto y = run(c, impulse(6, Pair{1.0f, 2.0f}));
    // Different values in the two lanes show that the gain is applied per lane, with no mid and
    // side stage between them.
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(y.left[i], i == 1 ? 0.5f : 0.0f) << i;
        EXPECT_EQ(y.right[i], i == 1 ? 1.0f : 0.0f) << i;
    }
}

TEST(chorus_block, the_modulator_morphs_from_sine_to_triangle)
{
    Modulator m(48000.0f);
    // 1/64 is exact in binary, so q meets the quarter points without accumulated error.
    for (float q = 0.0f; q < 1.0f; q += 1.0f / 64) {
        const double s = std::sin(2 * std::numbers::pi * q);
        // The triangle starts with the sine: 0 at q = 0, 1 at 0.25 and -1 at 0.75.
        const double tri = 1 - std::fabs(2 - std::fabs(4.0 * q - 3));
        m.setShaping(0.0f);
        EXPECT_NEAR(m.applyShapingToPhase(Pair(q)).left, s, 2e-6) << q;
        m.setShaping(1.0f);
        EXPECT_EQ(m.applyShapingToPhase(Pair(q)).left, static_cast<float>(tri)) << q;
        m.setShaping(0.5f);
        // The fourth power loses the sign, so it is put back by hand. The weights 0.75 and 0.25
        // keep the peaks at 1 and -1.
        const double sign = s >= 0 ? 1 : -1;
        EXPECT_NEAR(m.applyShapingToPhase(Pair(q)).right, 0.75 * s + 0.25 * sign * std::pow(s, 4), 5e-6) << q;
        m.setShaping(0.75f);
        // The morph has two halves: from 0 to 0.5 the sine bends into this shape, and from 0.5 to
        // 1 the shape fades into the triangle. At 0.75 it is midway through the second half.
        const double shaped = 0.75 * s + 0.25 * sign * std::pow(s, 4);
        EXPECT_NEAR(m.applyShapingToPhase(Pair(q)).left, 0.5 * shaped + 0.5 * tri, 5e-6) << q;
    }
}

TEST(chorus_block, the_modulator_gives_the_phase_before_its_step)
{
    Modulator m(1000.0f);
    EXPECT_EQ(m.tick().left, 0.0f); // no frequency: it stands
    // 250 Hz at a rate of 1000 is a quarter cycle per tick, so left reads 0, 1, 0, -1 and right,
    // three quarters ahead, starts at -1. The first row shows that the value is taken before the
    // phase advances.
    m.setFrequency(250.0f);
    m.setPhaseOffset(Pair{0.0f, 0.75f});
    const float want[][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    for (const auto &w : want) {
        const Pair y = m.tick();
        EXPECT_NEAR(y.left, w[0], 2e-6);
        EXPECT_NEAR(y.right, w[1], 2e-6);
    }
    // Five ticks of a quarter pass 1, so the phase must have wrapped.
    EXPECT_LT(m.phase().left, 1.0f);
}

TEST(chorus_block, reset_clears_the_signal_but_keeps_the_taps)
{
    Chorus c(48000.0f);
    c.setMode(ChorusModes::Classic);
    c.setAmount(1.0f);
    c.setWarmth(0.5f);
    for (size_t i = 0; i < 3; ++i)
        c.modulator(i).setFrequency(3.0f);
    std::vector<Pair> x(1000);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = Pair(std::sin(0.05f * static_cast<float>(i)));
    run(c, x);
    // The taps are copied before the reset, for comparison afterwards.
    const auto taps = c.lastTaps();
    c.reset();
    EXPECT_EQ(c.modulator(0).phase().left, 0.0f);
    // The reset puts the phases at 0 but keeps the settings: the 3 Hz increment and the mode's
    // offsets.
    EXPECT_EQ(c.modulator(1).phaseIncrement().left, 3.0f / 48000.0f);
    EXPECT_EQ(c.modulator(1).phaseOffset().left, 0.25f);
    EXPECT_EQ(c.dcBlockState().left, 0.039108567f);
    EXPECT_EQ(c.lastTaps()[0].left, taps[0].left);
    // The memory is silent: with no feedback the output is silence at once.
    c.setWarmth(0.0f);
    // 600 frames reach past the longest delay of this mode, 10 ms or 480 frames, so any old sample
    // left in the line would be heard.
    const auto y = run(c, std::vector<Pair>(600));
    for (size_t i = 0; i < y.left.size(); ++i)
        ASSERT_EQ(y.left[i], 0.0f) << i;
}

TEST(chorus_block, the_first_frame_after_a_reset_still_feeds_back)
{
    Chorus c(48000.0f);
    c.setMode(ChorusModes::Classic);
    c.setFeedback(0.5f);
    c.tick(Pair(0.8f));
    c.tick(Pair(0.0f)); // the taps now hold 0.8
    c.reset();
    // This tick writes the clipped feedback of the kept tap into the cleared line but reads
    // silence. The next tick reads that value back at the one-frame delay.
    EXPECT_EQ(c.tick(Pair(0.0f)).left, 0.0f);
    EXPECT_FLOAT_EQ(c.tick(Pair(0.0f)).left, 0.5f * Chorus::clipFeedback(Pair(0.8f)).left);
}

} // namespace

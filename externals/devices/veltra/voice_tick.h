/*
 * Renders one sample of four voice lanes, from pitch and modulation through two oscillators and
 * noise to the mixer, filters and output gain. Pitch and modulation are updated first because the
 * later stages read their results. Sources routed through the filter pass a limiter, a low-pass
 * and a high-pass; the others join after the filters, ahead of a shared clipper. Oscillator types
 * and modulation flags are template parameters, and the macros at the end spell out the
 * instantiations.
 */
#pragma once

// The voice tick's definition: included only by the files that instantiate
// its configurations.

#include "externals/devices/veltra/voice_block.h"
#include "externals/dsp/fast_math.h"

namespace kelmara::blocks::veltra {

namespace detail {

/// A standard normal value per lane from two uniform steps (Box-Muller),
/// held within +-10.
inline Vec4 gaussianNoise(dsp::UniformNoise<Vec4> &noise) noexcept
{
    // The radius and the angle need independent draws, so each sample advances the generator
    // twice.
    const Vec4 u1 = noise.tick();
    const Vec4 u2 = noise.tick();
    // 1.38629436 is 2 ln 2, and the added 1 halves the logarithm's argument: the radius equals
    // sqrt(-2 ln((1 - u1) / 2)). At u1 = -1 it is 0, at u1 = 0 about 1.18.
    const Vec4 radius = sqrt4(1.38629436f * (1.0f - dsp::fastLog2(1.0f - u1)));
    return clamp4(radius * dsp::sineApprox(wave::kHalfPi * u2), Vec4(-10.0f), Vec4(10.0f));
}

// Any routing other than ThroughFilter gives silence here; the caller recovers that signal by
// subtraction.
inline Vec4 routed(SourceRouting routing, const Vec4 &signal) noexcept
{
    return routing == SourceRouting::ThroughFilter ? signal : Vec4(0.0f);
}

} // namespace detail

template <OscillatorTypes Oscillator1, OscillatorTypes Oscillator2, FilterTypes Filter, bool Envelope2Cycling,
          bool CyclingFollowsPitch, bool LfoFollowsPitch>
Vec4 VeltraVoiceBlock::tickInternal()
{
    const auto &mixer = state.mixer;
    const auto &m = modulation;
    setImmediately = {0, 0, 0, 0};
    // Must run before base is formed below, which reads the phase increment written here.
    detail::updateBasePhasor(voice, state);
    calcModulations<Envelope2Cycling, CyclingFollowsPitch, LfoFollowsPitch>();

    // Shared by both oscillators, so glide, bend and pitch modulation move them together; their
    // own ratios are applied on top.
    const Vec4 base = m.pitchRatio * voice.phaseIncrement;
    oscillator1ShapeValue = state.oscillator1.shape + m.oscillator1Shape;
    const Vec4 o1 = oscillator1.tick<Oscillator1>(oscillator1ShapeValue,
                                                  state.oscillator1.ratio * base * voice.oscillator1Ratio,
                                                  m.phaseModulation);
    // Detune enters only this ratio, so it shifts oscillator 2 against oscillator 1.
    oscillator2RatioValue = state.oscillator2.ratio * voice.oscillator2Ratio * m.oscillator2DetuneRatio;
    const Vec4 o2 = oscillator2.tick<Oscillator2>(Vec4(0.0f), oscillator2RatioValue * base, m.phaseModulation);
    const Vec4 n = detail::gaussianNoise(noise);

    // A switched-off oscillator has already ticked and is only muted here, so its phase keeps
    // running and it does not restart when switched on again.
    oscillator1GainValue = (mixer.oscillator1On ? m.oscillator1Gain : Vec4(0.0f)) * mixer.oscillator1Gain;
    oscillator2GainValue = (mixer.oscillator2On ? m.oscillator2Gain : Vec4(0.0f)) * mixer.oscillator2Gain;
    noiseGainValue = (mixer.noiseOn ? m.noiseGain : Vec4(1.0f)) * mixer.noiseGain;
    const Vec4 a1 = oscillator1GainValue * o1;
    const Vec4 a2 = oscillator2GainValue * o2;
    const Vec4 an = noiseGainValue * n;
    const Vec4 through = detail::routed(mixer.oscillator1Routing, a1) + detail::routed(mixer.oscillator2Routing, a2) +
                         detail::routed(mixer.noiseRouting, an);
    // Whatever was not sent through the filter, so each source lands in exactly one of the two
    // sums.
    const Vec4 around = (a1 + a2 + an) - through;

    // Positive drive is limited at half the level of negative drive.
    const Vec4 x = clamp4(through, Vec4(-1.6f), Vec4(0.8f)) * 0.25f;
    // The limits apply after modulation: 15000 Hz with a combined ratio of 2 is held at 20000 Hz.
    // Cutoff and resonance are set before the filter ticks, so they apply to this sample.
    filter.cutoff = clamp4(state.filter.lpFrequency * cutoffRatio * m.lowPassRatio, Vec4(10.0f), Vec4(20000.0f));
    filter.resonance = clamp4(state.filter.lpResonance + m.resonanceOffset, Vec4(0.0f), Vec4(1.3f));
    // The ladder model is not built: both filter types run the Sallen-Key stages.
    const Vec4 low = filter.tick(x);

    // Trapezoidal state-variable high-pass.
    const Vec4 fc = clamp4(state.filter.hpFrequency * m.highPassRatio, Vec4(20.0f), Vec4(20000.0f));
    const Vec4 g = dsp::prewarpedTangent(6.28318548f * fc / sampleRate);
    // The damping, 1 / Q, for a Q of about 1.47.
    const Vec4 k(0.680272102f);
    // Solves the feedback loop in closed form, so the stage needs no one-sample delay in it. The
    // factor g is already included, which is why t1 has no separate g.
    const Vec4 a = g / (1.0f + g * (g + k));
    // References into the stored state: both increments and both outputs must be computed from the
    // old values before the states are written back.
    Vec4 &ic1 = highPassState[0];
    Vec4 &ic2 = highPassState[1];
    const Vec4 t1 = ((low - ic2) - (g + k) * ic1) * a;
    const Vec4 t2 = (g * (low - ic2) + ic1) * a;
    const Vec4 band = ic1 + t1;
    const Vec4 lowOut = ic2 + t2;
    // The trapezoidal update, the same as twice the output minus the old state: a state of 0.25
    // with t1 = 0.125 gives a band of 0.375 and a new state of 0.5.
    ic1 = ic1 + 2.0f * t1;
    ic2 = ic2 + 2.0f * t2;
    // The high-pass is what remains of the input. For a settled constant input the band is 0 and
    // lowOut equals low, so the result is 0.
    const Vec4 high = low - k * band - lowOut;

    const Vec4 &limit = state.global.postFilterClippingThreshold;
    // Clipping comes before the volume and note gain, so those scale the clipped signal without
    // changing how hard it clips.
    const Vec4 y = clamp4(high + around * 0.128215343f, -limit, limit);
    // +10 dB.
    return y * m.mainVolume * noteGain * 3.16226864f;
}

} // namespace kelmara::blocks::veltra

// Every configuration of one oscillator-1 type: 7 oscillator-2 types, 2
// filter types and 8 flag combinations.
#define VELTRA_TICK_INSTANCE(O1, O2, F, A, B, C)                                                                     \
    template kelmara::blocks::veltra::Vec4 kelmara::blocks::veltra::VeltraVoiceBlock::tickInternal<O1, O2, F, A, B, C>();
// The instance macro ends in its own semicolon, so the expansions are simply placed side by side.
#define VELTRA_TICK_FLAGS(O1, O2, F)                                                                                 \
    VELTRA_TICK_INSTANCE(O1, O2, F, false, false, false)                                                             \
    VELTRA_TICK_INSTANCE(O1, O2, F, false, false, true)                                                              \
    VELTRA_TICK_INSTANCE(O1, O2, F, false, true, false)                                                              \
    VELTRA_TICK_INSTANCE(O1, O2, F, false, true, true)                                                               \
    VELTRA_TICK_INSTANCE(O1, O2, F, true, false, false)                                                              \
    VELTRA_TICK_INSTANCE(O1, O2, F, true, false, true)                                                               \
    VELTRA_TICK_INSTANCE(O1, O2, F, true, true, false)                                                               \
    VELTRA_TICK_INSTANCE(O1, O2, F, true, true, true)
#define VELTRA_TICK_FILTERS(O1, O2)                                                                                  \
    VELTRA_TICK_FLAGS(O1, O2, kelmara::blocks::veltra::FilterTypes::Ladder)                                          \
    VELTRA_TICK_FLAGS(O1, O2, kelmara::blocks::veltra::FilterTypes::SallenKey)
// One use expands to 7 x 2 x 8 = 112 instantiations. A new oscillator-2 type needs a line here, or
// callers that see only the declaration will fail to link.
#define VELTRA_TICK_INSTANCES(O1)                                                                                    \
    VELTRA_TICK_FILTERS(O1, kelmara::blocks::veltra::OscillatorTypes::Saw)                                           \
    VELTRA_TICK_FILTERS(O1, kelmara::blocks::veltra::OscillatorTypes::SharkTooth)                                    \
    VELTRA_TICK_FILTERS(O1, kelmara::blocks::veltra::OscillatorTypes::Triangle)                                      \
    VELTRA_TICK_FILTERS(O1, kelmara::blocks::veltra::OscillatorTypes::Rectangle)                                     \
    VELTRA_TICK_FILTERS(O1, kelmara::blocks::veltra::OscillatorTypes::Pulse)                                         \
    VELTRA_TICK_FILTERS(O1, kelmara::blocks::veltra::OscillatorTypes::QuadraticSine)                                 \
    VELTRA_TICK_FILTERS(O1, kelmara::blocks::veltra::OscillatorTypes::Saturated)

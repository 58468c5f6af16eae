#pragma once

// The swarm oscillator: twelve voices on two oscillators each, tuned as a
// chord above one base frequency. Set A always holds an even chord and set
// B an odd one; the spacing crossfades between them, and a set's chord is
// replaced only where its gain is 0. Slow random ramps bend the voices'
// pitches, set A up where set B goes down. One kind of waveform a block.

#include "externals/devices/voice/blocks/devices/pland/linear_ramp.h"
#include "externals/dsp/spectral/countdown_trigger.h"
#include "externals/dsp/uniform_noise.h"
#include "externals/dsp/vec.h"

#include <array>
#include <cstdint>
#include <memory>

namespace kelmara::blocks::pland {

enum class SwarmOscType : int { Sine, Triangle, Saw, Square };

using SwarmVec = dsp::Vec<float, 4>;

/// Slow random line segments, one per lane, at the control rate.
struct RandomRamp {
    SwarmVec controlRate, minPeriod, zezPeriod, value, target, slope, direction;
    dsp::UniformNoiseBase<dsp::Vec<unsigned int, 4>> *noise;

    RandomRamp(float rate, dsp::UniformNoiseBase<dsp::Vec<unsigned int, 4>> &n) noexcept;
    /// One control tick; returns the value.
    SwarmVec step() noexcept;
};

/// The nine chords of twelve ratios, three banks each.
const std::array<std::array<SwarmVec, 3>, 9> &getChords() noexcept;

template <SwarmOscType Kind> class SwarmOscillator {
public:
    explicit SwarmOscillator(float rate);
    SwarmOscillator(const SwarmOscillator &) = delete;
    SwarmOscillator &operator=(const SwarmOscillator &) = delete;

    /// Takes effect at the next update.
    void setFrequency(float f) noexcept { frequency = f; }
    void setMotion(float m) noexcept { motionDepth = SwarmVec(0.002f + 0.13f * m * m); }
    /// Glides the chord position there over the spacing ramp.
    void setSpacing(float s) noexcept { spacing.setTarget(s, spacingRampLength); }
    void setChord(float x) noexcept;
    void updateFrequencies() noexcept;
    float tick() noexcept;

    SwarmVec sampleRate;
    dsp::UniformNoiseBase<dsp::Vec<unsigned int, 4>> noise;
    std::array<RandomRamp, 3> ramps;
    std::array<SwarmVec, 3> phaseA, incrementA, phaseB, incrementB;
    std::array<SwarmVec, 3> chordA, chordB;
    SwarmVec motionDepth = SwarmVec(0.0f);
    SwarmVec weightA = SwarmVec(1.0f), weightB = SwarmVec(0.0f);
    float frequency = 0;
    float outputGain = 0.28867513f;
    CountdownTrigger updateTrigger{32};
    std::uint64_t spacingRampLength;
    LinearRamp spacing;
};

extern template class SwarmOscillator<SwarmOscType::Sine>;
extern template class SwarmOscillator<SwarmOscType::Triangle>;
extern template class SwarmOscillator<SwarmOscType::Saw>;
extern template class SwarmOscillator<SwarmOscType::Square>;

} // namespace kelmara::blocks::pland

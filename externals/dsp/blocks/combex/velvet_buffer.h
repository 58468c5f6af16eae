#pragma once

// Velvet noise as sparse impulse responses: one impulse of random sign at a
// random place in every slot of `spacing` samples, kept as the ascending
// positions of the +1 and of the -1 impulses so a convolution only adds.

#include <cstdint>
#include <vector>

#include "externals/dsp/uniform_noise.h"

namespace kelmara::blocks::combex {

struct VelvetBuffer {
    std::vector<std::uint64_t> positive;
    std::vector<std::uint64_t> negative;
};

/// A place in a slot of `spacing` samples from the generator's next word:
/// 0 <= k < spacing.
inline std::uint64_t velvetPositionDraw(dsp::UniformNoiseBase<unsigned int> &generator, std::uint64_t spacing) noexcept
{
    const float u = dsp::uniformBipolarStep(generator);
    return static_cast<std::uint64_t>((u + 1.0f) * 0.5f * static_cast<float>(spacing));
}

/// A sign from the generator's next word: + exactly when its top bit is set.
inline bool velvetSignDraw(dsp::UniformNoiseBase<unsigned int> &generator) noexcept
{
    return dsp::uniformBipolarStep(generator) >= 0.0f;
}

/// The slot length at a rate: rate 135 / 44100 truncated, at least 1.
std::uint64_t velvetSpacing(float sampleRate) noexcept;

/// The longest diffuser: 130 slots.
std::uint64_t maximumDiffuserSize(float sampleRate) noexcept;

/// A buffer of `length` samples with one tap in every full slot, drawn from
/// two freshly seeded generators (positions and signs).
VelvetBuffer makeVelvetBuffer(std::uint64_t length, std::uint64_t spacing);

} // namespace kelmara::blocks::combex

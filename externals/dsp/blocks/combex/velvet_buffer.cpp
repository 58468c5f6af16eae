/*
 * Builds sparse random impulse responses by walking the samples with a countdown to the next tap
 * and sorting each tap's position by its sign.
 */
#include "externals/dsp/blocks/combex/velvet_buffer.h"

namespace kelmara::blocks::combex {

namespace {

std::uint64_t truncatedSpacing(float sampleRate) noexcept
{
    // Gives 135 at 44.1 kHz and 146 at 48 kHz, where the exact value is 146.9.
    return static_cast<std::uint64_t>(sampleRate * 135.0f / 44100.0f);
}

} // namespace

std::uint64_t velvetSpacing(float sampleRate) noexcept
{
    const std::uint64_t s = truncatedSpacing(sampleRate);
    return s == 0 ? 1 : s;
}

std::uint64_t maximumDiffuserSize(float sampleRate) noexcept { return velvetSpacing(sampleRate) * 130; }

VelvetBuffer makeVelvetBuffer(std::uint64_t length, std::uint64_t spacing)
{
    dsp::UniformNoiseBase<unsigned int> positions;
    dsp::UniformNoiseBase<unsigned int> signs;
    const auto drawPosition = [&] { return velvetPositionDraw(positions, spacing); };

    VelvetBuffer buffer;
    buffer.positive.reserve(length / spacing + 1);
    buffer.negative.reserve(length / spacing + 1);
    dsp::uniformBipolarStep(positions); // the first output is skipped
    const std::uint64_t k0 = drawPosition();
    std::uint64_t countdown = k0;
    std::uint64_t remainder = spacing - 1 - k0;
    for (std::uint64_t i = 0; i < length; ++i) {
        if (countdown-- != 0)
            continue;
        const std::uint64_t k = drawPosition();
        // The rest of this slot plus the place in the next. With spacing 10 and draws 3 then 5,
        // the first tap is at 3, 6 samples remain, and a countdown of 11 puts the second at 15.
        // This also overwrites the wrap-around left by decrementing zero.
        countdown = k + remainder;
        remainder = spacing - 1 - k;
        if (velvetSignDraw(signs))
            buffer.positive.push_back(i);
        else
            buffer.negative.push_back(i);
    }
    return buffer;
}

} // namespace kelmara::blocks::combex

#pragma once

// Velvet noise sample by sample: one impulse of +1 or -1 at a random place in
// every slot of `spacing` samples, 0 elsewhere. Setting the spacing restarts
// the slots at the current sample.

#include <cstdint>

#include "externals/dsp/blocks/combex/velvet_buffer.h"

namespace kelmara::blocks::combex {

template <typename T> class VelvetNoise;

template <> class VelvetNoise<double> {
  public:
    VelvetNoise()
    {
        const std::uint64_t k = velvetPositionDraw(positions, spacing);
        countdown = k + remainder;
        remainder = spacing - 1 - k;
    }

    /// The value's integer part (toward zero, as a 32-bit integer) in samples.
    void setSpacing(double samples) noexcept
    {
        spacing = static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int32_t>(samples)));
        const std::uint64_t k = velvetPositionDraw(positions, spacing);
        countdown = k;
        remainder = spacing - 1 - k;
    }

    double tick() noexcept
    {
        if (countdown != 0) {
            --countdown;
            return 0.0;
        }
        const std::uint64_t k = velvetPositionDraw(positions, spacing);
        countdown = k + remainder;
        remainder = spacing - 1 - k;
        return velvetSignDraw(signs) ? 1.0 : -1.0;
    }

    std::uint64_t currentSpacing() const noexcept { return spacing; }

  private:
    std::uint64_t spacing = 1000;
    std::uint64_t countdown = 0;
    std::uint64_t remainder = 0;
    dsp::UniformNoiseBase<unsigned int> positions;
    dsp::UniformNoiseBase<unsigned int> signs;
};

} // namespace kelmara::blocks::combex

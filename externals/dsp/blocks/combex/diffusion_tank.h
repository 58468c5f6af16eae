#pragma once

// The prism's diffuser: a delay line convolved with eight stereo pairs of
// velvet responses, two pairs at a time in an equal-power cross-fade that
// walks through all eight. Its line also gives the loop's long delay.

#include <array>
#include <cstdint>

#include "externals/dsp/blocks/combex/numerics.h"
#include "externals/dsp/blocks/combex/velvet_buffer.h"

namespace kelmara::blocks::combex::prism {

class DiffusionTank {
  public:
    explicit DiffusionTank(float sampleRate);

    void setSize(std::uint64_t n) noexcept;
    /// Zeroes the line only; the phase and the buffers stay.
    void reset() noexcept { line.clear(); }
    /// The input of size + 1 ticks ago; read before tick in the same sample.
    Sample readDelayedOutput() const noexcept { return line.read(size < maxSize ? size : maxSize); }
    Sample tick(const Sample &in) noexcept;
    /// The line convolved with pair j, taps at or below the size.
    Sample convolveAtIndex(std::uint64_t j) const noexcept;

    // Read by the tests.
    std::uint64_t maximumSize() const noexcept { return maxSize; }
    std::uint64_t currentSize() const noexcept { return size; }
    std::uint64_t lineSize() const noexcept { return line.size(); }
    float normalisation() const noexcept { return norm; }
    float phaseIncrement() const noexcept { return increment; }
    float crossFadePhase() const noexcept { return phase; }
    const dsp::StereoPair<VelvetBuffer> &buffers(std::uint64_t j) const noexcept { return pairs[j]; }

  private:
    Sample convolve(const VelvetBuffer &buffer) const noexcept;

    float fs;
    std::uint64_t maxSize;
    std::uint64_t size;
    dsp::DelayLine<Sample> line;
    float phase = 0.0f;
    float increment = 0.0f;
    std::array<dsp::StereoPair<VelvetBuffer>, 8> pairs;
    float direct = 0.9736569f;
    float cross = 0.2280133f;
    float norm = 1.0f;
};

} // namespace kelmara::blocks::combex::prism

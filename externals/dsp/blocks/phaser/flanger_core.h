#pragma once

// The flanger's and the doubler's sound: a delay line of four-lane frames
// read at a modulated delay with a cubic, fed back, and added to what is
// written. Each lane is a channel with its own delay.

#include <cstdint>

#include "externals/dsp/blocks/phaser/phaser_core.h"
#include "externals/dsp/delay/delay_line.h"
#include "externals/dsp/fast_math.h"

namespace kelmara::blocks::phaser {

using FrameLine = dsp::DelayLine<Vec4>;

namespace detail {

/// The line read before this sample's write, each lane at its own delay
/// d >= 1 samples: the cubic through the frames d - 1 .. d + 2 writes old,
/// so a whole d reads the frame written d + 1 samples ago.
inline Vec4 interpolate(const FrameLine &line, const Vec4 &d) noexcept
{
    float y[4][4], t[4];
    for (int lane = 0; lane < 4; ++lane) {
        const float delay = d[lane];
        const auto n = static_cast<std::uint64_t>(delay);
        t[lane] = delay - static_cast<float>(n);
        for (int k = 0; k < 4; ++k)
            y[k][lane] = line.read(n - 1 + static_cast<std::uint64_t>(k))[lane];
    }
    const auto frame = [](const float *v) { return Vec4(v[0], v[1], v[2], v[3]); };
    return dsp::hermiteCubic(frame(y[0]), frame(y[1]), frame(y[2]), frame(y[3]), frame(t));
}

} // namespace detail

class FlangerCore {
  public:
    explicit FlangerCore(float rate) { setSampleRate(rate); }

    /// A line of 0.3 s and three frames more, cleared; the read delay is
    /// held at 0.3 s.
    void setSampleRate(float rate)
    {
        sampleRate = Vec4(rate);
        line.resize(static_cast<std::uint64_t>(0.3f * rate) + 3);
        maximumDelay = Vec4(0.3f * rate);
        line.clear();
    }
    /// Clears the line; its position stays.
    void reset() noexcept { line.clear(); }
    void setDelayTimeInSamples(const Vec4 &samples) noexcept { delayTime = samples; }
    void setFeedback(const Vec4 &gain) noexcept { feedback = gain; }
    void invertWetSignal(bool on) noexcept { wetSign = Vec4(on ? -1.0f : 1.0f); }

    /// One sample: the delay is the set time times 2^m, 1 sample to 0.3 s.
    Vec4 tick(const Vec4 &x, const Vec4 &m) noexcept
    {
        const Vec4 d = dsp::min(dsp::max(dsp::fastExp2(m) * delayTime, Vec4(1.0f)), maximumDelay);
        const Vec4 y = detail::interpolate(line, d);
        const Vec4 w = x + y * (feedback * wetSign);
        line.write(w);
        return wetSign * y + w;
    }

    const FrameLine &delayLine() const noexcept { return line; }
    const Vec4 &maximumDelayInSamples() const noexcept { return maximumDelay; }

  private:
    Vec4 sampleRate;
    FrameLine line;
    Vec4 delayTime = Vec4(0.0f);
    Vec4 maximumDelay;
    Vec4 feedback = Vec4(0.0f);
    Vec4 wetSign = Vec4(1.0f);
};

} // namespace kelmara::blocks::phaser

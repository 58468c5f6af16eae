#pragma once

// A Poisson clock: events at exponential intervals of mean 1 / rate, each
// with a value in [low, high] from the same draw that sets the interval to
// the next. Over four lanes each lane is a clock of its own; the noise then
// steps for all lanes whenever any fires, and only firing lanes take it.

#include <cmath>
#include <type_traits>

#include "externals/devices/voice/blocks/devices/pland/voice_draws.h"
#include "externals/dsp/uniform_noise.h"
#include "externals/dsp/vec.h"

namespace kelmara::blocks::pland {

template <typename T> class RandomTrigger {
  public:
    explicit RandomTrigger(float rate) noexcept : sampleRate(rate), samplePeriod(1.0f / rate) {}

    /// The event value where an event fires, 0 elsewhere.
    T tick() noexcept
    {
        using std::abs;
        if constexpr (std::is_same_v<T, float>) {
            if (time < nextTime) {
                time += samplePeriod;
                return 0.0f;
            }
            const float b = noise.tick();
            lastDraw = b;
            nextTime = detail::exponentialInterval(b, rate);
            time = samplePeriod;
            return low + (high - low) * abs(b);
        } else {
            const auto fires = time >= nextTime;
            if (!dsp::anyLane(fires)) {
                time += samplePeriod;
                return T(0.0f);
            }
            const T b = noise.tick();
            lastDraw = select(fires, b, lastDraw);
            nextTime = select(fires, detail::exponentialInterval(b, rate), nextTime);
            time = select(fires, samplePeriod, time + samplePeriod);
            return select(fires, low + (high - low) * abs(b), T(0.0f));
        }
    }

    /// The pending interval keeps its draw and is rescaled; time stays.
    void setRate(const T &r) noexcept
    {
        rate = r;
        nextTime = detail::exponentialInterval(lastDraw, rate);
    }
    void setLow(const T &v) noexcept { low = v; }
    void setHigh(const T &v) noexcept { high = v; }

    float sampleRate;
    dsp::UniformNoise<T> noise;
    T lastDraw = T(0.0f);
    T rate = T(1.0f);
    T low = T(0.0f);
    T high = T(1.0f);
    T time = T(0.0f);
    T nextTime = T(0.0f);
    T samplePeriod;

  private:
    template <typename M> static T select(const M &m, const T &a, const T &b) noexcept
    {
        return dsp::select<typename T::Lane, T::size>(m, a, b);
    }
};

} // namespace kelmara::blocks::pland

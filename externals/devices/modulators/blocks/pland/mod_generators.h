#pragma once

// The six generators of the modulation block: each turns the block's phase
// (cycles, 0 to 1) into a modulation value. Plain state for one thread; the
// block holds one of each and switches by index.

#include "externals/dsp/uniform_noise.h"

#include <boost/container/static_vector.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace kelmara::blocks::pland {

enum class ModGeneratorType : int { Alternate, BasicShapes, Euclidean, Pulsate, Ramp, Wander, count };

namespace detail {
/// One xorshift step of the generators' random pair as u in [2, 4).
float modRandomStep(dsp::UniformNoiseBase<unsigned int> &n) noexcept;
} // namespace detail

/// Two levels: the first for the first half cycle, the second from 0.5 on.
struct Alternate {
    float a = 0, b = 0;
    void setMacro1(float m) noexcept { a = 2.0f * m - 1.0f; }
    void setMacro2(float m) noexcept { b = 2.0f * m - 1.0f; }
    float tick(float p) const noexcept { return p >= 0.5f ? b : a; }
};

/// Sine, triangle, synced saw and pulse, crossfaded by macro 1 and folded
/// or bent by macro 2.
struct BasicShapesModGenerator {
    std::uint64_t i1 = 0, i2 = 0;
    float w1 = 1, w2 = 0;
    float m2 = 1, fold = 1, pulseWidth = 1;
    void setMacro1(float m) noexcept;
    void setMacro2(float m) noexcept;
    float shape(std::uint64_t i, float p) const noexcept;
    float tick(float p) const noexcept { return w1 * shape(i1, p) + w2 * shape(i2, p); }
};

/// One step a cycle; steps with an onset fall from 1 to 0.
struct EuclideanModulator {
    float density = 0.5f;
    int steps = 16;
    int current = -1;
    int rotation = 0;
    float fractionalOffset = 0;
    boost::container::static_vector<int, 16> sequence = boost::container::static_vector<int, 16>(16, 0);
    float lastPhase = 1.0f;
    bool regenerate = false;

    void setMacro1(float m) noexcept;
    void setMacro2(float m) noexcept
    {
        density = m;
        regenerate = true;
    }
    void setPhaseOffset(float o) noexcept;
    void reset() noexcept
    {
        current = -1;
        lastPhase = 1.0f;
    }
    void regenerateSequence() noexcept;
    float tick(float p) noexcept;
};

/// The onsets of n steps with k pulses (1 = onset), read from the groups
/// of the recursive split.
boost::container::static_vector<int, 16> euclideanPattern(int n, int k) noexcept;

/// Random pulses on quarter cycles with chances per grid level.
struct Pulsate {
    bool first = true;
    dsp::UniformNoiseBase<unsigned int> random;
    float normalisedFrequency = 0;
    float height = 0;
    float length = 0;
    std::uint64_t counter = 0;
    float previousPhase = 0;
    float c1 = 0, c2 = 0, c3 = 0;

    Pulsate() noexcept { seed(); }
    void seed() noexcept
    {
        random.x = 0xffffffffu;
        random.y = 0x003f2a7eu;
    }
    void setFrequency(float f, float sr) noexcept { normalisedFrequency = f / sr; }
    void setMacro1(float m) noexcept;
    void setMacro2(float m) noexcept;
    void reset() noexcept;
    float tick(float p) noexcept;
};

/// A rise and a fall with a movable peak, bent by a power curve.
struct RampModGenerator {
    float a = 0;
    bool inverted = false;
    float e = 0;
    void setMacro1(float m) noexcept { a = m; }
    void setMacro2(float m) noexcept;
    float tick(float p) const noexcept;
};

/// Travels to a new random level each cycle.
struct Wander {
    dsp::UniformNoiseBase<unsigned int> random;
    float walkWeight = 0, randomWeight = 0, coinWeight = 0;
    float glide = 0, smoothness = 0;
    float previousPhase = 1.0f;
    float start = 0, target = 0, walk = 0;

    Wander() noexcept { reset(); }
    void setMacro1(float m) noexcept;
    void setMacro2(float m) noexcept;
    void reset() noexcept;
    float tick(float p) noexcept;
};

namespace detail {

/// The generators' common face: three calls of it a sample are the
/// block's budget, so switches are index changes over these.
struct IModGenerator {
    virtual ~IModGenerator() = default;
    virtual void reset() noexcept = 0;
    virtual void setFrequency(float f, float sr) noexcept = 0;
    virtual void setPhaseOffset(float o) noexcept = 0;
    virtual void setMacro1(float m) noexcept = 0;
    virtual void setMacro2(float m) noexcept = 0;
    virtual float tick(float p) noexcept = 0;
};

/// Forwards to a generator; what the generator leaves out does nothing.
template <typename G> struct ModGenerator final : IModGenerator {
    G g;
    void reset() noexcept override
    {
        if constexpr (requires { g.reset(); })
            g.reset();
    }
    void setFrequency(float f, float sr) noexcept override
    {
        if constexpr (requires { g.setFrequency(f, sr); })
            g.setFrequency(f, sr);
    }
    void setPhaseOffset(float o) noexcept override
    {
        if constexpr (requires { g.setPhaseOffset(o); })
            g.setPhaseOffset(o);
    }
    void setMacro1(float m) noexcept override { g.setMacro1(m); }
    void setMacro2(float m) noexcept override { g.setMacro2(m); }
    float tick(float p) noexcept override { return g.tick(p); }
};

using ModGenerators = std::array<std::unique_ptr<IModGenerator>, static_cast<int>(ModGeneratorType::count)>;
/// One of each generator, in the order of ModGeneratorType.
ModGenerators makeModGenerators();

} // namespace detail

/// The two macro names of each generator, indexed by ModGeneratorType.
const std::array<std::pair<std::string, std::string>, static_cast<int>(ModGeneratorType::count)> &
getModGeneratorMacroNameList();

} // namespace kelmara::blocks::pland

#pragma once

// The resonator's partials, four to a group, one per lane. Once per frame a
// group takes the input magnitude at its frequency (at once when louder,
// through its decay factor when softer), runs its modulation (none, chorus,
// random wander or random grains) and gives the complex amplitude to paste,
// with its own running phase. A bank holds the 512 groups of one channel,
// their shared generator and the range the processor walks per frame.

#include <array>
#include <cstddef>
#include <cstdint>

#include "externals/dsp/fast_math.h"
#include "externals/dsp/function.h"
#include "externals/dsp/uniform_noise.h"
#include "externals/dsp/vec.h"

namespace kelmara::blocks::morvex {

enum class ModulationModes : std::int32_t { None = 0, Chorus = 1, Wander = 2, Granular = 3 };

template <typename V> struct ModulationValue {
    V amplitude; // factor on the resonance
    V pitch;     // times the pitch-modulation depth, added to 1 as a frequency factor
};

namespace detail {
inline constexpr float pi = 3.14159265f;
inline constexpr float twoPi = 6.28318531f;
inline constexpr float plusThreeDb = 1.4125376f;
} // namespace detail

template <typename V> struct Partial {
    using Mask = typename V::Mask;
    using Noise = dsp::UniformNoise<V>;
    using Modulation = dsp::Function<ModulationValue<V>(), 8>;

    struct Chorus {
        V frameRate{1.0f};
        V frequencyHz{1.0f};
        V rate{1.0f};
        V phase{0.0f};
        V increment{0.0f};
    };
    // Ramps of random length towards random levels; lengths in frames.
    struct Wander {
        V frameRate{1.0f};
        V shortest{1.0f};
        V longest{2.0f};
        V value{0.0f};
        V target{0.0f};
        V slope{0.0f};
        V direction{1.0f};
        Noise *noise = nullptr;
    };
    // Envelopes started at random intervals; intervals in frames.
    struct Granular {
        V triggerLevel{2.0f};
        V trigger{0.0f};
        V frameRate{1.0f};
        V longest{1.0f};
        V shortest{1.0f};
        V countdown{0.0f};
        V envelopeDecay{0.0f};
        V envelope{0.0f};
        V pitchScale{1.0f};
        Noise *noise = nullptr;
    };

    Partial() noexcept = default;
    /// The start values at frame rate R, drawing from noise; the phase and
    /// the grain countdown are the owner's to draw.
    Partial(bool rightChannel, float R, Noise *generator) noexcept
        : channel(rightChannel), frameRate(R), lowestFrequency(detail::twoPi * 20.0f / R),
          highestFrequency(detail::twoPi * 20000.0f / R), noise(generator)
    {
        resetModulationState();
    }

    /// Chorus, wander and grains at their start values (the countdown at 0).
    void resetModulationState() noexcept
    {
        const float R = frameRate[0];
        chorus = Chorus{};
        chorus.frameRate = V(R);
        updateChorusIncrement();
        wander = Wander{};
        wander.frameRate = V(R);
        wander.noise = noise;
        granular = Granular{};
        granular.frameRate = V(R);
        granular.longest = V(atLeastOne(0.3996f * R));
        granular.shortest = V(atLeastOne(0.03996f * R));
        granular.noise = noise;
    }

    static ModulationValue<V> noop() noexcept { return {V(1.0f), V(0.0f)}; }

    /// A uniform value in [0, 1) per lane.
    static V uniform(Noise &n) noexcept { return (n.tick() + 1.0f) * 0.5f; }

    void randomisePhase() noexcept { phase = (uniform(*noise) * 2.0f - 1.0f) * detail::pi; }

    /// Whether any lane may sound: enabled, some harmonic under the limit and
    /// some frequency in the audible range.
    void updateActive() noexcept
    {
        active = enabled && dsp::anyLane(harmonic < harmonicLimit) &&
                 dsp::anyLane((lowestFrequency <= frequency) & (frequency <= highestFrequency));
    }

    /// The chorus step per frame from the frequency in Hz and the rate:
    /// higher partials wobble faster, never past half the frame rate.
    void updateChorusIncrement() noexcept
    {
        V r = chorus.frequencyHz / 30.0f * chorus.rate;
        r = dsp::min(r, chorus.frameRate * 0.5f);
        r = dsp::select<float, 4>(r > V(0.0f), r, V(0.01f));
        chorus.increment = r / chorus.frameRate;
    }

    /// Rate x in 0 to 1: the chorus speed, the ramps' and the grains' spans.
    /// A running ramp keeps its relative progress, a countdown its share.
    void setModRate(float x) noexcept
    {
        chorus.rate = V(x);
        updateChorusIncrement();
        const V R = frameRate;
        const float y = 1.0f - x;
        wander.shortest = atLeastOne(R / (100.0f * x + 0.1f * y));
        const V longest = atLeastOne(R / (50.0f * x + 0.05f * y));
        wander.slope *= wander.longest / longest;
        wander.longest = longest;
        granular.longest = atLeastOne(R / (5.0f * x + 0.005f * y));
        const V shortest = atLeastOne(R / (50.0f * x + 0.05f * y));
        granular.countdown *= shortest / granular.shortest;
        granular.shortest = shortest;
    }

    /// The mode's modulation in place of the old one; any other mode is none.
    void installModulation(ModulationModes mode) noexcept
    {
        Partial *self = this;
        switch (mode) {
        case ModulationModes::Chorus:
            modulation = [self] { return self->chorusStep(); };
            break;
        case ModulationModes::Wander:
            modulation = [self] { return self->wanderStep(); };
            break;
        case ModulationModes::Granular:
            modulation = [self] { return self->granularStep(); };
            break;
        default:
            modulation = &noop;
            break;
        }
    }

    /// One frame, after the owner has stored the input amplitude.
    void tick() noexcept
    {
        const Mask sounding = (harmonic < harmonicLimit) & (lowestFrequency <= frequency) & (frequency <= highestFrequency);
        // The modulation runs every frame, sounding or not.
        const ModulationValue<V> m = modulation();
        if (!dsp::anyLane(sounding)) {
            audible = false;
            return;
        }
        modulatedFrequency = (pitchModDepth * m.pitch + 1.0f) * frequency;
        const V falling = amplitude * decay + (1.0f - decay) * inputAmplitude;
        const V followed = dsp::select<float, 4>(inputAmplitude < amplitude, falling, inputAmplitude);
        amplitude = dsp::select<float, 4>(sounding, followed, V(0.0f));
        audible = dsp::anyLane(amplitude >= V(0.001f));
        if (!audible)
            return;
        const V e = amplitude * m.amplitude;
        outputReal = e * triCos(phase);
        outputImag = e * triSin(phase);
        const V w = (phase + modulatedFrequency) / detail::twoPi + 0.5f;
        phase = (w - dsp::floor(w) - 0.5f) * detail::twoPi;
    }

    static V triCos(const V &phi) noexcept { return dsp::sineApprox(detail::pi * 0.5f - dsp::abs(phi)); }
    static V triSin(const V &phi) noexcept
    {
        return dsp::sineApprox(detail::pi * 0.5f - dsp::abs(detail::pi - dsp::abs(phi + detail::pi * 0.5f)));
    }

    // Fields in the order the processor and the modulation use them.
    bool channel = false; // true in the right channel's bank
    bool enabled = true;
    bool active = false;
    bool audible = false;
    std::uint64_t voiceIndex = 0;
    V frameRate{1.0f};
    V lowestFrequency{0.0f};  // radians per hop
    V highestFrequency{0.0f}; // radians per hop
    V harmonic{0.0f};
    V harmonicLimit{256.0f};
    V unison{0.0f};
    V fundamental{1.0f}; // radians per hop
    V ratio{1.0f};
    V frequency{1.0f};          // radians per hop
    V modulatedFrequency{1.0f}; // the phase advances by it
    V inputAmplitude{0.0f};
    V amplitude{0.0f};
    V decay{0.0f};
    V phase{0.0f};
    V pitchModDepth{0.0f};
    V outputReal{1.0f};
    V outputImag{0.0f};
    Modulation modulation = &noop;
    Noise *noise = nullptr;
    Chorus chorus;
    Wander wander;
    Granular granular;

  private:
    static V atLeastOne(const V &v) noexcept { return dsp::max(v, V(1.0f)); }
    static float atLeastOne(float v) noexcept { return v < 1.0f ? 1.0f : v; }

    static V triangle(const V &u) noexcept { return 1.0f - dsp::abs(2.0f - dsp::abs(u * 4.0f - 3.0f)); }

    ModulationValue<V> chorusStep() noexcept
    {
        const V a = chorus.phase;
        V quarter = a + 0.25f;
        quarter -= dsp::floor(quarter);
        const ModulationValue<V> out{(triangle(quarter) * 0.5f + 0.5f) * detail::plusThreeDb, triangle(a)};
        const V next = a + chorus.increment;
        chorus.phase = dsp::select<float, 4>(next >= V(1.0f), next - 1.0f, next);
        return out;
    }

    ModulationValue<V> wanderStep() noexcept
    {
        Wander &w = wander;
        w.value += w.slope;
        const Mask reached = w.direction * w.target <= w.direction * w.value;
        if (dsp::anyLane(reached)) {
            const V u = uniform(*w.noise);
            const V duration = dsp::floor((1.0f - u) * w.shortest + u * w.longest);
            const V n = w.noise->tick();
            w.slope = dsp::select<float, 4>(reached, (n - w.value) / duration, w.slope);
            w.value = dsp::select<float, 4>(reached, w.target, w.value);
            w.target = dsp::select<float, 4>(reached, n, w.target);
            w.direction = dsp::select<float, 4>(w.slope >= V(0.0f), V(1.0f), V(-1.0f));
        }
        // Loudness from the next lane, so pitch and level wander apart.
        const V level = (w.value * 0.5f + 0.5f) * detail::plusThreeDb;
        return {V(__builtin_shufflevector(level.v, level.v, 1, 2, 3, 0)), w.value};
    }

    ModulationValue<V> granularStep() noexcept
    {
        Granular &g = granular;
        g.trigger = V(0.0f);
        g.countdown -= 1.0f;
        const Mask due = g.countdown < V(1.0f);
        if (dsp::anyLane(due)) {
            const V u = uniform(*g.noise);
            g.countdown = dsp::select<float, 4>(due, (1.0f - u) * g.longest + u * g.shortest, g.countdown);
            g.trigger = dsp::select<float, 4>(due, g.triggerLevel, V(0.0f));
        }
        const V falling = g.envelope * g.envelopeDecay + (1.0f - g.envelopeDecay) * g.trigger;
        g.envelope = dsp::select<float, 4>(g.trigger < g.envelope, falling, g.trigger);
        return {g.envelope, g.envelope * g.pitchScale};
    }
};

/// The groups of one channel and the range the processor walks per frame.
template <typename P, std::size_t N> class PartialBank {
  public:
    using Noise = typename P::Noise;
    static constexpr std::size_t size = N;

    PartialBank(bool rightChannel, float frameRate);
    PartialBank(const PartialBank &) = delete;
    PartialBank &operator=(const PartialBank &) = delete;

    /// The generator restarted from the standard seed sequence of one seed:
    /// eight words, lanes 0 to 3 of the first state word, then the second.
    void reseed(std::uint32_t seed) noexcept;

    std::array<P, N> partials;
    std::size_t cursor = N;
    std::size_t end = N;
    std::size_t divisor = N;
    std::size_t activeCount = N;
    std::size_t groupsPerSample = 0;
    std::uint32_t seed = 0;
    Noise noise;
    bool countChanged = false;
};

using Group = Partial<dsp::Vec<float, 4>>;
using Bank = PartialBank<Group, 512>;

} // namespace kelmara::blocks::morvex

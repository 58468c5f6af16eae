#pragma once

// The eighteen transformers of the modulation block's two slots: each
// reshapes the value sample by sample under one control, its amount (0 to
// 1), and may use the modulator frequency, the sample rate and the phase.

#include "externals/dsp/linear_ramp.h"

#include <array>
#include <cstdint>
#include <memory>

namespace kelmara::blocks::pland {

enum class ModTransformerType : int {
    Attenuverter,
    Bypass,
    Clipper,
    FadeIn,
    FadeOut,
    Gate,
    IndependentSampleAndHold,
    Offset,
    Quantizer,
    SampleAndHold,
    Unipolarizer,
    SkewBipolar,
    SkewUnipolar,
    SlewDown,
    SlewUp,
    SlewUpDown,
    TriggeredEnvelope,
    Comparator,
    count
};

struct Attenuverter {
    float gain = 1.0f;
    void setMacro(float m) noexcept { gain = 1.0f - 2.0f * m; }
    float tick(float x, float) const noexcept { return x * gain; }
};

struct BypassModTransformer {
    void setMacro(float) noexcept {}
    float tick(float x, float) const noexcept { return x; }
};

/// A dead zone below amount 0.5, a hard clip with make-up gain above.
struct Clipper {
    bool clip = true;
    float threshold = 0, makeup = 0;
    void setMacro(float m) noexcept;
    float tick(float x, float) const noexcept;
};

enum class FadeTypeEnum : int { In, Out };

/// A gain ramp after each reset: up to 1 (in) or down to 0 (out).
template <FadeTypeEnum Type> struct Fade {
    static constexpr float target = Type == FadeTypeEnum::In ? 1.0f : 0.0f;
    float sampleRate = 1.0f;
    float fadeSamples = 100.0f;
    float amount = 1.0f;
    dsp::LinearRamp gain; // current is the gain, length the current fade's
    void setMacro(float m) noexcept
    {
        amount = m;
        update();
    }
    void setFrequency(float, float sr) noexcept
    {
        sampleRate = sr;
        update();
    }
    void reset() noexcept;
    void retrigger() noexcept { reset(); }
    float tick(float x, float) noexcept
    {
        const float y = gain.current * x;
        dsp::linearRampAdvance(gain);
        return y;
    }

private:
    void update() noexcept;
};

/// Passes the value for a set number of cycles after a reset, then 0.
struct Gate {
    float sampleRate = 0, frequency = 1.0f, length = 0;
    bool open = false;
    std::uint64_t openSamples = 0, counter = 0;
    void setMacro(float m) noexcept;
    void setFrequency(float f, float sr) noexcept;
    void reset() noexcept { counter = 0; }
    void retrigger() noexcept { counter = 0; }
    float tick(float x, float) noexcept
    {
        const float y = counter > openSamples ? 0.0f : x;
        if (counter != ~std::uint64_t(0))
            ++counter;
        return y;
    }

private:
    void update() noexcept;
};

/// Sample and hold at its own rate, a multiple of the modulator's.
struct IndependentSampleAndHoldModTransformer {
    float phase = 0, increment = 0, normalisedFrequency = 0, rate = 2.0f, held = 0, previous = -1.0f;
    void setFrequency(float f, float sr) noexcept { normalisedFrequency = f / sr; }
    void setMacro(float m) noexcept;
    void reset() noexcept
    {
        phase = 0;
        held = 0;
        previous = -1.0f;
    }
    float tick(float x, float) noexcept;
};

struct Offset {
    float offset = 1.0f;
    void setMacro(float m) noexcept { offset = 2.0f * m - 1.0f; }
    float tick(float x, float) const noexcept;
};

struct QuantizerModTransformer {
    float steps = 48.0f;
    void setMacro(float m) noexcept;
    float tick(float x, float) const noexcept;
};

/// Takes the value each time the phase enters one of d slots of a cycle.
struct SampleAndHoldModTransformer {
    float divisions = 33.0f, held = 0, lastSlot = -1.0f;
    void setMacro(float m) noexcept;
    void reset() noexcept
    {
        held = 0;
        lastSlot = -1.0f;
    }
    float tick(float x, float p) noexcept;
};

/// Unipolar, then half-wave, then full-wave rectification.
struct Unipolarizer {
    float amount = 1.0f;
    void setMacro(float m) noexcept { amount = m; }
    float tick(float x, float) const noexcept;
};

struct SkewBipolar {
    bool inverted = false;
    float exponent = 1.0f;
    void setMacro(float m) noexcept;
    float tick(float x, float) const noexcept;
};

struct SkewUnipolar {
    bool inverted = false;
    float exponent = 0;
    void setMacro(float m) noexcept;
    float tick(float x, float) const noexcept;
};

enum class SlewLimitDirectionEnum : int { Down, Up, Both };

/// Limits the steps of the value to a rate set in cycles.
template <SlewLimitDirectionEnum Direction> struct SlewLimit {
    float sampleRate = 1.0f, frequency = 1.0f, amount = 1.0f;
    float down = 1.0f, up = 1.0f, y = 0;
    void setMacro(float m) noexcept
    {
        amount = m;
        update();
    }
    void setFrequency(float f, float sr) noexcept
    {
        frequency = f;
        sampleRate = sr;
        update();
    }
    float tick(float x, float) noexcept
    {
        float d = x - y;
        if (d > up)
            d = up;
        else if (d < down)
            d = down;
        y += d;
        return y;
    }

private:
    void update() noexcept;
};

/// A decaying envelope fired by each upward zero crossing.
struct TriggeredEnvelope {
    float tau = 1.0f, sampleRate = 1.0f, previous = 0, envelope = 0, decay = 0;
    void setMacro(float m) noexcept;
    void setFrequency(float, float sr) noexcept;
    void reset() noexcept { previous = envelope = 0; }
    float tick(float x, float) noexcept
    {
        envelope = x > 0.0f && previous <= 0.0f ? 1.0f : envelope * decay;
        previous = x;
        return envelope;
    }
};

struct Comparator {
    float threshold = 0;
    void setMacro(float m) noexcept { threshold = 2.0f * m - 1.0f; }
    float tick(float x, float) const noexcept { return threshold == 1.0f || x < threshold ? -1.0f : 1.0f; }
};

namespace detail {

/// The transformers' common face, one call a slot and sample.
struct ITransformer {
    virtual ~ITransformer() = default;
    virtual void reset() noexcept = 0;
    virtual void retrigger() noexcept = 0;
    virtual void setFrequency(float f, float sr) noexcept = 0;
    virtual void setMacro(float m) noexcept = 0;
    virtual float tick(float x, float p) noexcept = 0;
};

/// Forwards to a transformer; what the transformer leaves out does nothing.
template <typename T> struct Transformer final : ITransformer {
    T t;
    void reset() noexcept override
    {
        if constexpr (requires { t.reset(); })
            t.reset();
    }
    void retrigger() noexcept override
    {
        if constexpr (requires { t.retrigger(); })
            t.retrigger();
    }
    void setFrequency(float f, float sr) noexcept override
    {
        if constexpr (requires { t.setFrequency(f, sr); })
            t.setFrequency(f, sr);
    }
    void setMacro(float m) noexcept override { t.setMacro(m); }
    float tick(float x, float p) noexcept override { return t.tick(x, p); }
};

using ModTransformers = std::array<std::unique_ptr<ITransformer>, static_cast<int>(ModTransformerType::count)>;
/// One of each transformer, in the order of ModTransformerType.
ModTransformers makeModTransformers();

} // namespace detail

} // namespace kelmara::blocks::pland

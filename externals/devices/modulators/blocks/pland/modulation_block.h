#pragma once

// The modulation source behind the modulator objects: a phase, one of six
// generators and two transformer slots in series. Every generator and
// every transformer kind is built with the block, so a switch is an index
// change and nothing allocates after construction. Built for one rate.

#include "externals/devices/modulators/blocks/pland/mod_generators.h"
#include "externals/devices/modulators/blocks/pland/mod_transformers.h"

#include <algorithm>

namespace kelmara::blocks::pland {

/// The six generators and their settings, one of them in use.
class SwappableModGenerator {
public:
    explicit SwappableModGenerator(float sampleRate);
    void select(ModGeneratorType t) noexcept;
    void setFrequency(float f) noexcept;
    void setSampleRate(float sr) noexcept;
    void setMacro1(float m) noexcept;
    void setMacro2(float m) noexcept;
    void reset() noexcept;
    float tick(float p) noexcept { return output = generators[static_cast<std::size_t>(current)]->tick(p); }

    float sampleRate;
    float frequency = 0;
    detail::ModGenerators generators;
    int current = 0;
    float macro1 = 0, phaseOffset = 0, macro2 = 0;
    float output = 0;

private:
    void sendSettings() noexcept;
};

/// One transformer stage: the eighteen kinds, one of them in use.
class ModTransformerSlot {
public:
    explicit ModTransformerSlot(float sampleRate);
    void select(ModTransformerType k) noexcept;
    void setAmount(float m) noexcept;
    void setFrequency(float f) noexcept;
    void setSampleRate(float sr) noexcept;
    void reset() noexcept { kinds[static_cast<std::size_t>(current)]->reset(); }
    float tick(float x, float p) noexcept { return output = kinds[static_cast<std::size_t>(current)]->tick(x, p); }

    float sampleRate;
    detail::ModTransformers kinds;
    int current = 0;
    float frequency = 0, amount = 0, output = 0;
};

class ModulationBlock {
public:
    /// The two values of a sample, both unclamped.
    struct Output {
        float generator;
        float transformed;
    };

    explicit ModulationBlock(float sampleRate);

    /// No clamp: the objects hold the frequency to their range.
    void setFrequency(float f) noexcept;
    /// Jumps the running phase.
    void setPhase(float v) noexcept { phase = v; }
    void setMacro1(float v) noexcept { generator.setMacro1(v); }
    void setMacro2(float v) noexcept { generator.setMacro2(v); }
    void setGenerator(ModGeneratorType t) noexcept { generator.select(t); }
    /// Slot 0 or 1.
    void setTransformerAmount(int slot, float v) noexcept { slots[slot & 1].setAmount(v); }
    void setTransformerType(int slot, ModTransformerType k) noexcept { slots[slot & 1].select(k); }
    /// Phase 0, the generator and the two kinds in use restarted; settings kept.
    void reset() noexcept;

    Output tick() noexcept
    {
        // The generator sees the phase before the step.
        const float p = phase;
        phase = p + increment;
        if (phase >= 1.0f)
            phase -= 1.0f;
        float gp = p + phaseOffset;
        if (gp >= 1.0f)
            gp -= 1.0f;
        const float g = generator.tick(gp);
        const float o1 = slots[0].tick(std::clamp(g, -1.0f, 1.0f), gp);
        const float o2 = slots[1].tick(std::clamp(o1, -1.0f, 1.0f), gp);
        return {g, o2};
    }

    float sampleRate;
    float frequency = 1.0f;
    float phaseOffset = 0;
    float phase = 0;
    float increment = 0;
    SwappableModGenerator generator;
    ModTransformerSlot slots[2];
};

} // namespace kelmara::blocks::pland

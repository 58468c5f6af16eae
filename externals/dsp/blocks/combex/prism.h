#pragma once

// The prism: one feedback loop around the velvet diffusion tank. The tank's
// input of one diffuser length ago comes back through the feedback path
// (decay per band) and joins the next input.

#include <cstdint>
#include <memory>

#include "externals/dsp/blocks/combex/diffuser_feedback.h"
#include "externals/dsp/blocks/combex/diffusion_tank.h"

namespace kelmara::blocks::combex {

namespace prism {

struct Processor {
    float sampleRate;
    DiffusionTank tank;
    DiffuserFeedback feedback;
    Sample lastOutput{};

    explicit Processor(float rate);
};

} // namespace prism

class CombexPrism {
  public:
    explicit CombexPrism(float sampleRate);

    void reset() noexcept;
    void setFreezeEnabled(bool frozen) noexcept { processor->feedback.setFreeze(frozen); }
    void setDecayTime(float seconds) noexcept { processor->feedback.setDecay(seconds); }
    /// 0 gives 13 % of the longest diffuser, 1 all of it.
    void setSize(float size) noexcept;
    void setLowDecayMultiplier(float m) noexcept { processor->feedback.setLowDecayMultiplier(m); }
    void setHighDecayMultiplier(float m) noexcept { processor->feedback.setHighDecayMultiplier(m); }
    void setCrossoverFrequency(float hz) noexcept { processor->feedback.setCrossoverFrequency(hz); }
    Sample tick(const Sample &in) noexcept;
    unsigned long zezDelayTimeInSamples() const noexcept
    {
        return static_cast<unsigned long>(maximumDiffuserSize(processor->sampleRate));
    }

    // Read by the tests.
    const prism::Processor &state() const noexcept { return *processor; }

  private:
    // About 70,000 frames of lines and sixteen velvet buffers: on the heap.
    std::unique_ptr<prism::Processor> processor;
};

} // namespace kelmara::blocks::combex

/*
 * Closes the loop between the tank and the feedback path, one sample pair per tick, and keeps both
 * on the same diffuser length.
 */
#include "externals/dsp/blocks/combex/prism.h"

namespace kelmara::blocks::combex {

prism::Processor::Processor(float rate) : sampleRate(rate), tank(rate), feedback(rate)
{
    feedback.setProcessingSampleRate(rate);
}

CombexPrism::CombexPrism(float sampleRate) : processor(std::make_unique<prism::Processor>(sampleRate)) {}

void CombexPrism::reset() noexcept
{
    processor->tank.reset();
    processor->feedback.reset();
    processor->lastOutput = Sample{};
}

void CombexPrism::setSize(float size) noexcept
{
    const float q = size + (1.0f - size) * 0.13f;
    const auto n = static_cast<std::uint64_t>(q * static_cast<float>(maximumDiffuserSize(processor->sampleRate)));
    processor->tank.setSize(n);
    processor->feedback.setDiffuserSize(n);
}

Sample CombexPrism::tick(const Sample &in) noexcept
{
    auto &p = *processor;
    // Read before the tank writes its next input, which would shift this delay by one sample. That
    // input in turn needs f, so the order is fixed.
    const Sample delayed = p.tank.readDelayedOutput();
    const Sample f = p.feedback.tick(delayed, p.lastOutput);
    const Sample y = p.tank.tick(in + f);
    p.lastOutput = y;
    return y * 0.7328245f;
}

} // namespace kelmara::blocks::combex

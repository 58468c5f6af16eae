/*
 * Owns five reverbs and routes each sample to the selected one through a stored callable.
 * Parameter setters reach inactive reverbs too, so a switch needs no parameters sent again.
 * Selection goes through visit(), which turns the runtime number into a compile-time member
 * pointer for select() or reset().
 */
#include "externals/dsp/blocks/combex/combex_algorithm.h"

#include <type_traits>

namespace kelmara::blocks::combex {

// Clears the chosen reverb before it starts to run, so an earlier tail of its own is not heard
// again.
template <auto Member> void CombexAlgorithm::select() noexcept
{
    (this->*Member).reset();
    // The old callable is destroyed before the new one is stored.
    CombexAlgorithm *self = this;
    // The member is a template argument, so the capture is a single pointer.
    tickFunction = [self](const Sample &x) { return (self->*Member).tick(x); };
    maxDelay = (this->*Member).zezDelayTimeInSamples();
}

CombexAlgorithm::CombexAlgorithm(float sampleRate)
    : darkHall(sampleRate), shimmer(sampleRate), tides(sampleRate), quartz(sampleRate), prism(sampleRate)
{
    // Gives tick() a valid callable from the start.
    select<&CombexAlgorithm::darkHall>();
}

template <typename F> void CombexAlgorithm::visit(CombexReverbType type, F &&f) noexcept
{
    switch (type) {
    case DarkHall:
        // The member pointer travels as a type, which lets the generic lambda use it as a template
        // argument.
        f(std::integral_constant<CombexDarkHall CombexAlgorithm::*, &CombexAlgorithm::darkHall>{});
        break;
    case Quartz:
        f(std::integral_constant<CombexQuartz CombexAlgorithm::*, &CombexAlgorithm::quartz>{});
        break;
    case Shimmer:
        f(std::integral_constant<CombexShimmer CombexAlgorithm::*, &CombexAlgorithm::shimmer>{});
        break;
    case Tides:
        f(std::integral_constant<CombexTides CombexAlgorithm::*, &CombexAlgorithm::tides>{});
        break;
    case Prism:
        f(std::integral_constant<CombexPrism CombexAlgorithm::*, &CombexAlgorithm::prism>{});
        break;
    default:
        break;
    }
}

void CombexAlgorithm::setType(CombexReverbType type) noexcept
{
    // With an unknown number visit() does nothing, so tick() keeps running the previous reverb.
    selected = type;
    visit(type, [this](auto member) { select<decltype(member)::value>(); });
}

void CombexAlgorithm::reset() noexcept
{
    visit(selected, [this](auto member) { (this->*decltype(member)::value).reset(); });
}

void CombexAlgorithm::setFreezeEnabled(bool on) noexcept
{
    // All five follow, so changing type during a freeze stays frozen.
    frozen = on;
    inputGain = on ? 0.0f : 1.0f;
    darkHall.setFreezeEnabled(on);
    quartz.setFreezeEnabled(on);
    shimmer.setFreezeEnabled(on);
    tides.setFreezeEnabled(on);
    prism.setFreezeEnabled(on);
}

void CombexAlgorithm::setDecay(float seconds) noexcept
{
    darkHall.setDecayTime(seconds);
    quartz.setDecayTime(seconds);
    shimmer.setDecayTime(seconds);
    tides.setDecayTime(seconds);
    prism.setDecayTime(seconds);
}

void CombexAlgorithm::setSize(float size) noexcept
{
    darkHall.setSize(size);
    quartz.setSize(size);
    shimmer.setSize(size);
    tides.setSize(size);
    prism.setSize(size);
}

void CombexAlgorithm::setDamping(float damping) noexcept
{
    darkHall.setDamping(damping);
    // Quartz takes this as its high damping; Prism is left out and has separate decay multipliers.
    quartz.setHighDamping(damping);
    shimmer.setDamping(damping);
    tides.setDamping(damping);
}

void CombexAlgorithm::setDiffusion(float diffusion) noexcept
{
    quartz.setDiffusion(diffusion);
    shimmer.setDiffusion(diffusion);
}

void CombexAlgorithm::setModulation(float amount) noexcept
{
    darkHall.setModulation(amount);
    quartz.setModulation(amount);
    shimmer.setModulation(amount);
}

} // namespace kelmara::blocks::combex

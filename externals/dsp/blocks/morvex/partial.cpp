/*
 * Fills a channel's bank with partials that differ in phase and grain timing, and restarts its
 * random generator on request. The seed chosen at construction is just stored; it takes effect
 * when a reseed uses it.
 */
#include "externals/dsp/blocks/morvex/partial.h"

#include <random>

#include "externals/dsp/fixed_seed.h"

namespace kelmara::blocks::morvex {

template <typename P, std::size_t N> PartialBank<P, N>::PartialBank(bool rightChannel, float frameRate)
{
    // The generator seeded itself when it was built; the template draws first.
    P model(rightChannel, frameRate, &noise);
    model.granular.countdown = P::uniform(noise) * model.granular.longest;
    model.randomisePhase();
    for (P &p : partials) {
        p = model;
        p.resetModulationState();
        const auto u = P::uniform(noise);
        // Spreads the first grains between the shortest and longest interval, so that they do not
        // start together.
        p.granular.countdown = u * p.granular.shortest + (1.0f - u) * p.granular.longest;
        p.randomisePhase();
    }
    if (dsp::FixedSeedSingleton::getInstance() > 0) {
        seed = 42;
    } else {
        std::random_device device("/dev/urandom");
        seed = device();
    }
}

template <typename P, std::size_t N> void PartialBank<P, N>::reseed(std::uint32_t s) noexcept
{
    std::uint32_t words[8];
    std::seed_seq sequence{s};
    sequence.generate(words, words + 8);
    noise.x = dsp::Vec<unsigned int, 4>(words[0], words[1], words[2], words[3]);
    noise.y = dsp::Vec<unsigned int, 4>(words[4], words[5], words[6], words[7]);
    dsp::detail::guardZeroState(noise.x, noise.y);
}

template struct Partial<dsp::Vec<float, 4>>;
// The bodies above are in this file, so a bank of another size needs its own instantiation here.
template class PartialBank<Group, 512>;

} // namespace kelmara::blocks::morvex

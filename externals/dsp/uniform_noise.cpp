/*
 * Seeds the noise generators: each constructor draws its state's words, then has an all-zero state
 * replaced.
 */
#include "externals/dsp/uniform_noise.h"

#include <random>

#include "externals/dsp/fixed_seed.h"

namespace kelmara::dsp {

void detail::drawSeedWords(std::uint32_t *words, std::size_t count)
{
    if (FixedSeedSingleton::getInstance() > 0) {
        // Built anew on each call, so under the fixed seed generators of one kind start alike.
        std::seed_seq sequence{42};
        sequence.generate(words, words + count);
        return;
    }
    // Opened for these draws only.
    std::random_device device("/dev/urandom");
    for (std::size_t i = 0; i < count; ++i)
        words[i] = device();
}

UniformNoiseBase<unsigned int>::UniformNoiseBase()
{
    std::uint32_t words[2];
    detail::drawSeedWords(words, 2);
    x = words[0];
    y = words[1];
    detail::guardZeroState(x, y);
}

UniformNoiseBase<Vec<unsigned int, 4>>::UniformNoiseBase()
{
    std::uint32_t words[8];
    detail::drawSeedWords(words, 8);
    // Lane k pairs words k and k + 4: lane 1 starts from words 1 and 5.
    x = Vec<unsigned int, 4>(words[0], words[1], words[2], words[3]);
    y = Vec<unsigned int, 4>(words[4], words[5], words[6], words[7]);
    detail::guardZeroState(x, y);
}

UniformNoiseBase<unsigned long long>::UniformNoiseBase()
{
    std::uint32_t words[2];
    detail::drawSeedWords(words, 2);
    // Widened before the shift, since a 32-bit word can't shift by 32: words 1 and 2 give
    // 0x200000001.
    w = words[0] | static_cast<unsigned long long>(words[1]) << 32;
    detail::guardZeroState(w);
}

} // namespace kelmara::dsp

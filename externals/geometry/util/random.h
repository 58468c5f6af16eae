// The geometry code's random source: a 32-bit Mersenne twister (standard
// parameters, default seed 5489) with the two draws the samplers use. Each
// draw takes whole outputs of the twister, so a seed fixes every sequence.
#pragma once

#include <cstdint>
#include <random>

namespace jc {

class Random {
public:
    Random() = default;
    explicit Random(std::uint32_t seed) : engine_(seed) {}

    void seed(std::uint32_t s) { engine_.seed(s); }
    std::uint32_t next() { return engine_(); }

    // The next output rounded to the nearest float, times 2^-32: [0, 1].
    float uniformFloat() { return static_cast<float>(next()) * 2.3283064e-10f; }

    // 0 … m by masked rejection: the lowest bits that can hold m, drawn
    // again while the value is above m. m = 0 draws nothing.
    std::uint64_t uniformIndex(std::uint64_t m)
    {
        if (m == 0)
            return 0;
        const std::uint64_t range = m + 1;
        unsigned w = 0;
        while (w < 64 && (std::uint64_t(1) << w) < range)
            ++w;
        const std::uint64_t mask = w >= 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << w) - 1;
        std::uint64_t x;
        do
            x = next() & mask;
        while (x >= range);
        return x;
    }

private:
    std::mt19937 engine_;
};

} // namespace jc

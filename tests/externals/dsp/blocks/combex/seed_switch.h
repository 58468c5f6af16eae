#pragma once

// The fixed-seed counter set for one scope: the combex tests run with it on,
// and the statistics tests switch it off to get independent generators.

#include "externals/dsp/fixed_seed.h"

namespace combex_test {

struct SeedSwitch {
    int saved;
    explicit SeedSwitch(int value) : saved(kelmara::dsp::FixedSeedSingleton::getInstance())
    {
        kelmara::dsp::FixedSeedSingleton::getInstance() = value;
    }
    ~SeedSwitch() { kelmara::dsp::FixedSeedSingleton::getInstance() = saved; }
    SeedSwitch(const SeedSwitch &) = delete;
    SeedSwitch &operator=(const SeedSwitch &) = delete;
};

} // namespace combex_test

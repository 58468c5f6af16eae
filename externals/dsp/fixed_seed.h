#pragma once

// The switch that makes noise generators start from a fixed seed. Each
// bundle has its own counter (the library's symbols are hidden); it starts
// at the environment variable ZOV_DSP_FIXED_SEED, so that tests can fix a
// bundle's noise, and the bundles themselves never write it.

namespace kelmara::dsp {

struct FixedSeedSingleton {
    /// The counter: above 0, new generators seed from a fixed sequence.
    static int &getInstance() noexcept;
};

namespace detail {

/// ZOV_DSP_FIXED_SEED read as a decimal integer; 0 when unset or not a number.
int fixedSeedFromEnvironment() noexcept;

} // namespace detail

} // namespace kelmara::dsp

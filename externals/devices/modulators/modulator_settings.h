// What the envelope and LFO objects share on their way from the attributes
// to their blocks: the newest value of each setting handed to the audio
// thread without a lock, and enumerated values given by name.
#pragma once

#include "min.h"

#include <array>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace orv::kel {

/// The newest value of each of N settings: any thread stores a value and
/// marks it changed; the audio thread takes the changed ones in setting
/// order. A value stored twice before it is taken applies once, the last;
/// nothing is dropped and nothing allocates.
template <std::size_t N> class setting_latch {
    static_assert(N <= 32, "one bit a setting");

public:
    void store(std::size_t i, double v) noexcept
    {
        m_values[i].store(v, std::memory_order_relaxed);
        m_changed.fetch_or(std::uint32_t{1} << i, std::memory_order_release);
    }

    /// Calls apply(i, value) for each changed setting, lowest i first.
    template <typename Apply> void take(Apply &&apply) noexcept
    {
        if (m_changed.load(std::memory_order_relaxed) == 0)
            return;
        std::uint32_t bits = m_changed.exchange(0, std::memory_order_acquire);
        while (bits != 0) {
            const auto i = static_cast<std::size_t>(std::countr_zero(bits));
            bits &= bits - 1;
            apply(i, m_values[i].load(std::memory_order_relaxed));
        }
    }

private:
    std::array<std::atomic<double>, N> m_values{};
    std::atomic<std::uint32_t> m_changed{0};
};

/// The index an enumerated attribute's setter is given: a number read as an
/// integer, unchanged (the attribute clamps what it keeps); a value name its
/// place in names; an unknown name or nothing, current.
inline long enum_index(const orv::min::atoms &args, const std::vector<std::string> &names, long current)
{
    if (args.empty())
        return current;
    if (args[0].a_type != ATOM_SYMBOL)
        return static_cast<long>(atom_getlong(&args[0]));
    const std::string name = atom_getsym(&args[0])->s_name;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name)
            return static_cast<long>(i);
    return current;
}

} // namespace orv::kel

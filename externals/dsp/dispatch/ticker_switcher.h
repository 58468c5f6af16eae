#pragma once

// One specialised per-sample routine per combination of a block's discrete
// settings, called through one indirect call: the per-sample code never tests
// those settings. The owner fills the table once it sits at its final
// address and selects an entry whenever a setting that feeds the index
// changes.

#include <array>
#include <cstddef>
#include <type_traits>
#include <utility>

#include "externals/dsp/function.h"

namespace kelmara::blocks {

/// The number of values of a setting type; enumerations that feed a
/// switcher specialise it (their values run from 0 to count - 1).
template <typename T> struct TickerSettingCount;
template <> struct TickerSettingCount<bool> {
    static constexpr std::size_t value = 2;
};

namespace detail {

constexpr std::size_t settingBitWidth(std::size_t count) noexcept
{
    std::size_t bits = 0;
    while ((std::size_t(1) << bits) < count)
        ++bits;
    return bits;
}

template <typename T> constexpr std::size_t settingBits = settingBitWidth(TickerSettingCount<T>::value);

/// Calls f with std::integral_constant<std::size_t, I> for each I in order.
template <typename F, std::size_t... I> void forSequence(F &&f, std::index_sequence<I...>)
{
    (f(std::integral_constant<std::size_t, I>{}), ...);
}

/// The callable of one table entry: the owner's pointer is all it holds.
template <typename Owner, typename Signature, auto... Values> struct TickerBinding;
template <typename Owner, typename R, typename... Args, auto... Values> struct TickerBinding<Owner, R(Args...), Values...> {
    Owner *owner;
    R operator()(Args... args) const { return owner->template tickInternal<Values...>(std::forward<Args>(args)...); }
};

template <typename Switcher, typename Owner, typename... Remaining> struct PackEnumerator;

template <typename Switcher, typename Owner> struct PackEnumerator<Switcher, Owner> {
    template <auto... Chosen> static void expand(Switcher &switcher, Owner *owner)
    {
        switcher.template initTableEntry<Owner, Chosen...>(owner);
    }
};

/// Every value of the first remaining type in increasing order, then the rest.
template <typename Switcher, typename Owner, typename First, typename... Rest>
struct PackEnumerator<Switcher, Owner, First, Rest...> {
    template <auto... Chosen> static void expand(Switcher &switcher, Owner *owner)
    {
        forSequence(
            [&](auto value) {
                PackEnumerator<Switcher, Owner, Rest...>::template expand<Chosen...,
                                                                         static_cast<First>(decltype(value)::value)>(
                    switcher, owner);
            },
            std::make_index_sequence<TickerSettingCount<First>::value>{});
    }
};

} // namespace detail

template <typename Signature, typename... Params> class TickerSwitcher;

/// The first setting type takes the most significant bits of the index.
template <typename R, typename... Args, typename... Params> class TickerSwitcher<R(Args...), Params...> {
  public:
    using Callable = dsp::Function<R(Args...), 8>;
    static constexpr std::size_t bits = (detail::settingBits<Params> + ... + 0);
    static constexpr std::size_t entries = std::size_t(1) << bits;

    /// The table index of one combination of setting values.
    static constexpr std::size_t indexOf(Params... values) noexcept
    {
        std::size_t index = 0;
        ((index = (index << detail::settingBits<Params>) | static_cast<std::size_t>(values)), ...);
        return index;
    }

    /// Binds the entry of (Values...) to owner's tickInternal<Values...>.
    template <typename Owner, auto... Values> void initTableEntry(Owner *owner)
    {
        static_assert((std::is_same_v<decltype(Values), Params> && ...), "one value of each setting type, in order");
        table[indexOf(Values...)] = detail::TickerBinding<Owner, R(Args...), Values...>{owner};
    }

    /// Fills every combination once, bound to owner.
    template <typename Owner> void fillTable(Owner *owner)
    {
        detail::PackEnumerator<TickerSwitcher, Owner, Params...>::template expand<>(*this, owner);
    }

    /// Makes the entry at index current; an empty entry leaves current empty.
    void select(std::size_t index) { current = table[index]; }
    void select(Params... values) { select(indexOf(values...)); }

    /// Calls the current routine; it must not be empty.
    R operator()(Args... args) const { return current(std::forward<Args>(args)...); }

    const Callable &entry(std::size_t index) const noexcept { return table[index]; }
    const Callable &currentEntry() const noexcept { return current; }

  private:
    Callable current;
    std::array<Callable, entries> table;
};

} // namespace kelmara::blocks

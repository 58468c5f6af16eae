/*
 * Checks a table that maps run-time settings to member function templates instantiated for each
 * combination. The settings are packed into an index, filling the table binds each valid
 * combination to one owner, and selecting copies an entry into the current slot that a call goes
 * through. The current slot is separate from the table, which matters once a switcher is copied or
 * refilled.
 */
#include "externals/dsp/dispatch/ticker_switcher.h"

#include <gtest/gtest.h>

#include <set>

namespace {

enum class Colour : unsigned char { Red, Green, Blue };

} // namespace

namespace kelmara::blocks {
// Three values need two bits, so code 3 exists in the index but matches no colour.
template <> struct TickerSettingCount<Colour> {
    static constexpr std::size_t value = 3;
};
} // namespace kelmara::blocks

namespace {

// Each routine reports its settings and the owner it ran on.
struct Owner {
    using Switcher = kelmara::blocks::TickerSwitcher<int(int), Colour, bool, bool>;
    int id;
    Switcher switcher;

    // Each argument gets its own decimal place, so the result tells which instantiation ran and on
    // which owner: id 7 with Blue, false, true and x = 2 gives 27201.
    template <Colour C, bool A, bool B> int tickInternal(int x)
    {
        return id * 1000 + static_cast<int>(C) * 100 + A * 10 + B + x * 10000;
    }
};

int expected(int id, int colour, bool a, bool b, int x) { return id * 1000 + colour * 100 + a * 10 + b + x * 10000; }

} // namespace

TEST(TickerSwitcher, index_puts_the_first_setting_in_the_most_significant_bits)
{
    // Two bits for the colour and one for each flag.
    static_assert(Owner::Switcher::bits == 4 && Owner::Switcher::entries == 16);
    EXPECT_EQ(Owner::Switcher::indexOf(Colour::Red, false, false), 0u);
    // Blue is 2, so the colour bits are 10, followed by 0 and 1.
    EXPECT_EQ(Owner::Switcher::indexOf(Colour::Blue, false, true), 0b1001u);
    EXPECT_EQ(Owner::Switcher::indexOf(Colour::Green, true, false), 0b0110u);
}

TEST(TickerSwitcher, filling_binds_every_combination_once_and_leaves_unused_codes_empty)
{
    Owner owner{7, {}};
    for (std::size_t i = 0; i < Owner::Switcher::entries; ++i)
        EXPECT_FALSE(owner.switcher.entry(i)) << i;
    owner.switcher.fillTable(&owner);
    std::set<int> results;
    // Runs to 3 on purpose, to reach the unused colour code at indices 12 to 15.
    for (int c = 0; c < 4; ++c)
        for (int a = 0; a < 2; ++a)
            for (int b = 0; b < 2; ++b) {
                const std::size_t index = std::size_t(c) << 2 | std::size_t(a) << 1 | std::size_t(b);
                const auto &entry = owner.switcher.entry(index);
                if (c == 3) {
                    EXPECT_FALSE(entry) << index;
                    continue;
                }
                ASSERT_TRUE(entry) << index;
                EXPECT_EQ(entry(2), expected(7, c, a, b, 2));
                results.insert(entry(0));
            }
    // Three colours times two flags make 12 distinct results, so no two entries share a routine.
    EXPECT_EQ(results.size(), 12u);
}

TEST(TickerSwitcher, selection_makes_the_entry_current_and_repeats_safely)
{
    Owner owner{3, {}};
    owner.switcher.fillTable(&owner);
    owner.switcher.select(Colour::Blue, true, false);
    EXPECT_EQ(owner.switcher(1), expected(3, 2, true, false, 1));
    owner.switcher.select(Colour::Blue, true, false);
    EXPECT_EQ(owner.switcher(1), expected(3, 2, true, false, 1));
    owner.switcher.select(Colour::Red, false, true);
    EXPECT_EQ(owner.switcher(0), expected(3, 0, false, true, 0));
    // A raw index may name an unused code; the current entry is then empty and must not be called.
    owner.switcher.select(std::size_t{0b1100});
    EXPECT_FALSE(owner.switcher.currentEntry());
}

TEST(TickerSwitcher, a_copy_calls_the_original_owner_until_its_table_is_refilled)
{
    Owner first{1, {}};
    first.switcher.fillTable(&first);
    first.switcher.select(Colour::Green, false, false);
    // The copied entries still point at the first owner, so calls through the second one report id
    // 1.
    Owner second{2, first.switcher};
    EXPECT_EQ(second.switcher(0), expected(1, 1, false, false, 0));
    EXPECT_EQ(second.switcher.entry(0b1011)(0), expected(1, 2, true, true, 0));
    second.switcher.fillTable(&second);
    EXPECT_EQ(second.switcher(0), expected(1, 1, false, false, 0)) << "current keeps its binding until selected";
    // Selecting the same settings again is what picks up the refilled entry, so a selection cannot
    // be skipped merely because the index is unchanged.
    second.switcher.select(Colour::Green, false, false);
    EXPECT_EQ(second.switcher(0), expected(2, 1, false, false, 0));
    EXPECT_EQ(first.switcher(0), expected(1, 1, false, false, 0));
}

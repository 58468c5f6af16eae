/*
 * Checks the counter that FixedSeedSingleton hands out and the reading of its starting value from
 * the environment. counterAtStart copies the counter during static initialisation, before a test
 * can alter the variable or the counter.
 */
#include "externals/dsp/fixed_seed.h"

#include <gtest/gtest.h>

#include <cstdlib>

using kelmara::dsp::detail::fixedSeedFromEnvironment;

namespace {

// Read before any test changes the environment; the test's run sets
// ZOV_DSP_FIXED_SEED=3 (tests/CMakeLists.txt).
const int counterAtStart = kelmara::dsp::FixedSeedSingleton::getInstance();

} // namespace

TEST(FixedSeed, the_counter_starts_at_the_environment_variable)
{
    EXPECT_EQ(counterAtStart, 3);
}

TEST(FixedSeed, the_environment_gives_the_starting_value)
{
    // Text that is not wholly an int counts as 0: "7x" is not read as 7, and 99999999999 does not
    // fit.
    struct Case {
        const char *text; // nullptr: unset
        int expected;
    } cases[] = {
        {nullptr, 0}, {"", 0}, {"0", 0}, {"1", 1}, {"42", 42}, {"-3", -3},
        {"abc", 0},   {"7x", 0}, {"99999999999", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(unset)");
        if (c.text)
            setenv("ZOV_DSP_FIXED_SEED", c.text, 1);
        else
            unsetenv("ZOV_DSP_FIXED_SEED");
        EXPECT_EQ(fixedSeedFromEnvironment(), c.expected);
    }
    unsetenv("ZOV_DSP_FIXED_SEED");
}

TEST(FixedSeed, the_counter_is_one_variable_read_and_written_by_reference)
{
    int &counter = kelmara::dsp::FixedSeedSingleton::getInstance();
    const int before = counter;
    counter = 5;
    EXPECT_EQ(kelmara::dsp::FixedSeedSingleton::getInstance(), 5);
    EXPECT_EQ(&kelmara::dsp::FixedSeedSingleton::getInstance(), &counter);
    // The counter outlives this test, so the value found is put back for whatever runs next.
    counter = before;
}

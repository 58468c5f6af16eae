/*
 * Holds the random_xoshiro256 functions to reference generators written out here. SplitMix64
 * spreads one 64-bit seed over four state words, and xoshiro256+ then advances those words once
 * for each output. The reference seeding is first checked against fixed values; the library's
 * state and its integer and double outputs are then compared with the references. The last tests
 * cover the ends of the output range and seeding from the clock.
 */
#include "zov/utils.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// SplitMix64 and xoshiro256+ as their authors publish them.
struct splitmix64 {
    uint64_t x;
    uint64_t next()
    {
        // The constant is added before the mixing, so the stored x is the plain counter and z the
        // scrambled copy. Sums and products wrap modulo 2^64, as unsigned arithmetic guarantees.
        uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
};

struct xoshiro256plus {
    uint64_t s[4];
    explicit xoshiro256plus(uint64_t seed)
    {
        splitmix64 sm{seed};
        for (uint64_t &w : s)
            w = sm.next();
    }
    // k must lie between 1 and 63: with 0 the right shift would be by 64 bits, which is undefined.
    static uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    uint64_t next()
    {
        // The output comes from the state as it was before this step.
        const uint64_t result = s[0] + s[3];
        // Taken before s[1] changes. The order of the lines below matters too, since s[1] and s[0]
        // are combined with words that have just been updated.
        const uint64_t t = s[1] << 17;
        s[2] ^= s[0];
        s[3] ^= s[1];
        s[1] ^= s[2];
        s[0] ^= s[3];
        s[2] ^= t;
        s[3] = rotl(s[3], 45);
        return result;
    }
};

// The reference seeding itself checked against SplitMix64's published outputs.
TEST(random_xoshiro256, reference_splitmix64_matches_its_published_values)
{
    splitmix64 sm{1234567};
    std::vector<uint64_t> got;
    for (int i = 0; i < 5; ++i)
        got.push_back(sm.next());
    EXPECT_EQ(got, (std::vector<uint64_t>{6457827717110365317ULL, 3203168211198807973ULL, 9817491932198370423ULL,
                                          4593380528125082431ULL, 16408922859458223821ULL}));
}

TEST(random_xoshiro256, seeds_the_state_with_splitmix64)
{
    for (uint64_t seed : {1ULL, 1234567ULL, 0xdeadbeefcafef00dULL, ~0ULL}) {
        SCOPED_TRACE(seed);
        random_xoshiro256_state state;
        EXPECT_EQ(random_xoshiro256_seed(seed, &state), seed);
        xoshiro256plus ref(seed);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(state.s[i], ref.s[i]);
    }
}

TEST(random_xoshiro256, outputs_follow_xoshiro256plus)
{
    for (uint64_t seed : {42ULL, 987654321ULL}) {
        SCOPED_TRACE(seed);
        random_xoshiro256_state a, b;
        random_xoshiro256_seed(seed, &a);
        // Two states from the same seed, because each draw advances its state: one serves the
        // integers, the other the doubles, each beside its own reference.
        random_xoshiro256_seed(seed, &b);
        xoshiro256plus ra(seed), rb(seed);
        for (int i = 0; i < 1000; ++i) {
            ASSERT_EQ(random_xoshiro256_nextint(&a), static_cast<t_atom_long>(ra.next() >> 4)) << i;
            // The upper 53 bits fit a double exactly and the division by a power of two adds no
            // rounding, so exact equality can be asked.
            double expected = static_cast<double>(rb.next() >> 11) / 9007199254740992.0; // 2^53
            ASSERT_EQ(random_xoshiro256_nextdouble_unipolar(&b), expected) << i;
        }
    }
}

TEST(random_xoshiro256, extreme_outputs_stay_in_range)
{
    // s0 + s3 is all ones: the largest output there is.
    random_xoshiro256_state state{{~0ULL, 0, 0, 0}};
    // Copied before the first draw, which changes the state.
    random_xoshiro256_state copy = state;
    // All ones shifted right by 11 is 2^53 - 1, and divided by 2^53 that is the largest double
    // below 1.
    EXPECT_EQ(random_xoshiro256_nextdouble_unipolar(&state), 1.0 - 0x1.0p-53);
    EXPECT_LT(1.0 - 0x1.0p-53, 1.0);
    EXPECT_EQ(random_xoshiro256_nextint(&copy), (1LL << 60) - 1);

    random_xoshiro256_state zero{{0, 0, 0, 0}};
    EXPECT_EQ(random_xoshiro256_nextdouble_unipolar(&zero), 0.0);
}

TEST(random_xoshiro256, seed_zero_takes_the_clock_and_repeats_when_reused)
{
    double before = steadyclock_gettime();
    random_xoshiro256_state a;
    uint64_t used = random_xoshiro256_seed(0, &a);
    double after = steadyclock_gettime();
    // The clock gives milliseconds, so the factor of a million turns it into nanoseconds, the unit
    // of the seed.
    EXPECT_GE(used, static_cast<uint64_t>(before * 1000000.0));
    EXPECT_LE(used, static_cast<uint64_t>(after * 1000000.0));

    random_xoshiro256_state b;
    // The seed handed back by the first call is enough to repeat the whole sequence.
    EXPECT_EQ(random_xoshiro256_seed(used, &b), used);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(random_xoshiro256_nextint(&a), random_xoshiro256_nextint(&b));
}

} // namespace

/*
 * Checks the float test, the random seeds and one log line. The seed test recovers the generator's
 * state from its outputs with untemper, then predicts later outputs with temper.
 */
#include "zov/rand.h"
#include "zov/utils.h"

#include "support/log_files.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <limits>
#include <vector>

using zov_test::log_line;
using zov_test::log_session;

namespace {

TEST(illegalfloat, is_one_only_for_infinities_and_nans)
{
    struct row {
        double value;
        long expected;
    };
    const row rows[] = {
        {0.0, 0},
        {-0.0, 0},
        {1.0, 0},
        {-2.5e300, 0},
        {DBL_MAX, 0},
        {-DBL_MAX, 0},
        {DBL_MIN, 0},
        {std::numeric_limits<double>::denorm_min(), 0},
        {std::numeric_limits<double>::infinity(), 1},
        {-std::numeric_limits<double>::infinity(), 1},
        {std::numeric_limits<double>::quiet_NaN(), 1},
        {-std::numeric_limits<double>::quiet_NaN(), 1},
        {std::numeric_limits<double>::signaling_NaN(), 1},
    };
    for (const row &r : rows)
        EXPECT_EQ(illegalfloat(r.value), r.expected) << r.value;
}

// Undoes the steps of temper in reverse order. The shifts by 18 and 15 are undone in one go,
// because the bits they read were left unchanged. The others need repeating: each pass settles 7
// more low bits, or 11 more high bits, until all 32 are right.
uint32_t untemper(uint32_t y)
{
    y ^= y >> 18;
    y ^= (y << 15) & 0xefc60000U;
    uint32_t x = y;
    for (int i = 0; i < 5; ++i)
        x = y ^ ((x << 7) & 0x9d2c5680U);
    y = x;
    x = y;
    for (int i = 0; i < 3; ++i)
        x = y ^ (x >> 11);
    return x;
}

uint32_t temper(uint32_t y)
{
    y ^= y >> 11;
    y ^= (y << 7) & 0x9d2c5680U;
    y ^= (y << 15) & 0xefc60000U;
    return y ^ (y >> 18);
}

// 624 outputs of MT19937 give away its state; the next outputs then follow
// from the published recurrence and tempering.
TEST(rand_make_seed, is_the_mersenne_twister)
{
    std::vector<uint32_t> mt(624);
    for (uint32_t &w : mt)
        w = untemper(rand_make_seed());
    for (int k = 0; k < 624; ++k) {
        // Reading may start anywhere in the sequence, as the recurrence only links words at fixed
        // distances. Storing each new word in place lets the indexes wrap: at k = 623, mt[0] is
        // already new.
        uint32_t y = (mt[k] & 0x80000000U) | (mt[(k + 1) % 624] & 0x7fffffffU);
        uint32_t next = mt[(k + 397) % 624] ^ (y >> 1) ^ ((y & 1) ? 0x9908b0dfU : 0);
        mt[k] = next;
        ASSERT_EQ(rand_make_seed(), temper(next)) << k;
    }
}

TEST(orv_enable_asan_options, logs_the_options_at_trace_level)
{
    log_session log({"--log"});
    orv_enable_asan_options();
    EXPECT_EQ(log.finish(), (std::vector<log_line>{{"trace", "asan default options: detect_container_overflow=0"}}));
}

} // namespace

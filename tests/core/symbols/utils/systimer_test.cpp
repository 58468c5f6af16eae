/*
 * Checks steadyclock_gettime against CLOCK_MONOTONIC: one reading must lie between two direct
 * readings of that clock, and a pair of readings around a sleep must differ by at least its
 * length.
 */
#include "core/symbols/utils/systimer.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

double monotonic_ms()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

TEST(steadyclock_gettime, reads_the_monotonic_clock_in_milliseconds)
{
    double lo = monotonic_ms();
    double t = steadyclock_gettime();
    double hi = monotonic_ms();
    // Both bounds allow a microsecond for rounding in the conversion to double.
    EXPECT_GE(t, lo - 0.001);
    EXPECT_LE(t, hi + 0.001);

    timespec pause{0, 20 * 1000 * 1000};
    double start = steadyclock_gettime();
    nanosleep(&pause, nullptr);
    double elapsed = steadyclock_gettime() - start;
    EXPECT_GE(elapsed, 20.0);
    EXPECT_NE(elapsed, static_cast<double>(static_cast<long long>(elapsed))); // a fraction is kept
}

} // namespace

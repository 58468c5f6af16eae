// The program plays a sine through the utility device, 6 dB up, and the
// limiter device with a ceiling 6 dB down, both found by name: the offline
// driver's file holds the sine at the ceiling in both channels, silent for
// the limiter's look-ahead first.
#include "support/device_chain_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

TEST(dynamics_devices_program_test, a_raised_sine_is_held_at_the_limiter_ceiling)
{
    const auto run = zov_test::play_sine_through(
        1050, {"kel.device.utility~ 6 @channelmode 0", "kel.device.limiter~ @ceiling -6"}, false);
    ASSERT_TRUE(zov_test::played_cleanly(run, 44100));
    const std::vector<float> &frames = run.played.samples;
    // The 3 ms look-ahead: 128 samples of silence at 44.1 kHz, then the sine.
    ASSERT_GE(frames.size(), 2u * (128 + 4410));
    for (size_t i = 0; i < 2 * 128; ++i)
        ASSERT_EQ(frames[i], 0.0f) << i;
    float peak = 0;
    for (float v : frames)
        peak = std::max(peak, std::fabs(v));
    EXPECT_LE(peak, 0.50119f + 1e-6f);
    // Past the first gain reduction.
    const std::vector<float> sounding(frames.begin() + 2 * 1024, frames.end());
    for (int channel : {0, 1})
        EXPECT_NEAR(zov_test::sine_amplitude(sounding, 2, channel, 1050, 44100), 0.501, 3e-3) << channel;
}

} // namespace

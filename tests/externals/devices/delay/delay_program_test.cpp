// The program plays a sine through the delay device, found by name, wet
// only, with no feedback and a jump to 0.1 s: the offline driver's file is
// silent for exactly 0.1 s in both channels, then holds the sine.
#include "support/device_chain_run.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(delay_program_test, a_sine_comes_back_after_the_delay_time)
{
    const auto run = zov_test::play_sine_through(
        1050, {"kel.device.delay~ 0 @mix 1 @filter 0 @smoothmode 2 @delay 0.1 0.1"}, true);
    ASSERT_TRUE(zov_test::played_cleanly(run, 44100));
    const std::vector<float> &frames = run.played.samples;
    // 4410 samples of silence at 44.1 kHz, then the sine.
    ASSERT_GE(frames.size(), 2u * (4410 + 4410));
    for (size_t i = 0; i < 2 * 4410; ++i)
        ASSERT_EQ(frames[i], 0.0f) << i;
    EXPECT_NE(frames[2 * 4410 + 2], 0.0f);
    const std::vector<float> sounding(frames.begin() + 2 * 4410, frames.end());
    for (int channel : {0, 1})
        EXPECT_NEAR(zov_test::sine_amplitude(sounding, 2, channel, 1050, 44100), 0.5, 1e-3) << channel;
}

} // namespace

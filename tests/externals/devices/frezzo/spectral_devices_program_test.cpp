// The program plays a sine through the plate reverb and the spectral time
// device, both found by name, both with no mix: the offline driver's file
// holds the sine in both channels, silent for the spectral device's
// latency first.
#include "support/device_chain_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

TEST(spectral_devices_program_test, a_sine_passes_the_plate_and_the_spectral_device_unmixed)
{
    const auto run =
        zov_test::play_sine_through(1050, {"kel.device.reverb~ @mix 0", "kel.device.frezzo~ @mix 0 @freeze 1"}, false);
    ASSERT_TRUE(zov_test::played_cleanly(run, 44100));
    const std::vector<float> &frames = run.played.samples;
    // 1.25 x 1024 samples of silence at 44.1 kHz, then the sine.
    ASSERT_GE(frames.size(), 2u * (1280 + 4410));
    for (size_t i = 0; i < 2 * 1280; ++i)
        ASSERT_EQ(frames[i], 0.0f) << i;
    const std::vector<float> sounding(frames.begin() + 2 * 1280, frames.end());
    for (int channel : {0, 1})
        EXPECT_NEAR(zov_test::sine_amplitude(sounding, 2, channel, 1050, 44100), 0.5, 1e-3) << channel;
}

} // namespace

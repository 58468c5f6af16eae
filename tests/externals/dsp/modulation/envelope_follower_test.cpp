/*
 * Checks a stereo peak follower against its one-pole recursion: the state moves towards the
 * rectified input by the attack coefficient when below it, and decays by the release coefficient
 * when the input is silent.
 */
#include "externals/dsp/modulation/envelope_follower.h"

#include <gtest/gtest.h>

#include <cmath>

using kelmara::blocks::EnvelopeFollower;
using Pair = kelmara::dsp::StereoPair<float>;

TEST(EnvelopeFollower, attacks_at_once_with_no_attack_time_and_releases_with_its_time)
{
    EnvelopeFollower<Pair> f;
    f.setSampleRate(Pair(48000.f));
    f.setAttackTime(Pair(0.f));
    EXPECT_EQ(f.attackCoefficient.left, 1.f);
    // The fast exponential is coarse for tiny arguments: 1.057e-4, not 1.042e-4.
    EXPECT_NEAR(f.releaseCoefficient.left, 1 - std::exp(-1 / 9600.0), 2e-6);
    // The magnitudes 0.1, 0.5 and 0.9 only rise, so each tick is an attack and a coefficient of 1
    // lands on it exactly.
    for (const float x : {0.1f, -0.5f, 0.9f}) {
        const Pair e = f.tick(Pair(x, x / 2));
        EXPECT_EQ(e.left, std::fabs(x));
        EXPECT_EQ(e.right, std::fabs(x) / 2);
    }
    // Taking the coefficient from the follower tests the decay apart from the error of the
    // exponential.
    const double k = f.releaseCoefficient.left;
    double expected = 0.9;
    for (int i = 0; i < 9600; ++i) {
        f.tick(Pair(0.f));
        expected *= 1 - k;
    }
    EXPECT_NEAR(f.state.left, expected, 1e-4);
    // 9600 samples are one release time of 0.2 s. The coarse coefficient leaves 0.3624 of the
    // peak, not 1/e = 0.3679.
    EXPECT_NEAR(f.state.left / 0.9, 0.3624, 2e-3);
}

TEST(EnvelopeFollower, rises_with_the_attack_coefficient_while_below_the_input)
{
    EnvelopeFollower<Pair> f; // 0.1 ms attack, 0.2 s release at 44.1 kHz
    const double k = f.attackCoefficient.left;
    EXPECT_NEAR(k, 1 - std::exp(-1 / 4.41), 2e-5);
    double expected = 0;
    for (int i = 0; i < 10; ++i) {
        expected += k * (1 - expected);
        EXPECT_NEAR(f.tick(Pair(1.f, -1.f)).right, expected, 1e-6) << i;
    }
}

// The echo's noise and wobble tables, the looped buffer with its guard
// entries and the two-slot morphing player.
#include "externals/dsp/blocks/echo/echo_material.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

namespace echo = kelmara::blocks::echo;
using echo::EchoBufferPlayer::Buffer;

TEST(echo_material, noise_tables_have_their_length_level_and_peak)
{
    const struct {
        double rms, peak;
    } rows[] = {{0.067, 0.28}, {0.055, 0.37}, {0.38, 0.95}, {0.16, 0.70}, {0.24, 0.55}};
    // The level may differ by a tenth either way, while the peak is a hard ceiling that the
    // largest entry must also come at least half way up to.
    for (std::size_t i = 0; i < 5; ++i) {
        const std::vector<float> &x = echo::noiseTable(i);
        ASSERT_EQ(x.size(), 88200u);
        double power = 0, top = 0;
        for (float v : x) {
            power += double(v) * v;
            top = std::max(top, std::fabs(double(v)));
        }
        EXPECT_NEAR(std::sqrt(power / x.size()), rows[i].rms, 0.1 * rows[i].rms) << i;
        EXPECT_LE(top, rows[i].peak + 1e-6) << i;
        EXPECT_GT(top, 0.5 * rows[i].peak) << i;
    }
    // Darker tables move less from one entry to the next.
    const auto roughness = [](const std::vector<float> &x) {
        // The sum of steps is divided by the sum of magnitudes, so the level cancels out: doubling
        // each entry leaves the result unchanged.
        double d = 0, p = 0;
        for (std::size_t k = 1; k < x.size(); ++k) {
            d += std::fabs(double(x[k]) - x[k - 1]);
            p += std::fabs(double(x[k]));
        }
        return d / p;
    };
    // From roughest to smoothest the order is 1, 0, 2, 3, 4, so brightness does not follow the
    // index for the first two tables.
    EXPECT_GT(roughness(echo::noiseTable(1)), roughness(echo::noiseTable(0)));
    EXPECT_GT(roughness(echo::noiseTable(0)), roughness(echo::noiseTable(2)));
    EXPECT_GT(roughness(echo::noiseTable(2)), roughness(echo::noiseTable(3)));
    EXPECT_GT(roughness(echo::noiseTable(3)), roughness(echo::noiseTable(4)));
}

TEST(echo_material, wobble_curves_have_their_range_and_crossings)
{
    // The curves are closed loops, so each count of sign changes is even: a loop that leaves one
    // sign has to come back to it.
    const struct {
        float low, high;
        std::size_t crossings;
    } rows[] = {{-0.63f, 0.95f, 6}, {-0.95f, 0.51f, 12}, {-0.70f, 0.95f, 44}, {-1.0f, 1.0f, 186}};
    for (std::size_t i = 0; i < 4; ++i) {
        const std::vector<float> &x = echo::wobbleTable(i);
        ASSERT_EQ(x.size(), 384u);
        EXPECT_FLOAT_EQ(*std::min_element(x.begin(), x.end()), rows[i].low) << i;
        EXPECT_FLOAT_EQ(*std::max_element(x.begin(), x.end()), rows[i].high) << i;
        EXPECT_EQ(echo::loopZeroCrossings(x), rows[i].crossings) << i;
    }
    // The step from the last entry back to the first belongs to the count. Here the sign changes
    // after the first entry and before the last, and the wrap from 1 to 1 adds nothing.
    EXPECT_EQ(echo::loopZeroCrossings({1, -1, -1, 1}), 2u);
    // Zero is no third sign: 0, 1, -1 gives two crossings, where three separate signs would give
    // three.
    EXPECT_EQ(echo::loopZeroCrossings({0, 1, -1}), 2u);
}

TEST(echo_material, a_buffer_keeps_guard_entries_around_its_loop)
{
    // One entry goes before the loop and two after it, so a four-point read from i - 1 to i + 2
    // needs no wrapping at either end. A loop of one entry fills its guards with itself, and an
    // empty input becomes one zero, so the length is not 0.
    const struct {
        std::vector<float> in;
        std::vector<float> stored;
        std::uint64_t length;
    } rows[] = {
        {{1, 2, 3}, {3, 1, 2, 3, 1, 2}, 3},
        {{5}, {5, 5, 5, 5}, 1},
        {{}, {0, 0, 0, 0}, 1},
    };
    for (const auto &row : rows) {
        const Buffer b(row.in, 44100.0f);
        EXPECT_EQ(b.samples, row.stored);
        EXPECT_EQ(b.length, row.length);
        EXPECT_EQ(b.sampleRate, 44100.0);
    }
}

// The cubic through y0 at f = 0 and y1 at f = 1, whose slope at each end is half the difference of
// the two neighbours: (y1 - ym1) / 2 at y0 and (y2 - y0) / 2 at y1.
double hermite(double ym1, double y0, double y1, double y2, double f)
{
    const double c1 = 0.5 * (y1 - ym1);
    const double c3 = 0.5 * (y2 - ym1) + 1.5 * (y0 - y1);
    const double c2 = ym1 + c1 - y0 - c3;
    return ((c3 * f + c2) * f + c1) * f + y0;
}

TEST(echo_material, the_player_morphs_two_slots_and_advances_only_those)
{
    const Buffer a({1, 2, 3, 4}, 48000.0f);
    const Buffer b({-1, 5, 0.5f}, 48000.0f);
    const Buffer c({7, 8}, 48000.0f);
    echo::EchoMorphableBufferPlayer<3> p(48000.0);
    EXPECT_EQ(p.index, 0u);
    EXPECT_EQ(p.weights[0], 1.0f);
    EXPECT_EQ(p.weights[1], 0.0f);
    p.slots[0].buffer = &a;
    p.slots[1].buffer = &b;
    p.slots[2].buffer = &c;
    for (auto &s : p.slots)
        EXPECT_EQ(s.sampleRate, 48000.0);
    p.weights = {0.6f, 0.8f};
    // Loops of 4 and 3 entries meet in each of their 12 pairings before the pattern repeats, and
    // the 13th tick shows that both wrap.
    for (int n = 0; n < 13; ++n) {
        const auto y = p.tick();
        // The added 1 skips the guard entry stored in front of the loop.
        const float ya = a.samples[1 + n % 4], yb = b.samples[1 + n % 3];
        ASSERT_FLOAT_EQ(y[0], 0.6f * ya + 0.8f * yb) << n;
        // The second output carries the weighted second slot alone, while the first carries the
        // sum of both.
        ASSERT_FLOAT_EQ(y[1], 0.8f * yb) << n;
    }
    EXPECT_EQ(p.slots[2].position, 0.0);
    // Half an entry a tick: the four-point read between the loop's entries.
    p.index = 1;
    // Moving the index leaves the slot where it stood, so its position is set back by hand to line
    // it up with the reference.
    p.slots[1].position = 0;
    p.slots[1].increment = 0.5;
    p.weights = {1, 0};
    const std::vector<double> loop{-1, 5, 0.5};
    for (int n = 0; n < 12; ++n) {
        const int i = n / 2;
        // The remainder of a negative number is negative in C++, so 3 is added before the second
        // one: k = -1 gives entry 2, the last of the loop.
        const auto at = [&](int k) { return loop[static_cast<std::size_t>((k % 3 + 3) % 3)]; };
        ASSERT_NEAR(p.tick()[0], hermite(at(i - 1), at(i), at(i + 1), at(i + 2), 0.5 * (n % 2)), 1e-5) << n;
    }
    // Slot 0 stopped after its 13 ticks, at 13 mod 4 = 1. The 12 ticks since the index moved on
    // did not touch it.
    EXPECT_EQ(p.slots[0].position, 1.0);
    p.rewind();
    for (auto &s : p.slots)
        EXPECT_EQ(s.position, 0.0);
    // A slot with no buffer plays silence.
    echo::EchoMorphableBufferPlayer<2> empty(48000.0);
    EXPECT_EQ(empty.tick()[0], 0.0f);
}

} // namespace

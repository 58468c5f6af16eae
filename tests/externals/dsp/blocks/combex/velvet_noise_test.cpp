/*
 * Tests the sample-by-sample noise source that emits one impulse of +1 or -1 per slot and zeros
 * elsewhere. Setting the spacing drops the fraction and draws a new place, so it restarts the
 * current slot. Output is gathered by repeated ticks and compared by slot, by count or, under the
 * fixed seed, sample for sample.
 */
#include "externals/dsp/blocks/combex/velvet_noise.h"

#include "seed_switch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using kelmara::blocks::combex::VelvetNoise;

using combex_test::SeedSwitch;

namespace {

std::vector<double> render(VelvetNoise<double> &noise, std::size_t n)
{
    std::vector<double> out(n);
    for (auto &v : out)
        v = noise.tick();
    return out;
}

} // namespace

TEST(VelvetNoise, every_full_slot_holds_one_impulse_of_plus_or_minus_one)
{
    const SeedSwitch off(0);
    struct Case {
        double spacing; // 0: the constructed 1000
        std::uint64_t slot;
    } cases[] = {{0, 1000}, {5, 5}, {137, 137}, {100000, 100000}, {1000.9, 1000}};
    for (const auto &c : cases) {
        const auto noise = std::make_unique<VelvetNoise<double>>();
        if (c.spacing != 0)
            noise->setSpacing(c.spacing);
        EXPECT_EQ(noise->currentSpacing(), c.slot);
        // Runs 40 full slots and half of another; the last impulse is seen only if its place lies
        // in the first half.
        const auto out = render(*noise, c.slot * 40 + c.slot / 2);
        std::vector<int> perSlot(41, 0);
        for (std::size_t i = 0; i < out.size(); ++i) {
            ASSERT_TRUE(out[i] == 0.0 || out[i] == 1.0 || out[i] == -1.0) << out[i];
            perSlot[i / c.slot] += out[i] != 0.0;
        }
        for (int m = 0; m < 40; ++m)
            ASSERT_EQ(perSlot[m], 1) << c.spacing << " slot " << m;
        EXPECT_LE(perSlot[40], 1);
    }
}

// 500000 samples at spacing 5 are exactly 100000 slots, so the count has no tolerance. The sum of
// that many random signs has a deviation of about 316 and may reach 1581.
TEST(VelvetNoise, signs_balance_within_binomial_bounds)
{
    const SeedSwitch off(0);
    const auto noise = std::make_unique<VelvetNoise<double>>();
    noise->setSpacing(5);
    double sum = 0, count = 0;
    for (double v : render(*noise, 500000)) {
        sum += v;
        count += v != 0.0;
    }
    EXPECT_EQ(count, 100000);
    EXPECT_LE(std::fabs(sum), 5 * std::sqrt(count));
}

TEST(VelvetNoise, restarting_every_sample_keeps_the_average_spacing)
{
    // A fresh place before each tick: an impulse when it is 0, about one
    // sample in spacing.
    const SeedSwitch off(0);
    const auto noise = std::make_unique<VelvetNoise<double>>();
    const double n = 400000, spacing = 100, p = 1 / spacing;
    double impulses = 0;
    for (int t = 0; t < int(n); ++t) {
        noise->setSpacing(spacing);
        impulses += noise->tick() != 0.0;
    }
    // Expects 4000 impulses, give or take about 315. A restart at one fixed place would give
    // either none or one on every sample.
    EXPECT_NEAR(impulses, n * p, 5 * std::sqrt(n * p * (1 - p)));
}

TEST(VelvetNoise, a_fractional_spacing_acts_as_its_integer_part)
{
    // Both generators must draw the same words for the outputs to be comparable sample by sample.
    const SeedSwitch on(1);
    const auto a = std::make_unique<VelvetNoise<double>>();
    const auto b = std::make_unique<VelvetNoise<double>>();
    a->setSpacing(1000.9);
    b->setSpacing(1000);
    EXPECT_EQ(render(*a, 50000), render(*b, 50000));
}

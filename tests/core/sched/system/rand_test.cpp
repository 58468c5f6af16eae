#include "core/sched/system/rand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <thread>
#include <vector>

namespace {

std::vector<long> draw(int n)
{
    std::vector<long> out;
    for (int i = 0; i < n; ++i)
        out.push_back(rerand());
    return out;
}

// A negative seed refills the table at the next draw: a known starting point
// whatever earlier tests did to the process-wide state.
TEST(Rerand, refilled_table_gives_the_known_sequence)
{
    struct row {
        int seed;
        std::vector<long> first;
    };
    const row rows[] = {
        {-1, {893351816, 530511967, 2110010672, 1551901393, 1617819336}},
        {-5, {371215210, 505076188, 1960118772, 1317056024, 1646645739}},
        {INT_MIN, {893351816, 530511967, 2110010672, 1551901393, 1617819336}}, // 2^31 reduces to 1
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.seed);
        rand_setseed(r.seed);
        EXPECT_EQ(draw(5), r.first);
    }
}

TEST(Rerand, positive_seed_keeps_the_table)
{
    rand_setseed(-7);
    EXPECT_EQ(draw(5), (std::vector<long>{263789375, 1566100122, 1885172822, 125891516, 587317117}));
    rand_setseed(5);
    EXPECT_EQ(draw(3), (std::vector<long>{1203943807, 84035, 1412376245}));
}

TEST(Rerand, same_seed_gives_the_same_sequence)
{
    rand_setseed(-123456);
    std::vector<long> a = draw(200);
    rand_setseed(-123456);
    EXPECT_EQ(draw(200), a);
}

// The ten-thousandth value of the minimal standard generator from seed 1 is
// its published check value; the fill takes 40 steps and each draw one.
TEST(Rerand, generator_steps_are_the_minimal_standard)
{
    rand_setseed(-1);
    draw(9960);
    EXPECT_EQ(rand_getseed(), 1043618065);
}

TEST(Rerand, values_stay_in_range)
{
    rand_setseed(-99);
    for (int i = 0; i < 200000; ++i) {
        long v = rerand();
        ASSERT_GE(v, 1);
        ASSERT_LE(v, 2147483646);
    }
}

// The modulus itself would step the generator to 0; the next draw refills.
TEST(Rerand, seed_equal_to_the_modulus_recovers)
{
    rand_setseed(-3);
    draw(4);
    rand_setseed(INT_MAX);
    long v = rerand();
    EXPECT_GE(v, 1);
    EXPECT_LE(v, 2147483646);
    EXPECT_EQ(rand_getseed(), 0);
    EXPECT_EQ(draw(5), (std::vector<long>{893351816, 530511967, 2110010672, 1551901393, 1617819336}));
}

TEST(Rerand, zero_seed_takes_a_fresh_one)
{
    std::vector<int> seeds;
    for (int i = 0; i < 8; ++i) {
        rand_setseed(0);
        seeds.push_back(rand_getseed());
    }
    std::sort(seeds.begin(), seeds.end());
    EXPECT_EQ(std::unique(seeds.begin(), seeds.end()), seeds.end());
    EXPECT_EQ(std::count(seeds.begin(), seeds.end(), 0), 0);
}

// Threads drawing at once share one sequence: together they get exactly the
// values one thread would have drawn.
TEST(Rerand, threads_share_one_sequence)
{
    constexpr int kThreads = 4, kEach = 5000;
    rand_setseed(-4242);
    std::vector<long> expected = draw(kThreads * kEach);
    rand_setseed(-4242);
    std::vector<std::vector<long>> got(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&got, t] { got[t] = draw(kEach); });
    for (auto &t : threads)
        t.join();
    std::vector<long> all;
    for (auto &g : got)
        all.insert(all.end(), g.begin(), g.end());
    std::sort(all.begin(), all.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(all, expected);
}

TEST(RandMakeSeed, successive_seeds_differ)
{
    unsigned int a = rand_make_seed(), b = rand_make_seed(), c = rand_make_seed();
    EXPECT_FALSE(a == b && b == c);
}

} // namespace

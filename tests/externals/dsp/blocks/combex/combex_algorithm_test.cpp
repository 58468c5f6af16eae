/*
 * Runs a CombexAlgorithm block beside a lone instance of the reverb it should have selected and
 * requires exactly equal output. The tests bring both to the same state through matching setters
 * and a reset, then feed both the same samples through expectSameRun. Noise fills the two, and
 * silence after it compares their tails, which shows whether a reset really happened. The order of
 * calls matters: a reset or a tick given to one side alone makes the two drift apart.
 */
#include "externals/dsp/blocks/combex/combex_algorithm.h"

#include "externals/dsp/uniform_noise.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace kelmara::blocks::combex;
using Pair = kelmara::dsp::StereoPair<float>;

namespace {

// The test runs with the fixed seed on, so a lone algorithm built here draws
// what the block's copy drew and the two run sample for sample alike.
constexpr float kRate = 48000;

std::vector<Pair> noiseBlock(std::size_t n)
{
    kelmara::dsp::UniformNoise<float> noise;
    std::vector<Pair> v(n);
    for (auto &p : v)
        p = Pair(noise.tick(), noise.tick()) * 0.5f;
    return v;
}

// Compares with no tolerance and ticks both sides once per sample, so their states stay in step
// for a later call. ASSERT_EQ leaves only this helper at the first mismatch; the calling test goes
// on.
template <typename A> void expectSameRun(CombexAlgorithm &block, A &alone, const std::vector<Pair> &in, const char *what)
{
    for (std::size_t t = 0; t < in.size(); ++t)
        ASSERT_EQ(block.tick(in[t]), alone.tick(in[t])) << what << " sample " << t;
}

template <typename A> void checkSelection(CombexReverbType type, const char *what)
{
    const auto block = std::make_unique<CombexAlgorithm>(kRate);
    const auto alone = std::make_unique<A>(kRate);
    // Start from another type, Prism for the dark hall and the dark hall for the rest, so that the
    // selection below is a real change.
    block->setType(CombexReverbType(type == DarkHall ? Prism : DarkHall));
    block->tick(Pair(1.0f));
    block->setType(type);
    EXPECT_EQ(block->type(), type);
    EXPECT_EQ(block->maximumDelay(), alone->zezDelayTimeInSamples()) << what;
    // setType() is expected to reset what it selects, so the lone instance gets the same reset.
    alone->reset();
    const auto in = noiseBlock(3000);
    expectSameRun(*block, *alone, in, what);
    // Selecting it again cuts its tail.
    block->setType(type);
    alone->reset();
    // With silent input, a tail left over from the noise would show up as a mismatch.
    expectSameRun(*block, *alone, std::vector<Pair>(3000, Pair(0.0f)), what);
}

} // namespace

TEST(CombexAlgorithm, each_type_runs_its_algorithm_from_a_reset)
{
    checkSelection<CombexDarkHall>(DarkHall, "dark hall");
    checkSelection<CombexQuartz>(Quartz, "quartz");
    checkSelection<CombexShimmer>(Shimmer, "shimmer");
    checkSelection<CombexTides>(Tides, "tides");
    checkSelection<CombexPrism>(Prism, "prism");
}

TEST(CombexAlgorithm, a_fresh_block_runs_the_dark_hall)
{
    const auto block = std::make_unique<CombexAlgorithm>(kRate);
    const auto alone = std::make_unique<CombexDarkHall>(kRate);
    // The block gets no setType() or reset() here, so its constructor alone must leave the hall as
    // a reset does.
    alone->reset();
    EXPECT_EQ(block->type(), DarkHall);
    EXPECT_EQ(block->maximumDelay(), alone->zezDelayTimeInSamples());
    expectSameRun(*block, *alone, noiseBlock(3000), "fresh");
}

TEST(CombexAlgorithm, an_unknown_type_is_stored_and_changes_nothing_else)
{
    const auto block = std::make_unique<CombexAlgorithm>(kRate);
    const auto alone = std::make_unique<CombexTides>(kRate);
    block->setType(Tides);
    alone->reset();
    const auto in = noiseBlock(2000);
    expectSameRun(*block, *alone, in, "before");
    const auto delay = block->maximumDelay();
    block->setType(CombexReverbType(7));
    EXPECT_EQ(block->type(), CombexReverbType(7));
    EXPECT_EQ(block->maximumDelay(), delay);
    block->reset(); // does nothing: the tail goes on
    // The lone instance was not reset, so equal tails show that the block kept running Tides and
    // ignored the reset.
    expectSameRun(*block, *alone, std::vector<Pair>(2000, Pair(0.0f)), "after");
}

TEST(CombexAlgorithm, reset_resets_the_selected_algorithm)
{
    const auto block = std::make_unique<CombexAlgorithm>(kRate);
    const auto alone = std::make_unique<CombexQuartz>(kRate);
    block->setType(Quartz);
    alone->reset();
    expectSameRun(*block, *alone, noiseBlock(2000), "run");
    block->reset();
    alone->reset();
    expectSameRun(*block, *alone, std::vector<Pair>(2000, Pair(0.0f)), "reset");
}

TEST(CombexAlgorithm, freeze_mutes_the_input_and_freezes_the_algorithm)
{
    const auto block = std::make_unique<CombexAlgorithm>(kRate);
    // The prism's own freeze lets input in: the mute is the block's.
    const auto alone = std::make_unique<CombexPrism>(kRate);
    block->setType(Prism);
    alone->reset();
    expectSameRun(*block, *alone, noiseBlock(2000), "run");
    block->setFreezeEnabled(true);
    alone->setFreezeEnabled(true);
    const auto loud = noiseBlock(2000);
    // The block hears noise and the lone prism silence, so they agree only if the block mutes its
    // input.
    for (const Pair &x : loud)
        ASSERT_EQ(block->tick(x), alone->tick(Pair(0.0f)));
    block->setFreezeEnabled(false);
    alone->setFreezeEnabled(false);
    expectSameRun(*block, *alone, loud, "thawed");
}

TEST(CombexAlgorithm, parameters_reach_every_algorithm_whether_selected_or_not)
{
    const auto block = std::make_unique<CombexAlgorithm>(kRate);
    const auto hall = std::make_unique<CombexDarkHall>(kRate);
    const auto prism = std::make_unique<CombexPrism>(kRate);
    block->setType(Prism);
    block->setDecay(7);
    block->setSize(0.3f);
    block->setDamping(0.8f);
    block->setModulation(0.6f);
    block->setShape(0.2f);
    // This reaches the prism as its low decay multiplier. The lone prism gets no damping,
    // modulation or shape, so those three must leave its output alone.
    block->setPrismLowDamping(1.7f);
    hall->setDecayTime(7);
    hall->setSize(0.3f);
    hall->setDamping(0.8f);
    hall->setModulation(0.6f);
    hall->setShape(0.2f);
    prism->setDecayTime(7);
    prism->setSize(0.3f);
    prism->setLowDecayMultiplier(1.7f);
    // The hall was not selected while the values were set; it must have stored them and kept them
    // through the reset.
    block->setType(DarkHall);
    hall->reset();
    const auto in = noiseBlock(3000);
    expectSameRun(*block, *hall, in, "dark hall");
    block->setType(Prism);
    prism->reset();
    expectSameRun(*block, *prism, in, "prism");
}

// The chain processor of the spectral time device: its retrigger clock,
// its chain order and its bin steps, driven without an engine.
#include "externals/dsp/blocks/spectral/spectral_effect_chain_processor.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace kelmara::blocks::spectral;
using Traits = kelmara::blocks::StftTraits<kelmara::dsp::StereoPair<float>, 1024, 4, 0>;
using Processor = SpectralEffectChainProcessor<Traits>;
using Spectra = Processor::Spectra;

namespace {

// The processor is given raw pointers to the two spectra, so they must outlive it. Declaring p
// last has it destroyed first, and keeping the spectra on the heap keeps their addresses fixed.
struct Fixture {
    Fixture() : in(std::make_unique<Spectra>()), out(std::make_unique<Spectra>())
    {
        p = std::make_unique<Processor>(in.get(), out.get(), 48000.0f);
    }
    std::unique_ptr<Spectra> in, out;
    std::unique_ptr<Processor> p;
};

} // namespace

TEST(SpectralEffectChainProcessor, is_built_at_bin_0_with_a_quarter_second_clock)
{
    Fixture f;
    EXPECT_EQ(f.p->binIndex, 0u);
    EXPECT_EQ(f.p->order, EffectProcessingOrder::FreezeThenDelay);
    EXPECT_FALSE(f.p->onsetDetectionOn);
    // A frame starts every 1024 / 4 = 256 samples, and 48000 / 256 is 187.5. A quarter second is
    // then 46.875 frames per clock cycle.
    EXPECT_DOUBLE_EQ(f.p->clock.frameRate, 187.5);
    EXPECT_DOUBLE_EQ(f.p->clock.phaseStep, 1.0 / (0.25 * 187.5));
    // The construction's frame step advanced the clock once.
    EXPECT_DOUBLE_EQ(f.p->clock.phase, 1.0 / (0.25 * 187.5));
}

TEST(SpectralEffectChainProcessor, the_sync_clock_triggers_in_the_frame_after_its_phase_wraps)
{
    Fixture f;
    f.p->clock.mode = FreezeRetriggerModes::OneFrame;
    f.p->clock.setInterval(0.5);
    // Half a second is 0.5 * 187.5 = 93.75 frames.
    EXPECT_DOUBLE_EQ(f.p->clock.phaseStep, 1.0 / 93.75);
    std::vector<int> triggers;
    bool wrapped = false;
    for (int frame = 0; frame < 1000; ++frame) {
        const double before = f.p->clock.phase;
        f.p->nextFrame();
        if (f.p->clock.trigger) {
            // wrapped still holds the result of the previous frame here, since it is updated only
            // at the end of the loop. A trigger in the frame of the wrap itself would fail.
            EXPECT_TRUE(wrapped) << frame;
            triggers.push_back(frame);
        }
        wrapped = f.p->clock.phase < before;
    }
    ASSERT_GT(triggers.size(), 5u);
    for (size_t i = 1; i < triggers.size(); ++i) {
        const int gap = triggers[i] - triggers[i - 1];
        // A cycle of 93.75 frames cannot be met by whole frames, so the gaps alternate: three of
        // 94 and one of 93 make 375, which is four cycles.
        EXPECT_TRUE(gap == 93 || gap == 94) << gap;
    }
}

TEST(SpectralEffectChainProcessor, onsets_mode_follows_the_detectors_flag)
{
    Fixture f;
    // The flag is set by hand in place of a detected onset. The clock is left in the mode it was
    // built with.
    f.p->onsetDetector.onset = true;
    f.p->nextFrame();
    EXPECT_TRUE(f.p->clock.trigger); // detection off: the flag keeps its value
    f.p->onsetDetector.onset = false;
    f.p->nextFrame();
    EXPECT_FALSE(f.p->clock.trigger);
}

TEST(SpectralEffectChainProcessor, the_order_decides_what_the_freezer_hears)
{
    // A delay of 100 frames, all wet: until then it gives silence.
    Fixture f;
    for (SpectralDelay<Traits::bins> *d : {&f.p->leftDelay, &f.p->rightDelay}) {
        d->dryGain = 0.0f;
        d->wetGain = 1.0f;
        // The time is given in seconds, so 100 frames are divided by the frame rate. The four
        // frames run below stay far short of that.
        d->setDelayTime(100.0f / 187.5f);
    }
    (*f.in)[0][3] = {1.0f, 2.0f};
    (*f.in)[1][3] = {-1.0f, 0.5f};
    // Runs one whole frame, 256 ticks of two bins, and returns what the left freezer stored for
    // bin 3. That is its input, so it shows which stage comes first.
    const auto freezerHeard = [&f] {
        f.p->nextFrame();
        for (int t = 0; t < 256; ++t)
            f.p->tick();
        EXPECT_EQ(f.p->binIndex, 512u);
        return f.p->leftFreezer.layers[f.p->leftFreezer.writeLayer].bins[3];
    };
    EXPECT_EQ(freezerHeard(), (kelmara::dsp::Complex<float>{1.0f, 2.0f}));
    EXPECT_EQ((*f.out)[0][3], (kelmara::dsp::Complex<float>{}));
    f.p->order = EffectProcessingOrder::DelayThenFreeze;
    // The order is a plain field, and updateChain is what turns it into the sequence of stages.
    f.p->updateChain();
    EXPECT_EQ(freezerHeard(), (kelmara::dsp::Complex<float>{}));
    // An order of 2 keeps the chain it had.
    f.p->order = static_cast<EffectProcessingOrder>(2);
    f.p->updateChain();
    EXPECT_EQ(freezerHeard(), (kelmara::dsp::Complex<float>{}));
    f.p->order = EffectProcessingOrder::FreezeThenDelay;
    f.p->updateChain();
    EXPECT_EQ(freezerHeard(), (kelmara::dsp::Complex<float>{1.0f, 2.0f}));
}

TEST(SpectralEffectChainProcessor, passes_bins_below_nyquist_two_per_tick)
{
    // The delays all dry, the freezer not frozen: every stage passes.
    Fixture f;
    for (SpectralDelay<Traits::bins> *d : {&f.p->leftDelay, &f.p->rightDelay}) {
        d->dryGain = 1.0f;
        d->wetGain = 0.0f;
    }
    for (std::size_t k = 0; k < Traits::bins; ++k) {
        (*f.in)[0][k] = {float(k), 1.0f};
        (*f.in)[1][k] = {-float(k), 2.0f};
    }
    f.p->nextFrame();
    f.p->tick();
    EXPECT_EQ(f.p->binIndex, 2u);
    // 300 ticks are more than the 256 a frame needs. The surplus must leave the index at 512 and
    // not run past the bins.
    for (int t = 1; t < 300; ++t)
        f.p->tick();
    EXPECT_EQ(f.p->binIndex, 512u);
    for (std::size_t k = 0; k < 512; ++k)
        ASSERT_EQ((*f.out)[1][k], (kelmara::dsp::Complex<float>{-float(k), 2.0f})) << k;
    // The Nyquist bin had a value of (512, 1) in the input, and the output there still has to be
    // zero because the steps stop before it.
    EXPECT_EQ((*f.out)[0][512], (kelmara::dsp::Complex<float>{}));
}
